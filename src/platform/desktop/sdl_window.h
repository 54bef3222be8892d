#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, and the system's
// mouse, touch and key events fed to the input service.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/media/input.h"

struct SDL_Window;
union SDL_Event;

namespace vk {

// No display to open a window on (no X server or Wayland compositor).
struct DisplayUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    std::string title = "Velkira";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;  // the desktop's own size, borderless
    bool hidden = false;      // tests: no window shown on a real desktop
};

class SdlWindow {
public:
    // Opens the window and makes its context current with its GL entry
    // points loaded. Throws DisplayUnavailable when there is no display, and
    // std::runtime_error when the window or an OpenGL 3.3 core context cannot
    // be made.
    explicit SdlWindow(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* handle() const { return window_; }
    // Drawable size in pixels (larger than the window's size on HiDPI screens).
    int width() const { return width_; }
    int height() const { return height_; }
    float dpi() const { return dpi_; }
    std::string rendererName() const;

    // 0: no vertical sync; n: wait for n blanks (adaptive sync when refused).
    // Returns whether vertical sync is on afterwards (a driver may refuse it).
    bool setSwapInterval(int interval);
    void swap();

    // Feeds the waiting system events to `input` (when given): pointer,
    // keys, typed text (the system's text input runs while the input service
    // wants it) and the clipboard. False once the window has been asked to
    // close. `resized` is set when the drawable size changed.
    bool pumpEvents(Input* input, bool* resized = nullptr);
    // Handles one event; exposed for tests that push synthetic events.
    void handleEvent(const SDL_Event& e, Input* input, bool* resized);

    bool closeRequested() const { return closed_; }

    // Whether the player can see the window: Shown, Unfocused (visible
    // behind another window) or Away (minimised or hidden). Followed from
    // the window's events; a new window counts as shown and focused.
    enum class Presence { Shown, Unfocused, Away };
    Presence presence() const;

private:
    void updateSize();
    Vec2 toScreen(float windowX, float windowY) const;
    int fingerIndex(int64_t touch, int64_t finger, bool create);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    float dpi_ = 96;
    bool closed_ = false;
    bool minimised_ = false, hidden_ = false, unfocused_ = false;
    std::map<std::pair<int64_t, int64_t>, int> fingers_;
    int nextFinger_ = 0;
    const Input* clipboardFor_ = nullptr;  // the input service given the system clipboard
};

// The engine key of an SDL scancode (Key::None for keys the game has no name for).
Key keyFromScancode(int scancode);

}  // namespace vk
