// Scroll views and scroll bars.
#include "platform/media/ui_scroll.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace vk {

namespace {

// Axis 0 is x and any other number is y, so one loop over 0 and 1 serves both directions and `1 -
// a` names the axis across.
float axisOf(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
void setAxis(Vec2& v, int axis, float x) { (axis == 0 ? v.x : v.y) = x; }

// A point of the screen in a rectangle's local space (its pivot at 0).
std::optional<Vec2> toLocal(const RectTransform& r, Vec2 screen) {
    // A rectangle scaled to zero has no inverse; callers then fall back to 0 or the origin.
    auto inv = r.localToScreen().inverse();
    if (!inv) return std::nullopt;
    return inv->apply(screen);
}

// How far past an end a dragged content shows for `over` units of pull:
// less and less, never more than the view's size.
float rubberDelta(float over, float viewSize) {
    if (!(viewSize > 0)) return 0;
    // The slope is 0.55 at first and falls as the pull grows, with the view's size as the limit.
    // With a view of 200, a pull of 100 gives (1 - 1/1.275) * 200, about 43 units. The sign of
    // `over` is kept.
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring toward `target` taking about `smoothTime` seconds.
float smoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // No overshoot past the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        speed = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

}  // namespace

// ---- Scrollbar

void Scrollbar::describe(Fields<Scrollbar>& f) {
    describeSelectable(f);
    f.field("handleRect", &Scrollbar::handleRect)
        .field("direction", &Scrollbar::direction)
        .field("value", &Scrollbar::value_)
        .field("size", &Scrollbar::size_);
}

int Scrollbar::axis() const {
    // BottomToTop counts as not reversed because y grows upward in local space.
    return direction == ScrollbarDirection::LeftToRight || direction == ScrollbarDirection::RightToLeft ? 0 : 1;
}
bool Scrollbar::reversed() const {
    return direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
}

void Scrollbar::setValue(float v) {
    // Only stores the value and moves the handle; setByPlayer is what raises onValueChanged.
    value_ = std::isfinite(v) ? clamp01(v) : 0.0f;
    placeHandle();
}

void Scrollbar::setSize(float s) {
    // A size that is not finite becomes 1, a handle filling the bar. The value is kept, so the
    // handle's start shifts with the size.
    size_ = std::isfinite(s) ? clamp01(s) : 1.0f;
    placeHandle();
}

void Scrollbar::placeHandle() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    int a = axis();
    // The value runs over the room the handle leaves free, so the handle never sticks out. Value
    // 0.25 with size 0.2 spans 0.2 to 0.4; a reversed bar mirrors that to 0.6 to 0.8.
    float lo = value_ * (1 - size_), hi = lo + size_;
    if (reversed()) {
        float l = 1 - hi;
        hi = 1 - lo;
        lo = l;
    }
    Vec2 mn = h->anchorMin, mx = h->anchorMax;
    setAxis(mn, a, lo);
    setAxis(mx, a, hi);
    setAxis(mn, 1 - a, 0);
    setAxis(mx, 1 - a, 1);
    h->anchorMin = mn;
    h->anchorMax = mx;
    // With no extra size and no offset the handle covers exactly its anchors' span, and it follows
    // when the bar is resized.
    h->sizeDelta = {0, 0};
    h->setAnchoredPosition({0, 0});
}

float Scrollbar::along(Vec2 screen) const {
    // The bar's sliding area: the handle's parent rectangle, else the bar itself.
    const RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.get()) area = h->parentRect();
    if (!area) area = getComponent<RectTransform>();
    if (!area) return 0;
    auto local = toLocal(*area, screen);
    if (!local) return 0;
    Rect r = area->rect();
    int a = axis();
    float len = axisOf({r.width, r.height}, a);
    float t = len > 0 ? (axisOf(*local, a) - axisOf({r.x, r.y}, a)) / len : 0;
    // Not clamped: a pointer beyond the bar gives less than 0 or more than 1, and callers clamp
    // the value they derive from it.
    return reversed() ? 1 - t : t;
}

float Scrollbar::valueAt(Vec2 screen, float grab) const {
    // The inverse of placeHandle, where start = value * (1 - size). With size 0.2, grab 0.1 and
    // the pointer at 0.5 the value is 0.4 / 0.8 = 0.5. A handle that fills the bar has no room to
    // move, so the value stays as it is.
    float room = 1 - size_;
    if (room <= 0) return value_;
    return clamp01((along(screen) - grab) / room);
}

