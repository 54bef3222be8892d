/*
 * Opens the game's window with an OpenGL 3.3 core context and turns SDL events into calls on the
 * input service. Construction goes from SDL subsystems to window, context and GL entry points, and
 * a failure at one stage undoes the earlier ones before throwing. Each frame's pump drains SDL's
 * queue into the event handler, which keeps the size, visibility and close flags up to date and
 * forwards pointer, touch and key events. Positions reach the input service in drawable pixels
 * counted from the bottom left, so the cached sizes must follow each resize.
 */
#include "platform/desktop/sdl_window.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/desktop/gl.h"
#include "platform/desktop/leak_check.h"
#include "platform/core/log.h"

namespace vk {

// The three ranges rely on SDL's codes and the Key values running in the same order without gaps:
// SDL_SCANCODE_C is A + 2 and gives Key::A + 2. SDL places 0 after 9, so it has its own case.
// Codes without a case, F13 for example, give Key::None, which the event handler ignores.
Key keyFromScancode(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return Key::Alpha0;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_AC_BACK: return Key::Escape;  // a device's back button
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        default: return Key::None;
    }
}

namespace {

// Quitting the subsystems leaves SDL's own state (its D-Bus connection,
// hints, loaded libraries) for the process's exit to tear down, where it
// races the leak checker of sanitizer builds; once nothing else of SDL is in
// use it all goes at once.
void quitSdlWhenUnused() {
    // SDL_WasInit returns the set of running subsystems, so SDL_Quit waits while another user,
    // such as a game controller or audio subsystem, is still up.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// Balances the SDL_InitSubSystem call in the constructor. SDL counts these per subsystem, so other
// holders keep theirs.
void releaseSdl() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    quitSdlWhenUnused();
}

}  // namespace

// A constructor that throws never gets its destructor run, so each failure below releases by hand
// what was made so far, newest first.
SdlWindow::SdlWindow(const WindowOptions& options) {
    DriverAllocations driverStartUp;
    // Touches are handled as touches and the mouse as the mouse; the input
    // service makes each stand in for the other where the game wants it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL by default asks X11 compositors to step aside for its window; this leaves them running.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // The text is copied first, since shutting SDL down may clear or replace it. The failure
        // paths below do the same.
        std::string err = SDL_GetError();
        quitSdlWhenUnused();  // the failed start has undone its own subsystems
        throw DisplayUnavailable("no display is available (" + err + ")");
    }
    // Without a display SDL falls back to drawing nowhere; a player would
    // see nothing, so that counts as no display unless it was asked for.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // Only an exact match counts as asked for: with SDL_VIDEODRIVER=dummy the dummy driver is
    // accepted, with the variable unset it is refused.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && driver == asked)) {
        releaseSdl();
        throw DisplayUnavailable("no display is available (neither DISPLAY nor WAYLAND_DISPLAY leads to one)");
    }
    // These must be set before SDL_CreateWindow, which chooses the window's pixel format from
    // them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!window_) {
        std::string err = SDL_GetError();
        releaseSdl();
        throw std::runtime_error("the window cannot be opened (" + err + ")");
    }
    // SDL also makes the new context current, which gl::load needs in order to look up its entry
    // points.
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string err = SDL_GetError();
        SDL_DestroyWindow(window_);
        releaseSdl();
        throw std::runtime_error("no OpenGL 3.3 core context (" + err + ")");
    }
    std::string error;
    if (!gl::load(error)) {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        releaseSdl();
        throw std::runtime_error(error);
    }
    // When the display gives no usable figure, dpi_ keeps its default of 96.
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0) dpi_ = ddpi;
    // Fills the sizes before the first event, because toScreen divides by them.
    updateSize();
}

// The context goes before its window, and both before the SDL subsystems that made them.
SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    releaseSdl();
}

// Asks the current context, and falls back to "OpenGL" when the driver gives no string.
std::string SdlWindow::rendererName() const {
    const GLubyte* r = gl::GetString(GL_RENDERER);
    return r ? reinterpret_cast<const char*>(r) : "OpenGL";
}

