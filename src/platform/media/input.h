#pragma once
// Touch, mouse and key input.
//
// `Input` is the one input service of a world (`world.service<Input>()`). It
// holds the state that game code reads during a frame and is fed events by a
// backend: the input script player headless, SDL events on the desktop. Fed
// events are queued and take effect together when the next frame begins
// (`beginFrame`), so every reader of one frame sees the same state.
//
// Coordinates are screen pixels with the origin at the bottom-left corner and
// y growing upward.
//
// Per frame, a touch, a mouse button or a key changes state at most once: when
// a batch holds a press and its release (or a release and a new press), the
// second change waits for the next frame, so a quick tap is still seen as
// pressed in one frame and released in the next. Moves are merged.
//
// Touches: a touch appears with phase Began, then is Moved (its position
// changed since the last frame) or Stationary, and finally Ended or Canceled
// for exactly one frame, after which it is gone. `touchCount` counts every
// touch of the frame, the ending ones included.
//
// The pointer is mouse button 0. With `mouseFromTouches` (the default, as on
// a phone) the primary touch — the one that began while no other touch was
// down — also drives the mouse position and button 0. With `touchesFromMouse`
// (for a desktop without a touch screen) holding the left button also makes
// a touch with id `kMouseTouchId`, so touch-driven views can be used with a
// mouse. Mirrored events are never mirrored back.
//
// Axes: "Mouse X" and "Mouse Y" are the mouse movement this frame in pixels
// times 0.1; "Mouse ScrollWheel" is the wheel movement this frame in notches
// times 0.1 (positive away from the user). Another name throws
// std::invalid_argument.
//
// The device back key is Escape.
//
// Focus loss (`releaseAll`) cancels: every touch held when it is applied ends
// Canceled and every button and key goes up with `...Canceled` set, so
// nothing reads it as a completed tap. It keeps its place in the queue: a
// press fed before it in the same batch is cancelled too (in the next frame
// when the press itself takes this one), and what is fed after it waits.
//
// Typing: text the system's text input produced (`typeText`, UTF-8, already
// composed by the keyboard layout and input method) and the editing keys
// pressed or auto-repeated (`typeKey`), in the order they came, as the
// frame's `typed()` list. Typing is never held back by the once-per-frame
// rule, so fast typing keeps its order. A backend turns the system's text
// input on while `textInputWanted()` (a text field has the focus).

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace vk {

enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Escape, Space, Return, Tab, Backspace, Delete, Home, End,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// The device back key.
inline constexpr Key kBackKey = Key::Escape;

// "A" to "Z", "0" to "9", "Escape", "Space", "Return", "Tab", "Backspace",
// "Delete", "Home", "End", "Up", "Down", "Left", "Right", "LeftShift", "RightShift",
// "LeftControl", "RightControl", "LeftAlt", "RightAlt", "F1" to "F12".
std::string_view keyName(Key k);
// Case-insensitive; false for an unknown name.
bool keyFromName(std::string_view name, Key& out);

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };
std::string_view touchPhaseName(TouchPhase p);

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};
    Vec2 deltaPosition{};   // movement since the last frame; zero in the first frame
    bool fromMouse = false; // made from the left mouse button (touchesFromMouse)
};

enum class MouseButton : uint8_t { Left = 0, Right = 1, Middle = 2 };
inline constexpr int kMouseButtonCount = 3;
inline constexpr int kMouseTouchId = -1;

// One entry of the frame's typing: text, or an editing key with the
// modifiers held when it was pressed.
struct Typed {
    std::string text;      // when not empty: text to insert
    Key key = Key::None;   // else the key pressed or repeated
    bool shift = false;
    bool control = false;
};

struct InputOptions {
    bool mouseFromTouches = true;
    bool touchesFromMouse = false;
};

class Input {
public:
    explicit Input(InputOptions options = {});

    const InputOptions& options() const { return options_; }

    // ---- Feeding (backends, the script player, tests). Takes effect at the next beginFrame.
    void beginTouch(int fingerId, Vec2 position);
    void moveTouch(int fingerId, Vec2 position);
    // Without a position the touch ends where it last was.
    void endTouch(int fingerId, std::optional<Vec2> position = std::nullopt);
    void cancelTouch(int fingerId);
    void moveMouse(Vec2 position);
    void pressMouseButton(int button);
    void releaseMouseButton(int button);
    void scrollWheel(float notches);
    void pressKey(Key k);
    void releaseKey(Key k);
    // Cancels every touch and releases every button and key as cancelled,
    // as when the window loses focus (see the class comment).
    void releaseAll();
    // Typing (see the class comment); `typeKey` for presses and auto-repeats
    // of editing keys, with the modifiers the system reports for them,
    // beside pressKey for the press itself.
    void typeText(std::string utf8);
    void typeKey(Key k, bool shift = false, bool control = false);