void Scrollbar::setByPlayer(float v) {
    if (!isInteractable()) return;
    v = clamp01(v);
    // Drag events that leave the value unchanged, such as those past an end, raise nothing.
    if (v == value_) return;
    setValue(v);
    onValueChanged.raise(value_);
}

void Scrollbar::onPointerDown(const PointerEvent& e) {
    if (!isInteractable()) return;
    // A press on the track beside the handle moves it a page toward the press.
    float at = along(e.position);
    float start = value_ * (1 - size_);
    // A page is the handle's size added to the value, at least 0.01 so that a handle of size 0
    // still moves. At value 0.5 and size 0.2 the handle spans 0.4 to 0.6, and a press at 0.9 sets
    // 0.7. A press on the handle does nothing here.
    if (at < start) setByPlayer(value_ - std::max(size_, 0.01f));
    else if (at > start + size_) setByPlayer(value_ + std::max(size_, 0.01f));
}

void Scrollbar::onBeginDrag(const PointerEvent& e) {
    float start = value_ * (1 - size_);
    // Measured from where the pointer went down, since it has already moved by the time a drag
    // begins. The handle's start is its present one, which a page step on the press may have
    // changed.
    grab_ = along(e.pressPosition) - start;
    if (grab_ < 0 || grab_ > size_) grab_ = size_ * 0.5f;  // grabbed beside the handle: hold its middle
    setByPlayer(valueAt(e.position, grab_));
}

void Scrollbar::onDrag(const PointerEvent& e) { setByPlayer(valueAt(e.position, grab_)); }

// ---- ScrollRect

void ScrollRect::describe(Fields<ScrollRect>& f) {
    f.field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("elasticity", &ScrollRect::elasticity)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .field("verticalScrollbar", &ScrollRect::verticalScrollbar);
}

RectTransform& ScrollRect::viewRect() const {
    // Falls back from the viewport to this object's own rectangle, and adds one if there is none,
    // so even this const call can change the object.
    if (RectTransform* v = viewport.get()) return *v;
    if (auto* r = getComponent<RectTransform>()) return *r;
    return gameObject().addComponent<RectTransform>();
}

Rect ScrollRect::viewBounds() const { return viewRect().rect(); }

Rect ScrollRect::contentBounds() const {
    RectTransform* c = content.get();
    if (!c) return viewBounds();
    RectTransform& view = viewRect();
    // The content's corners carried into the viewport's space.
    auto inv = view.localToScreen().inverse();
    if (!inv) return viewBounds();
    auto corners = c->screenCorners();
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Taking the box around all four carried corners keeps the bounds right when the content
        // is scaled or rotated against the viewport.
        Vec2 p = inv->apply(corners[i]);
        if (i == 0) x0 = x1 = p.x, y0 = y1 = p.y;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    Rect b{x0, y0, x1 - x0, y1 - y0};
    // A content smaller than the view counts as the view's size, placed by its pivot.
    Rect v = viewBounds();
    for (int a = 0; a < 2; ++a) {
        float excess = axisOf({v.width, v.height}, a) - axisOf({b.width, b.height}, a);
        if (excess <= 0) continue;
        // The pivot decides which edge stays put. A content 100 tall in a view of 300 with pivot y
        // 1 has its bottom lowered by 200 and its top unchanged, so a short list rests at the top.
        float pivot = axisOf(c->pivot, a);
        if (a == 0) {
            b.x -= excess * pivot;
            b.width += excess;
        } else {
            b.y -= excess * pivot;
            b.height += excess;
        }
    }
    return b;
}

Vec2 ScrollRect::offsetFor(Vec2 delta) const {
    Vec2 offset{};
    // Gives the correction that brings the content back to its end if it were first moved by
    // `delta`; a zero delta asks about where it is now.
    if (movementType == ScrollMovement::Unrestricted || !content) return offset;
    Rect v = viewBounds(), c = contentBounds();
    for (int a = 0; a < 2; ++a) {
        if (!(a == 0 ? horizontal : vertical)) continue;
        float lo = axisOf({c.x, c.y}, a) + axisOf(delta, a);
        float hi = lo + axisOf({c.width, c.height}, a);
        float vlo = axisOf({v.x, v.y}, a), vhi = vlo + axisOf({v.width, v.height}, a);
        float minOffset = vlo - lo, maxOffset = vhi - hi;
        // The bounds are at least as large as the view, so a gap can open at one end only. With
        // the view at 0 to 300 and the content at 20 to 520, the offset is -20. The tolerance
        // keeps rounding from counting as overshoot.
        if (minOffset < -0.001f) setAxis(offset, a, minOffset);
        else if (maxOffset > 0.001f) setAxis(offset, a, maxOffset);
    }
    return offset;
}

