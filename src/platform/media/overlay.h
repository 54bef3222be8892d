#pragma once
// The immediate-mode debug overlay: panels of labels and buttons that code
// declares anew every frame (from an update), with no objects behind them.
//
//     void AssetPanel::update() {
//         auto& gui = world().require<vk::DebugOverlay>();
//         gui.setEnabled(manager->isInitialized);
//         if (gui.button({10, 10, 200, 60}, "Asset 0from web")) download(0);
//         gui.label({10, 80, 400, 40}, status);
//     }
//
// Rectangles are screen pixels measured from the top-left corner, y down, as
// such panels are laid out from the top of the screen. What a frame declares
// is kept for the backend to draw at that frame's render (headless keeps the
// list, for tests). A button reports a click in the frame the primary pointer
// is lifted inside it, after going down inside it; a button declared while
// the overlay is disabled is shown disabled and never clicks, nor does a
// press that was cancelled (the window lost focus). A button is known by its
// rectangle and caption from frame to frame. The buttons lie above every
// canvas: the widget system gives no widget a press that lands on one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace vk {

class World;
class Input;

class DebugOverlay {
public:
    struct Item {
        enum class Kind { Label, Button };
        Kind kind = Kind::Label;
        Rect rect;          // top-left origin, y down
        std::string text;
        bool enabled = true;
        bool clicked = false;
    };

    explicit DebugOverlay(World& world);

    // Applies to what is declared after it, until changed; every frame starts enabled.
    void setEnabled(bool e) { enabled_ = e; }
    bool enabled() const { return enabled_; }

    void label(const Rect& rect, std::string text);
    bool button(const Rect& rect, std::string text);

    // What this frame declared so far (complete at render time).
    const std::vector<Item>& items() const { return items_; }
    // What the previous frame declared.
    const std::vector<Item>& previousItems() const { return previous_; }

    // Called when a frame begins.
    void beginFrame();

    // True when a button drawn in the last complete frame is under the point
    // (screen pixels, bottom-left origin, y up, as the input service gives).
    bool isPointerOverButton(Vec2 screen) const;

    // A bottom-left, y-up screen point in the overlay's top-left, y-down space.
    Vec2 toOverlay(Vec2 screen) const;

private:
    float screenHeight() const;
    World& world_;
    bool enabled_ = true;
    std::vector<Item> items_, previous_;
    std::optional<std::string> hot_;  // the button the primary pointer went down in
    bool releaseSeen_ = false;
    int64_t begunFrame_ = -1;  // the frame whose start beginFrame has run
};

// Installs the overlay on the world (with the widget and input services when missing).
DebugOverlay& installDebugOverlay(World& world);

}  // namespace vk