bool SdlWindow::setSwapInterval(int interval) {
    if (interval <= 0) {
        SDL_GL_SetSwapInterval(0);
        return false;
    }
    // Tries the wanted interval, then adaptive sync (-1), then plain sync. The result is read back
    // from the driver, since even the last request may be refused.
    if (SDL_GL_SetSwapInterval(interval) != 0 && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    return SDL_GL_GetSwapInterval() != 0;
}

void SdlWindow::swap() { SDL_GL_SwapWindow(window_); }

// Sizes of zero or less become 1, and a missing window size takes the drawable's, so the scale in
// toScreen is always finite.
void SdlWindow::updateSize() {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    if (width_ <= 0) width_ = 1;
    if (height_ <= 0) height_ = 1;
    if (windowWidth_ <= 0) windowWidth_ = width_;
    if (windowHeight_ <= 0) windowHeight_ = height_;
}

// Scales window points to drawable pixels and flips y. With a 640x360 window on a 1280x720
// drawable, the point (100, 50) becomes (200, 620).
Vec2 SdlWindow::toScreen(float wx, float wy) const {
    // SDL counts window points from the top; the game counts pixels from the bottom.
    float sx = static_cast<float>(width_) / static_cast<float>(windowWidth_);
    float sy = static_cast<float>(height_) / static_cast<float>(windowHeight_);
    return {wx * sx, static_cast<float>(height_) - wy * sy};
}

// Maps SDL's pair of touch device and finger to a small id. An unknown finger gets -1 unless
// `create` is set.
int SdlWindow::fingerIndex(int64_t touch, int64_t finger, bool create) {
    auto key = std::make_pair(touch, finger);
    auto it = fingers_.find(key);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The smallest free id, as a phone numbers its fingers.
    int id = 0;
    // The map is ordered by key, not by id, so the scan starts over after each step up. With ids 1
    // and 0 stored in that order, 0 is taken, then 1, and the third pass settles on 2.
    for (bool used = true; used; ) {
        used = false;
        for (auto& [k, v] : fingers_)
            if (v == id) { used = true; ++id; break; }
    }
    fingers_[key] = id;
    return id;
}

// Being minimised or hidden outweighs focus, so a minimised window is Away whether or not it is
// focused.
SdlWindow::Presence SdlWindow::presence() const {
    if (minimised_ || hidden_) return Presence::Away;
    return unfocused_ ? Presence::Unfocused : Presence::Shown;
}

// Window events pass through both switches: the first tracks visibility and focus, the second
// handles size, focus loss and closing. Without an `input` those still work, and pointer, touch
// and key events are dropped.
void SdlWindow::handleEvent(const SDL_Event& e, Input* input, bool* resized) {
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
            case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED: hidden_ = false; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: unfocused_ = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused_ = false; break;
            default: break;
        }
    }
    switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                updateSize();
                // Only ever set, never cleared here, so several resizes in one pump still read as
                // one; the caller resets it.
                if (resized) *resized = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && input) {
                // Releases that happen while another window has the focus do not arrive here, so
                // held keys and buttons would otherwise stay down.
                input->releaseAll();
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                closed_ = true;
            }
            break;
        case SDL_MOUSEMOTION:
            if (input && e.motion.which != SDL_TOUCH_MOUSEID)
                input->moveMouse(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!input || e.button.which == SDL_TOUCH_MOUSEID) break;
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b < 0) break;
            // Moves first, so the press or release happens at the event's own position and not at
            // the last motion's.
            input->moveMouse(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            if (e.type == SDL_MOUSEBUTTONDOWN) input->pressMouseButton(b);
            else input->releaseMouseButton(b);
            break;
        }
        case SDL_MOUSEWHEEL:
            if (input && e.wheel.which != SDL_TOUCH_MOUSEID) {
                float y = e.wheel.preciseY;
                // A flipped wheel reports its values with the sign turned round; negating restores
                // the usual direction.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                input->scrollWheel(y);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!input) break;
            // Touch coordinates are fractions of the window, from its top.
            Vec2 p{e.tfinger.x * static_cast<float>(width_), (1.0f - e.tfinger.y) * static_cast<float>(height_)};
            // Only a press creates an id. A motion or lift of a finger whose press was not seen
            // gives -1 and is dropped.
            int id = fingerIndex(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (e.type == SDL_FINGERDOWN) {
                input->beginTouch(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                input->moveTouch(id, p);
            } else {
                input->endTouch(id, p);
                // Frees the id after the touch has ended, so the next finger down can take it.
                fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (!input) break;
            Key k = keyFromScancode(e.key.keysym.scancode);
            if (k == Key::None) break;
            // A text field hears every press and auto-repeat; held keys change once.
            if (e.type == SDL_KEYDOWN)
                input->typeKey(k, (e.key.keysym.mod & KMOD_SHIFT) != 0, (e.key.keysym.mod & KMOD_CTRL) != 0);
            // A repeat has already reached typeKey above and must not count as a new press.
            if (e.key.repeat) break;
            if (e.type == SDL_KEYDOWN) input->pressKey(k);
            else input->releaseKey(k);
            break;
        }
        case SDL_TEXTINPUT:
            if (input) input->typeText(e.text.text);
            break;
        default:
            break;
    }
}

// Returns false from the first close request on, since nothing clears closed_. Text input is
// switched before the queue is drained, so a focus change made while handling these events takes
// effect at the next call.
bool SdlWindow::pumpEvents(Input* input, bool* resized) {
    if (input) {
        // The system's text input (an input method, a phone's keyboard) only
        // while a text field has the focus.
        bool want = input->textInputWanted();
        if (want != (SDL_IsTextInputActive() == SDL_TRUE)) {
            if (want) SDL_StartTextInput();
            else SDL_StopTextInput();
        }
        // Installs the clipboard functions once per input service, and again when a different one
        // is passed.
        if (input != clipboardFor_) {
            input->setClipboard({[] {
                                     // SDL hands over a string that must go back through SDL_free;
                                     // null reads as an empty clipboard.
                                     char* t = SDL_GetClipboardText();
                                     std::string s = t ? t : "";
                                     SDL_free(t);
                                     return s;
                                 },
                                 [](const std::string& s) { SDL_SetClipboardText(s.c_str()); }});
            clipboardFor_ = input;
        }
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e, input, resized);
    return !closed_;
}

}  // namespace vk