    // Starts a frame: last frame's ended touches go, this-frame flags clear,
    // and the queued events are applied.
    void beginFrame(float unscaledDeltaTime);
    int64_t frame() const { return frame_; }

    // ---- Queries
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // By index in the touch list; throws std::out_of_range.
    const Touch& touch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* findTouch(int fingerId) const;

    Vec2 mousePosition() const { return mouse_; }
    Vec2 mouseDelta() const { return mouseDelta_; }
    bool mouseButtonHeld(int button) const;
    bool mouseButtonPressed(int button) const;   // went down this frame
    bool mouseButtonReleased(int button) const;  // went up this frame
    // Went up this frame because the press was cancelled (focus loss, a
    // cancelled primary touch): not a completed tap.
    bool mouseButtonCanceled(int button) const;
    float wheelDelta() const { return wheel_; }  // notches this frame
    // True when button 0 is held or changed this frame because of the primary
    // touch rather than a real mouse.
    bool pointerFromTouch() const { return pointerFromTouch_; }

    // The primary pointer (mouse button 0).
    Vec2 pointerPosition() const { return mouse_; }
    bool pointerPressed() const { return mouseButtonPressed(0); }
    bool pointerHeld() const { return mouseButtonHeld(0); }
    bool pointerReleased() const { return mouseButtonReleased(0); }
    bool pointerCanceled() const { return mouseButtonCanceled(0); }

    float axis(std::string_view name) const;

    bool keyHeld(Key k) const;
    bool keyPressed(Key k) const;   // went down this frame
    bool keyReleased(Key k) const;  // went up this frame
    bool anyKeyHeld() const;
    bool backPressed() const { return keyPressed(kBackKey); }
    bool backHeld() const { return keyHeld(kBackKey); }
    bool backReleased() const { return keyReleased(kBackKey); }

    // This frame's typing, in order.
    const std::vector<Typed>& typed() const { return typed_; }
    // Set by the widget system while a text field has the focus.
    void setTextInputWanted(bool on) { textInputWanted_ = on; }
    bool textInputWanted() const { return textInputWanted_; }

    // The system clipboard (a backend installs it; without one it is kept here).
    struct Clipboard {
        std::function<std::string()> get;
        std::function<void(const std::string&)> set;
    };
    void setClipboard(Clipboard c) { clipboard_ = std::move(c); }
    std::string clipboardText() const;
    void setClipboardText(const std::string& text);

private:
    enum class Kind : uint8_t {
        TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseDown, MouseUp, Wheel, KeyDown, KeyUp,
        CancelAll, TypeText, TypeKey
    };
    struct Pending {
        Kind kind;
        int id = 0;        // finger, button or key
        Vec2 position{};
        bool hasPosition = false;
        float amount = 0;  // wheel notches
        bool mirrored = false;
        bool canceled = false;  // MouseUp, KeyUp: the end of a cancelled press
        bool shift = false, control = false;  // TypeKey
        std::string text{};     // TypeText
    };
    // A subject is one touch, one mouse button or one key; see the class comment.
    static int64_t subjectOf(const Pending& e);
    static bool isTransition(Kind k);
    void push(Pending e);
    // Applies one event; mirrored events it causes go to `mirrors`.
    void apply(const Pending& e, std::vector<Pending>& mirrors);
    Touch* findTouchMutable(int fingerId);

    InputOptions options_;
    std::vector<Pending> queue_;
    std::vector<Touch> touches_;
    std::optional<int> primaryTouch_;
    Vec2 mouse_{};
    Vec2 mouseAtFrameStart_{};
    Vec2 mouseDelta_{};
    std::array<bool, kMouseButtonCount> held_{}, pressed_{}, released_{}, canceled_{};
    bool pointerFromTouch_ = false;
    float wheel_ = 0;
    std::array<bool, static_cast<size_t>(Key::Count)> keyHeld_{}, keyPressed_{}, keyReleased_{};
    int64_t frame_ = 0;
    std::vector<Typed> typed_;
    bool textInputWanted_ = false;
    Clipboard clipboard_;
    std::string localClipboard_;
};

}  // namespace vk