Vec2 ScrollRect::localCursor(Vec2 screen) const {
    auto p = toLocal(viewRect(), screen);
    return p ? *p : Vec2{};
}

void ScrollRect::setContentPosition(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vec2 now = c->anchoredPosition();
    // A direction that is switched off keeps its coordinate, whatever the caller computed.
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    if (p != now) c->setAnchoredPosition(p);
}

void ScrollRect::onBeginDrag(const PointerEvent& e) {
    if (!isActiveAndEnabled() || !content) return;
    // Starting from the press position means the distance covered before the drag was recognised
    // is made up on the first onDrag.
    pointerStart_ = localCursor(e.pressPosition);
    contentStart_ = content->anchoredPosition();
    velocity_ = {};
    dragging_ = true;
}

void ScrollRect::onDrag(const PointerEvent& e) {
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    // Worked out from the drag's start rather than added up event by event, so the rubber band's
    // damping does not pile up and the content returns as the pointer does.
    Vec2 position = contentStart_ + (localCursor(e.position) - pointerStart_);
    // Movement of the content's position moves its bounds the same in the view's space.
    Vec2 offset = offsetFor(position - content->anchoredPosition());
    position = position + offset;
    if (movementType == ScrollMovement::Elastic) {
        Rect v = viewBounds();
        // At this point the position is exactly at the end, where Clamped stays. The offset points
        // back inward, so subtracting its damped length lets the content show part of the pull
        // outward.
        if (offset.x != 0) position.x -= rubberDelta(offset.x, v.width);
        if (offset.y != 0) position.y -= rubberDelta(offset.y, v.height);
    }
    setContentPosition(position);
    updateScrollbars();
}

