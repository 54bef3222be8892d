/*
 * Keeps the labels and buttons declared during a frame and works out clicks from the pointer state
 * as each button is declared. beginFrame moves the finished list aside and starts an empty one,
 * while the pressed button's key is carried across frames in hot_.
 */
#include "platform/media/overlay.h"

#include "platform/media/input.h"
#include "platform/media/ui.h"
#include "platform/core/world.h"

namespace vk {

namespace {
// A button whose caption changes from "Count 1" to "Count 2" during a press gets another key, and
// the release does not click it.
std::string keyOf(const Rect& r, const std::string& text) {
    return text + '\x1f' + std::to_string(r.x) + ',' + std::to_string(r.y) + ',' + std::to_string(r.width) + ',' +
           std::to_string(r.height);
}
}  // namespace

DebugOverlay::DebugOverlay(World& world) : world_(world) {}

float DebugOverlay::screenHeight() const {
    auto* ui = world_.service<UiSystem>();
    return ui ? ui->screenSize().y : 720.0f;
}

// At height 720, y 700 from the bottom becomes 20 from the top.
Vec2 DebugOverlay::toOverlay(Vec2 screen) const { return {screen.x, screenHeight() - screen.y}; }

void DebugOverlay::label(const Rect& rect, std::string text) {
    items_.push_back({Item::Kind::Label, rect, std::move(text), enabled_, false});
}

bool DebugOverlay::button(const Rect& rect, std::string text) {
    Item item{Item::Kind::Button, rect, std::move(text), enabled_, false};
    const Input* in = world_.service<Input>();
    if (enabled_ && in) {
        std::string key = keyOf(rect, item.text);
        Vec2 at = toOverlay(in->pointerPosition());
        // Set before the release test, so a press and release within one frame still click.
        if (in->pointerPressed() && rect.contains(at)) hot_ = key;
        if (in->pointerReleased() && hot_ == key) {
            item.clicked = rect.contains(at) && !in->pointerCanceled();
            releaseSeen_ = true;
        }
    }
    bool clicked = item.clicked;
    items_.push_back(std::move(item));
    return clicked;
}

void DebugOverlay::beginFrame() {
    begunFrame_ = world_.time().frameCount;
    previous_ = std::move(items_);
    items_.clear();
    enabled_ = true;
    // A press lasts until the frame after its release, whichever button it ended on.
    const Input* in = world_.service<Input>();
    // The second condition covers a pressed button no longer declared at the release, where
    // releaseSeen_ stays false.
    if (releaseSeen_ || (in && !in->pointerHeld() && !in->pointerReleased())) hot_.reset();
    releaseSeen_ = false;
}

bool DebugOverlay::isPointerOverButton(Vec2 screen) const {
    Vec2 at = toOverlay(screen);
    // Asked before this frame's start (the widget system runs first), the
    // last complete frame's list is still the current one.
    const auto& shown = begunFrame_ == world_.time().frameCount ? previous_ : items_;
    // Disabled buttons count too; labels do not.
    for (auto& i : shown)
        if (i.kind == Item::Kind::Button && i.rect.contains(at)) return true;
    return false;
}

DebugOverlay& installDebugOverlay(World& world) {
    if (!world.service<UiSystem>()) installUi(world);
    auto overlay = std::make_shared<DebugOverlay>(world);
    world.setService<DebugOverlay>(overlay);
    std::weak_ptr<DebugOverlay> weak = overlay;
    world.frameStarted().subscribe([weak] {
        if (auto o = weak.lock()) o->beginFrame();
    });
    return *overlay;
}

}  // namespace vk
