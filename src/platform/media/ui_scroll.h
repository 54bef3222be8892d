#pragma once
// Scroll views: a content rectangle moved inside a viewport by drags (with
// inertia after a fling and elasticity past the ends) and by the mouse
// wheel, clipped to the viewport, with scroll bars bound to it.
//
// Drags and taps. A press on a button inside a scroll view goes to the
// button as any press does. Once the pointer has moved `UiSystem::
// dragThreshold` pixels from where it went down, the press becomes a drag
// of the scroll view (the first drag handler above the widget pressed):
// the button hears its release at once and no click follows. So a tap on a
// list row clicks it and a drag scrolls the list.
//
// Positions. The content's anchored position is the scroll state. While
// dragged, the content follows the pointer; past an end it moves less and
// less (rubber band) with Elastic, stops at the end with Clamped. Released,
// it keeps its velocity (decaying by `decelerationRate` per second) with
// inertia, and an Elastic content past an end springs back in about
// `elasticity` seconds. Time is the frame's unscaled time, so lists scroll
// in a paused game too. A content smaller than the viewport counts as the
// viewport's size, placed by its pivot.
//
// Clipping. A `RectMask2D` clips everything drawn below it to its
// rectangle on the screen (the box around its corners, so it holds under
// scaled parents), and pointer hits outside it do not reach what it clips.
// Widgets wholly outside are left out of the draw list.

#include "platform/core/event.h"
#include "platform/media/ui.h"

namespace vk {

class RectMask2D : public Component {
    VK_COMPONENT(RectMask2D)
public:
    static void describe(Fields<RectMask2D>& f) {}
};

enum class ScrollbarDirection { LeftToRight = 0, RightToLeft, BottomToTop, TopToBottom };

// A bar whose handle shows and sets a position 0..1. The handle is a child
// rectangle of the bar (or of an object filling it); the bar places it by
// its anchors.
class Scrollbar : public Selectable, public PointerDownHandler, public DragHandler {
    VK_COMPONENT(Scrollbar)
public:
    static void describe(Fields<Scrollbar>& f);
    Ref<RectTransform> handleRect;
    ScrollbarDirection direction = ScrollbarDirection::BottomToTop;
    // A player's drag or tap changes the value; code's changes do not fire it.
    Event<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);
    // The handle's share of the bar, 0..1.
    float size() const { return size_; }
    void setSize(float s);

    void onPointerDown(const PointerEvent& e) override;
    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override {}

protected:
    void awake() override { placeHandle(); }

private:
    int axis() const;
    bool reversed() const;
    // The value that puts the handle's start at the pointer less the grab offset.
    float valueAt(Vec2 screen, float grab) const;
    // Where the pointer is along the bar, 0..1 of its length (reversed bars count from their end).
    float along(Vec2 screen) const;
    void placeHandle();
    void setByPlayer(float v);
    float value_ = 0;
    float size_ = 0.2f;
    float grab_ = 0;  // pointer's place along the bar less the handle's start, while dragged
};

enum class ScrollMovement { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Component, public DragHandler, public ScrollHandler {
    VK_COMPONENT(ScrollRect)
public:
    static void describe(Fields<ScrollRect>& f);

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: the scroll view's own rectangle
    bool horizontal = true;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f;        // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after a second
    float scrollSensitivity = 30;     // canvas units per wheel notch
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;

    // Canvas units per second.
    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    // 0 at the left or bottom end, 1 at the right or top; 0 when the content fits.
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float v);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void setHorizontalNormalizedPosition(float h);

    // How far the content lies past its ends (what would bring it back), canvas units.
    Vec2 overshoot() const { return offsetFor({}); }

    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;
    void onScroll(const PointerEvent& e) override;

protected:
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    RectTransform& viewRect() const;
    // The viewport's and the content's rectangles in the viewport's space.
    Rect viewBounds() const;
    Rect contentBounds() const;
    Vec2 offsetFor(Vec2 delta) const;
    Vec2 localCursor(Vec2 screen) const;
    void setContentPosition(Vec2 p);
    void updateScrollbars();

    Vec2 velocity_{};
    Vec2 prevPosition_{};
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    bool dragging_ = false;
    bool updatingBars_ = false;
};

}  // namespace vk

VK_ENUM_NAMES(vk::ScrollbarDirection, {vk::ScrollbarDirection::LeftToRight, "LeftToRight"},
              {vk::ScrollbarDirection::RightToLeft, "RightToLeft"}, {vk::ScrollbarDirection::BottomToTop, "BottomToTop"},
              {vk::ScrollbarDirection::TopToBottom, "TopToBottom"})
VK_ENUM_NAMES(vk::ScrollMovement, {vk::ScrollMovement::Unrestricted, "Unrestricted"},
              {vk::ScrollMovement::Elastic, "Elastic"}, {vk::ScrollMovement::Clamped, "Clamped"})