// velocity_ is left as lateUpdate last measured it; that is what carries the fling on.
void ScrollRect::onEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::onScroll(const PointerEvent& e) {
    if (!isActiveAndEnabled() || !content) return;
    Vec2 delta = e.scrollDelta;
    delta.y = -delta.y;  // the wheel turned up shows what lies above: the content moves down
    if (vertical && !horizontal) {
        // A view that scrolls one way takes the stronger of the two wheel directions, so a plain
        // vertical wheel also moves a horizontal list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = content->anchoredPosition() + delta * scrollSensitivity;
    // Elastic is not held back here; lateUpdate springs it back from past the end.
    if (movementType == ScrollMovement::Clamped) position = position + offsetFor(position - content->anchoredPosition());
    setContentPosition(position);
    updateScrollbars();
}

void ScrollRect::onEnable() {
    auto bind = [this](Scrollbar* bar, int axis) {
        if (!bar) return;
        // Subscribed with `this` as owner so that onDisable can remove it. The bars are looked up
        // once per enable, so a bar assigned later is not heard until the next one.
        bar->onValueChanged.subscribe(
            [this, axis](float v) {
                if (updatingBars_) return;
                Vec2 p = normalizedPosition();
                setAxis(p, axis, v);
                // Without this a fling still running would carry the content away from the place
                // picked on the bar.
                stopMovement();
                setNormalizedPosition(p);
            },
            this);
    };
    bind(horizontalScrollbar.get(), 0);
    bind(verticalScrollbar.get(), 1);
    if (content) prevPosition_ = content->anchoredPosition();
}

void ScrollRect::onDisable() {
    for (Scrollbar* bar : {horizontalScrollbar.get(), verticalScrollbar.get()})
        if (bar) bar->onValueChanged.unsubscribeOwner(this);
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::lateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    float dt = world().time().unscaledDeltaTime;
    Vec2 offset = offsetFor({});
    // A zero offset with zero velocity means the content is at rest. An offset alone is enough to
    // enter, so content left past its end by a change of size is brought back too.
    if (!dragging_ && dt > 0 && (offset != Vec2{} || velocity_ != Vec2{})) {
        Vec2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            float off = axisOf(offset, a);
            float v = axisOf(velocity_, a);
            float p = axisOf(position, a);
            if (movementType == ScrollMovement::Elastic && off != 0) {
                // The spring starts from the current velocity, so a fling that crosses the end
                // slows and returns without a jolt.
                p = smoothDamp(p, p + off, v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate. At 0.135, a
                // speed of 1000 is about 968 after 0.016 seconds and 135 after one second.
                v *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
                if (std::fabs(v) < 1) v = 0;
                p += v * dt;
            } else {
                v = 0;
            }
            setAxis(velocity_, a, v);
            setAxis(position, a, p);
        }
        if (movementType == ScrollMovement::Clamped) {
            // Checks the planned move before it is made, and drops the speed on the axis that hit
            // its end.
            Vec2 back = offsetFor(position - c->anchoredPosition());
            position = position + back;
            if (back.x != 0) velocity_.x = 0;
            if (back.y != 0) velocity_.y = 0;
        }
        setContentPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        Vec2 moved = (c->anchoredPosition() - prevPosition_) / dt;
        // Blends toward the measured speed, 16% per frame at dt 0.016, which evens out jitter
        // between frames. Holding still before release lets the speed die away, so no fling
        // follows.
        velocity_ = velocity_ + (moved - velocity_) * std::min(1.0f, dt * 10);
    }
    if (!horizontal) velocity_.x = 0;
    if (!vertical) velocity_.y = 0;
    // Must come after the measurement above, which needs last frame's position.
    prevPosition_ = c->anchoredPosition();
    updateScrollbars();
}

Vec2 ScrollRect::normalizedPosition() const {
    Vec2 out{};
    if (!content) return out;
    Rect v = viewBounds(), c = contentBounds();
    for (int a = 0; a < 2; ++a) {
        float room = axisOf({c.width, c.height}, a) - axisOf({v.width, v.height}, a);
        float lo = axisOf({v.x, v.y}, a) - axisOf({c.x, c.y}, a);
        // The share of the hidden length lying below the view's low edge: a content of 800 in a
        // view of 300 with 125 hidden below gives 125 / 500 = 0.25. Past an end the result leaves
        // 0 to 1. Where there is no room to scroll, it is 0 or 1.
        setAxis(out, a, room > 0.001f ? lo / room : (lo > 0 ? 1.0f : 0.0f));
    }
    return out;
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Rect v = viewBounds(), b = contentBounds();
    Vec2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
        float room = axisOf({b.width, b.height}, a) - axisOf({v.width, v.height}, a);
        // Where the content's low edge should lie: 0.25 with 500 of room puts it 125 below the
        // view's. The position then shifts by the difference from the present edge.
        float want = axisOf({v.x, v.y}, a) - clamp01(axisOf(p, a)) * std::max(0.0f, room);
        setAxis(position, a, axisOf(position, a) + want - axisOf({b.x, b.y}, a));
    }
    setContentPosition(position);
    // Keeps a jump made by code during a drag from being measured as pointer speed.
    prevPosition_ = c->anchoredPosition();
    updateScrollbars();
}

void ScrollRect::setVerticalNormalizedPosition(float y) {
    // The other axis is written back as read, but clamped to 0 to 1, so an overshoot there is
    // brought to its end as well.
    Vec2 p = normalizedPosition();
    p.y = y;
    setNormalizedPosition(p);
}

void ScrollRect::setHorizontalNormalizedPosition(float x) {
    Vec2 p = normalizedPosition();
    p.x = x;
    setNormalizedPosition(p);
}

void ScrollRect::updateScrollbars() {
    if (!content) return;
    // While this is set the handler bound in onEnable ignores the bars, so placing them cannot
    // move the content in turn.
    updatingBars_ = true;
    Rect v = viewBounds(), c = contentBounds();
    Vec2 n = normalizedPosition();
    Vec2 over = offsetFor({});
    auto update = [&](Scrollbar* bar, int a) {
        if (!bar) return;
        float cs = axisOf({c.width, c.height}, a), vs = axisOf({v.width, v.height}, a);
        // Pulled past an end, the handle shrinks as the view shows less of the content.
        float shown = cs > 0 ? (vs - std::fabs(axisOf(over, a))) / cs : 1.0f;
        bar->setSize(clamp01(shown));
        bar->setValue(n.x * (a == 0) + n.y * (a == 1));
    };
    update(horizontalScrollbar.get(), 0);
    update(verticalScrollbar.get(), 1);
    updatingBars_ = false;
}

VK_REGISTER_COMPONENT(RectMask2D)
VK_REGISTER_COMPONENT(Scrollbar)
VK_REGISTER_COMPONENT(ScrollRect)

}  // namespace vk
