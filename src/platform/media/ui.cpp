/*
 * Lays out widgets on canvases, flattens them into a draw list and routes pointer and typing input
 * to them. Each RectTransform derives its rectangle from its parent's and keeps the Transform's x
 * and y in step, while UiSystem::rebuild walks the root canvases in stacking order and fills
 * drawList_, which the hit tests read from the last item back. Once installUi has hooked it up, a
 * frame updates the canvases, then handles input against that fresh list, then updates again
 * before rendering. updateCanvases compares a snapshot of the inputs with the previous one, so any
 * new property that rebuild reads must also go into gatherInputs. A pointer's state lives in
 * pointers_ from press to release, and an open drop-down list takes presses ahead of the widgets.
 */
#include "platform/media/ui.h"
#include "platform/media/ui_layout.h"
#include "platform/media/ui_scroll.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "platform/system/device.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/input_field.h"
#include "platform/media/input_script.h"
#include "platform/core/log.h"
#include "platform/media/overlay.h"
#include "platform/media/physics.h"
#include "platform/core/world.h"

namespace vk {

namespace {
// Stands in when there is no UiSystem, or when neither a set size nor a device size is known.
constexpr Vec2 kDefaultScreen{1280, 720};

Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// The six numbers are the image of the x axis (a, b), the image of the y axis (c, d) and the
// offset (tx, ty), so a point maps to (a*x + c*y + tx, b*x + d*y + ty).
Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
Affine2 scaling(float s) { return {s, 0, 0, s, 0, 0}; }

// Null for a nested canvas too, so callers treat that one as an ordinary rectangle inside its
// parent.
Canvas* rootCanvasOn(const GameObject& g) {
    auto* c = g.getComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

// A root canvas has its local origin in the middle: 1280 by 720 gives x from -640 to 640 and y
// from -360 to 360.
Rect centred(Vec2 size) { return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}; }

// The map from an object's local space to the screen, for a parent of a widget.
Affine2 objectToScreen(const GameObject& g) {
    // The canvas is asked before the RectTransform because a root canvas takes its rectangle from
    // the screen, not from anchors. The scale applies before the shift: with a 1280 by 720 view
    // and a factor of 2, local (10, 0) lands on (660, 360).
    if (auto* c = rootCanvasOn(g)) {
        Rect px = c->pixelRect();
        return translation({px.x + px.width * 0.5f, px.y + px.height * 0.5f}) * scaling(c->scaleFactor());
    }
    // RectTransform::localToScreen calls back here for its own parent, so the two climb together
    // to the root canvas. An object with neither component ends the climb with the identity, which
    // places its children in screen pixels; appendTree does the same.
    if (auto* r = g.getComponent<RectTransform>()) return r->localToScreen();
    return {};
}

// Finds the nearest object, from g upwards, with a live and enabled component that handles H. A
// null g or a climb past the root gives null.
template <class H>
GameObject* handlerUp(GameObject* g) {
    for (; g; g = g->parent())
        for (auto& c : g->components())
            if (!c->pendingDestroy() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return g;
    return nullptr;
}

// Calls every live, enabled H on the object, and an exception from one handler is logged so that
// the others still get the event.
template <class H, class F>
void sendTo(GameObject& g, F call) {
    // The targets are noted before the first call, because a handler may add or remove components
    // and so upset a loop over g.components().
    std::vector<Ref<Component>> targets;
    for (auto& c : g.components())
        if (!c->pendingDestroy() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
    for (auto& t : targets) {
        Component* c = t.get();
        // An earlier handler in this same loop may have destroyed or disabled this one.
        if (!c || !c->isActiveAndEnabled()) continue;
        try {
            // The cast cannot give null here, since the list holds only components that passed the
            // same cast above.
            call(*dynamic_cast<H*>(c));
        } catch (...) {
            log::currentException(std::string(c->typeName()) + " pointer handler on \"" + c->name() + "\"");
        }
    }
}

// Brings an angle into one turn. fmod keeps the sign of its argument, hence the correction: 450
// gives 90, and -90 gives 270.
float normDeg(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    return r;
}
}  // namespace

// Gives nothing when the map flattens the plane, as a zero scale on either axis does; the hit
// tests take that as a miss.
std::optional<Affine2> Affine2::inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset is taken back through the inverted axes. For a scale of 2 with tx 640, ia is 0.5
    // and the new offset -320, so screen x 640 returns to local 0.
    return Affine2{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// ---- Canvas

void Canvas::describe(Fields<Canvas>& f) {
    f.field("scaleMode", &Canvas::scaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("constantScaleFactor", &Canvas::constantScaleFactor)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("renderMode", &Canvas::renderMode)
        .field("worldCamera", &Canvas::worldCamera)
        .field("planeDistance", &Canvas::planeDistance);
}

// Asks the root, so a nested canvas gives the same answer as the one it hangs under. Null means
// the canvas is treated as lying flat on the screen, which is also what a camera canvas falls back
// to when its camera is missing, disabled or has an empty view.
Camera* Canvas::renderCamera() const {
    const Canvas& root = rootCanvas();
    if (root.renderMode != CanvasRenderMode::ScreenSpaceCamera) return nullptr;
    Camera* cam = root.worldCamera.get();
    return cam && cam->isActiveAndEnabled() && cam->pixelRect().width > 0 && cam->pixelRect().height > 0 ? cam
                                                                                                         : nullptr;
}

Rect Canvas::pixelRect() const {
    if (Camera* cam = renderCamera()) return cam->pixelRect();
    Vec2 s = screenSize();
    return {0, 0, s.x, s.y};
}

namespace {
// World units per screen pixel across and up a camera's view at a distance.
Vec2 worldPerPixel(const Camera& cam, float distance) {
    Rect px = cam.pixelRect();
    // The height of the view in world units. An orthographic view ignores the distance; a 60
    // degree perspective view at distance 100 is 2 * 100 * tan(30) = 115.5 units high, or about
    // 0.16 units per pixel on 720 pixels.
    float h = cam.orthographic ? 2.0f * cam.orthographicSize
                               : 2.0f * distance * std::tan(cam.fieldOfView * 0.5f * kDeg2Rad);
    float w = h * cam.aspect();
    return {px.width > 0 ? w / px.width : 0.0f, px.height > 0 ? h / px.height : 0.0f};
}
// Keeps the canvas plane between the camera's clip planes, where it can be seen. The finite test
// comes first because a NaN would pass straight through the clamp.
float planeOf(const Canvas& root, const Camera& cam) {
    float d = root.planeDistance;
    if (!std::isfinite(d)) d = 100;
    return std::clamp(d, cam.nearClipPlane, cam.farClipPlane);
}
}  // namespace

// Turns the pixel's offset from the middle of the camera's view into world units and lays it along
// the camera's right and up axes on the canvas plane. Without a camera the pixel position itself
// is returned, with z 0.
Vec3 Canvas::screenToWorld(Vec2 screen) const {
    Camera* cam = renderCamera();
    if (!cam) return {screen.x, screen.y, 0};
    float d = planeOf(rootCanvas(), *cam);
    Rect px = cam->pixelRect();
    Vec2 k = worldPerPixel(*cam, d);
    const Transform& t = cam->transform();
    float ox = (screen.x - (px.x + px.width * 0.5f)) * k.x, oy = (screen.y - (px.y + px.height * 0.5f)) * k.y;
    return t.position() + t.forward() * d + t.right() * ox + t.up() * oy;
}

// Moves a root canvas onto its plane in front of the camera and scales it so that one canvas unit
// covers scaleFactor pixels. sortByStacking calls it for every root on each rebuild, so values set
// by hand on such a canvas's Transform are overwritten.
void Canvas::placeInCamera() {
    if (!isRootCanvas()) return;
    Camera* cam = renderCamera();
    if (!cam) return;
    float d = planeOf(*this, *cam);
    Vec2 k = worldPerPixel(*cam, d);
    float sf = scaleFactor();
    const Transform& ct = cam->transform();
    transform().setPosition(ct.position() + ct.forward() * d);
    transform().setRotation(ct.rotation());
    // The world scale wanted, taken back through whatever the canvas hangs under.
    Vec3 want{k.x * sf, k.y * sf, k.y * sf};
    Vec3 parent{1, 1, 1};
    if (const Transform* p = transform().parent()) parent = p->lossyScale();
    // The local scale is the wanted one divided by the parent's: 0.16 under a parent scaled by 2
    // becomes 0.08. A parent scale of practically zero cannot be divided out, and the wanted value
    // is then used as it is.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    transform().setLocalScale({div(want.x, parent.x), div(want.y, parent.y), div(want.z, parent.z)});
}

bool Canvas::isRootCanvas() const {
    for (GameObject* g = gameObject().parent(); g; g = g->parent())
        if (g->getComponent<Canvas>()) return false;
    return true;
}

// Climbs the whole way and keeps the last canvas met, which is the topmost; a root canvas returns
// itself.
const Canvas& Canvas::rootCanvas() const {
    const Canvas* top = this;
    for (GameObject* g = gameObject().parent(); g; g = g->parent())
        if (auto* c = g->getComponent<Canvas>()) top = c;
    return *top;
}

Vec2 Canvas::screenSize() const {
    auto* ui = world().service<UiSystem>();
    return ui ? ui->screenSize() : kDefaultScreen;
}

float Canvas::scaleFactor() const {
    const Canvas& root = rootCanvas();
    // A nested canvas shares the root's factor, so its own scale settings have no effect.
    if (&root != this) return root.scaleFactor();
    if (scaleMode == CanvasScaleMode::ConstantPixelSize)
        return constantScaleFactor > 0 && std::isfinite(constantScaleFactor) ? constantScaleFactor : 1.0f;
    Rect px = pixelRect();
    Vec2 s{px.width, px.height};
    // Written as !(x > 0) so that NaN is caught as well as zero and negative sizes; the logarithms
    // below need positive ratios.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(s.x > 0) || !(s.y > 0)) return 1.0f;
    float lw = std::log2(s.x / referenceResolution.x);
    float lh = std::log2(s.y / referenceResolution.y);
    // The two ratios are blended as logarithms, so doubling and halving weigh the same. Twice the
    // reference width at half its height gives 1 and -1, and a match of 0.5 yields 2^0 = 1; twice
    // the width at the same height yields 2^0.5, about 1.41.
    return std::exp2(lerp(lw, lh, clamp01(matchWidthOrHeight)));
}

// Without the service nothing is listed here, and installUi gathers such canvases later. As that
// list may already hold this canvas, it is searched first; a second entry would draw the canvas
// twice.
void Canvas::onEnable() {
    if (auto* ui = world().service<UiSystem>())
        if (std::find(ui->canvases_.begin(), ui->canvases_.end(), this) == ui->canvases_.end())
            ui->canvases_.push_back(this);
}

// canvases_ holds plain pointers, so a canvas has to leave the list when it stops being enabled.
void Canvas::onDisable() {
    if (auto* ui = world().service<UiSystem>()) std::erase(ui->canvases_, this);
}

// Measured in canvas units, not pixels: a view 1920 pixels wide at a scale factor of 1.5 is 1280
// units wide.
Vec2 Canvas::size() const {
    if (isRootCanvas()) {
        Rect px = pixelRect();
        return Vec2{px.width, px.height} / scaleFactor();
    }
    auto* r = getComponent<RectTransform>();
    return r ? r->size() : Vec2{};
}

// ---- RectTransform

void RectTransform::describe(Fields<RectTransform>& f) {
    // anchoredPosition is bound to anchored_ itself, so a value written through the field skips
    // setAnchoredPosition and reaches the Transform at the next sync.
    f.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("anchoredPosition", &RectTransform::anchored_);
}

// Starts at the object itself and returns the topmost canvas, not the nearest; null when there is
// none at or above it.
Canvas* RectTransform::canvas() const {
    Canvas* top = nullptr;
    for (GameObject* g = &gameObject(); g; g = g->parent())
        if (auto* c = g->getComponent<Canvas>()) top = c;
    return top;
}

// A root canvas reports no parent rectangle even if it hangs under a widget, because the screen or
// camera view sets its size.
RectTransform* RectTransform::parentRect() const {
    if (rootCanvasOn(gameObject())) return nullptr;
    GameObject* p = gameObject().parent();
    return p ? p->getComponent<RectTransform>() : nullptr;
}

// With no canvas or RectTransform directly above, the rectangle is empty: the anchors then all
// fall on the origin and the size is sizeDelta alone.
Rect RectTransform::parentRectangle() const {
    GameObject* p = gameObject().parent();
    if (!p) return {};
    if (auto* c = rootCanvasOn(*p)) return centred(c->size());
    if (auto* r = p->getComponent<RectTransform>()) return r->rect();
    return {};
}

Rect RectTransform::rect() const {
    if (auto* c = rootCanvasOn(gameObject())) return centred(c->size());
    return rectIn(parentRectangle());
}

// The size is the span between the anchors plus sizeDelta, laid out so that the pivot is local (0,
// 0). In a parent 400 wide, anchors 0.25 and 0.75 with sizeDelta.x 20 give 200 + 20 = 220, and a
// pivot of 0.5 puts that from -110 to 110.
Rect RectTransform::rectIn(const Rect& parent) const {
    Vec2 span = mul(Vec2{parent.width, parent.height}, anchorMax - anchorMin);
    Vec2 size = span + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::anchorReference() const { return anchorReferenceIn(parentRectangle()); }

// The point in the parent's space that anchored_ is measured from: the pivot's share of the way
// between the two anchor points. For a parent from -200 to 200 with anchors 0.25 and 0.75 these
// are -100 and 100, and a pivot of 0.5 gives 0.
Vec2 RectTransform::anchorReferenceIn(const Rect& p) const {
    Vec2 origin{p.x, p.y}, size{p.width, p.height};
    Vec2 lo = origin + mul(size, anchorMin);
    Vec2 hi = origin + mul(size, anchorMax);
    return lo + mul(hi - lo, pivot);
}

// A root canvas is skipped because its Transform does not follow anchors; placeInCamera sets it
// when there is a camera.
void RectTransform::sync() const {
    if (rootCanvasOn(gameObject())) return;
    syncWith(anchorReference());
}

// Keeps anchored_ and the Transform in step in both directions, with written_ telling an outside
// move from a change of the parent. With ref 100 and anchored_ 20 it writes 120; if someone then
// sets x to 150, anchored_ becomes 50; if ref later grows to 130, x follows to 180.
void RectTransform::syncWith(Vec2 ref) const {
    Vec3 lp = transform().localPosition();
    // Someone moved the Transform since we last wrote it: that move wins.
    if (hasWritten_ && (lp.x != written_.x || lp.y != written_.y)) anchored_ = Vec2{lp.x, lp.y} - ref;
    Vec2 want = ref + anchored_;
    // An unchanged position is not written again, which spares the Transform needless updates. The
    // z of the Transform belongs to others and is passed through.
    if (!hasWritten_ || want != written_ || lp.x != want.x || lp.y != want.y) {
        transform().setLocalPosition({want.x, want.y, lp.z});
        written_ = want;
        hasWritten_ = true;
    }
}

Vec2 RectTransform::anchoredPosition() const {
    sync();
    return anchored_;
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    // Takes in any pending move of the Transform first. Without this the sync below would see that
    // move, let it win and throw p away.
    sync();
    anchored_ = p;
    sync();
}

Vec2 RectTransform::localPosition() const {
    sync();
    // sync has just brought written_ up to date, so it can be returned without asking the
    // Transform again.
    return written_;
}

void RectTransform::setLocalPosition(Vec2 p) {
    sync();
    // Turned into an anchored position, so that the widget keeps its distance from the anchors
    // when the parent changes size later.
    anchored_ = p - anchorReference();
    sync();
}

// How far the lower left corner lies from the lower left anchor. The span between the anchors
// cancels out, so only sizeDelta and the pivot are left; offsetMax is the same for the upper
// right.
Vec2 RectTransform::offsetMin() const { return anchoredPosition() - mul(sizeDelta, pivot); }
Vec2 RectTransform::offsetMax() const { return anchoredPosition() + mul(sizeDelta, Vec2{1, 1} - pivot); }

// Moves the lower left corner and leaves the upper right one where it is, by shrinking the size
// and shifting the pivot to match. With pivot 0.5, sizeDelta 100 and position 0 the offsets are
// -50 and 50; setting the minimum to -30 gives size 80 and position 10, so the maximum is still 10
// + 40 = 50.
void RectTransform::setOffsetMin(Vec2 v) {
    Vec2 off = v - offsetMin();
    sizeDelta = sizeDelta - off;
    setAnchoredPosition(anchoredPosition() + mul(off, Vec2{1, 1} - pivot));
}

// The mirror of setOffsetMin: the size grows by the change and the pivot moves by its own share of
// it, so the lower left corner stays put.
void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 off = v - offsetMax();
    sizeDelta = sizeDelta + off;
    setAnchoredPosition(anchoredPosition() + mul(off, pivot));
}

// Solves rectIn for sizeDelta: to be 150 wide between anchors 0.25 and 0.75 of a 400 wide parent,
// it becomes 150 - 200 = -50. Axis 0 is the width, and any other value means the height.
void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
    Rect parent = parentRectangle();
    if (axis == 0)
        sizeDelta.x = size - parent.width * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - parent.height * (anchorMax.y - anchorMin.y);
}

Affine2 RectTransform::localToScreen() const {
    if (rootCanvasOn(gameObject())) return objectToScreen(gameObject());
    GameObject* p = gameObject().parent();
    Affine2 parent = p ? objectToScreen(*p) : Affine2{};
    Vec2 pos = localPosition();
    Quat q = transform().localRotation();
    Vec3 s = transform().localScale();
    // The axes are turned in three dimensions and then lose their z, so a widget turned 60 degrees
    // about y shows at half its width. appendTree builds the same matrix, and the two must agree
    // or widgets would be drawn in one place and measured in another.
    Vec3 ex = q * Vec3{s.x, 0, 0};
    Vec3 ey = q * Vec3{0, s.y, 0};
    return parent * Affine2{ex.x, ex.y, ey.x, ey.y, pos.x, pos.y};
}

// Runs from the lower left through the upper left and upper right to the lower right, the same
// order as the corners of the draw items.
std::array<Vec2, 4> RectTransform::screenCorners() const {
    Affine2 m = localToScreen();
    Rect r = rect();
    return {m.apply({r.x, r.y}), m.apply({r.x, r.y + r.height}), m.apply({r.x + r.width, r.y + r.height}),
            m.apply({r.x + r.width, r.y})};
}

// The upright box around the corners, which is larger than the widget itself when that is rotated.
Rect RectTransform::screenRect() const {
    auto c = screenCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The point is brought into local space, so a rotated widget is tested by its true shape and not
// by its screen box. A widget scaled to zero has no inverse and contains nothing.
bool RectTransform::containsScreenPoint(Vec2 p) const {
    auto inv = localToScreen().inverse();
    return inv && rect().contains(inv->apply(p));
}

// ---- Graphics

RectTransform& Graphic::rectTransform() const {
    // May add a component to the object, so it must not be called while looping over that object's
    // components.
    if (auto* r = getComponent<RectTransform>()) return *r;
    return gameObject().addComponent<RectTransform>();
}

bool Graphic::hasShadow() const {
    auto* s = getComponent<Shadow>();
    return s && s->enabled();
}

void UiImage::describe(Fields<UiImage>& f) {
    f.field<Color>("color", &UiImage::color)
        .field<bool>("raycastTarget", &UiImage::raycastTarget)
        .field("sprite", &UiImage::spriteAsset)
        .field("type", &UiImage::type)
        .field("fillMethod", &UiImage::fillMethod)
        .field("fillOrigin", &UiImage::fillOrigin)
        .field("fillClockwise", &UiImage::fillClockwise)
        .field("fillAmount", &UiImage::fillAmount_)
        .field("preserveAspect", &UiImage::preserveAspect);
}

// A sprite set at run time wins over the asset; the asset is used only while none has been set.
Sprite UiImage::sprite() const {
    if (sprite_) return *sprite_;
    if (!spriteAsset.empty()) return Sprite::fromAsset(spriteAsset.path);
    return {};
}
void UiImage::setSprite(Sprite s) { sprite_ = std::move(s); }
// Stores an empty sprite instead of resetting sprite_, because a reset would bring the asset's
// picture back.
void UiImage::clearSprite() { sprite_ = Sprite{}; }

// NaN and infinities become 0, which keeps fillAmount_ between 0 and 1 for the fill code.
void UiImage::setFillAmount(float f) { fillAmount_ = std::isfinite(f) ? clamp01(f) : 0.0f; }

namespace {

// A clockwise fill is kept as a negative sweep, so the code that uses it looks at the sign and
// needs no separate flag.
struct Sweep {
    Vec2 centre;
    float start;  // degrees, counter-clockwise from +x
    float sweep;  // signed degrees; negative is clockwise on screen (y up)
};

// The radial sweep of a filled image over rectangle r.
Sweep radialSweep(FillMethod m, int origin, bool clockwise, float amount, const Rect& r) {
    Vec2 lo{r.x, r.y}, hi{r.x + r.width, r.y + r.height}, mid{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    // An origin outside 0 to 3 takes the nearest valid one, as it indexes the tables below.
    origin = std::clamp(origin, 0, 3);
    if (m == FillMethod::Radial360) {
        static const float dir[] = {-90, 0, 90, 180};  // bottom, right, top, left
        return {mid, dir[origin], (clockwise ? -360.0f : 360.0f) * amount};
    }
    // The wedge the rectangle spans around the centre, counter-clockwise from `low`.
    Vec2 c;
    // In these cases the centre sits on an edge or corner, so the rectangle fills only 180 or 90
    // degrees around it and the fill amount is a share of that, not of a full turn.
    float low, span;
    if (m == FillMethod::Radial180) {
        static const float lows[] = {0, -90, 180, 90};  // bottom, left, top, right
        const Vec2 centres[] = {{mid.x, lo.y}, {lo.x, mid.y}, {mid.x, hi.y}, {hi.x, mid.y}};
        c = centres[origin];
        low = lows[origin];
        span = 180;
    } else {
        static const float lows[] = {0, -90, 180, 90};  // bottom-left, top-left, top-right, bottom-right
        const Vec2 centres[] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
        c = centres[origin];
        low = lows[origin];
        span = 90;
    }
    // A clockwise fill starts at the far end of the wedge and turns back. A quarter of a
    // bottom-left corner fill runs from 0 to 22.5 degrees one way, and from 90 down to 67.5 the
    // other.
    return clockwise ? Sweep{c, low + span, -span * amount} : Sweep{c, low, span * amount};
}

// Where a ray from inside (or on the edge of) r at angle a leaves r.
Vec2 exitPoint(const Rect& r, Vec2 c, float deg) {
    float dx = std::cos(deg * kDeg2Rad), dy = std::sin(deg * kDeg2Rad);
    // cos and sin of a right angle are not exactly zero in floating point. A ray going straight up
    // the left edge could get a tiny negative dx, meet that same edge at distance 0 and stop at
    // its start.
    if (std::fabs(dx) < 1e-6f) dx = 0;
    if (std::fabs(dy) < 1e-6f) dy = 0;
    // The nearest of the sides the ray is heading for ends it, so t takes the smallest distance.
    float t = std::numeric_limits<float>::infinity();
    if (dx > 0) t = std::min(t, (r.x + r.width - c.x) / dx);
    if (dx < 0) t = std::min(t, (r.x - c.x) / dx);
    if (dy > 0) t = std::min(t, (r.y + r.height - c.y) / dy);
    if (dy < 0) t = std::min(t, (r.y - c.y) / dy);
    if (!std::isfinite(t)) t = 0;
    return {c.x + dx * t, c.y + dy * t};
}

// How far along the sweep (in degrees, 0 to 360) the direction to p lies.
float alongSweep(const Sweep& s, Vec2 p) {
    float a = std::atan2(p.y - s.centre.y, p.x - s.centre.x) * kRad2Deg;
    // Measured in the direction of the sweep. For a clockwise sweep from 90 degrees, a point at 60
    // lies 30 along and one at 120 lies 330 along.
    return s.sweep >= 0 ? normDeg(a - s.start) : normDeg(s.start - a);
}

}  // namespace

// The visible outline in local coordinates, empty when nothing shows. A radial outline begins at
// the centre and runs along the sweep, so a triangle fan from the first point covers it even when
// it is not convex.
std::vector<Vec2> UiImage::visiblePolygon() const {
    Rect r = rectTransform().rect();
    Vec2 lo{r.x, r.y}, hi{r.x + r.width, r.y + r.height};
    if (type != ImageType::Filled || fillAmount_ >= 1.0f) return {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    if (fillAmount_ <= 0) return {};
    float f = fillAmount_;
    if (fillMethod == FillMethod::Horizontal) {
        float w = r.width * f;
        // An origin of 1 fills from the right, any other value from the left. A width of 200 at
        // 0.25 shows the last or the first 50 units.
        float x0 = fillOrigin == 1 ? hi.x - w : lo.x;
        return {{x0, lo.y}, {x0 + w, lo.y}, {x0 + w, hi.y}, {x0, hi.y}};
    }
    if (fillMethod == FillMethod::Vertical) {
        float h = r.height * f;
        float y0 = fillOrigin == 1 ? hi.y - h : lo.y;
        return {{lo.x, y0}, {hi.x, y0}, {hi.x, y0 + h}, {lo.x, y0 + h}};
    }
    Sweep s = radialSweep(fillMethod, fillOrigin, fillClockwise, f, r);
    std::vector<Vec2> poly{s.centre, exitPoint(r, s.centre, s.start)};
    std::vector<std::pair<float, Vec2>> corners;
    for (Vec2 k : {lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}}) {
        // In a corner fill the centre is itself one of the corners and has no direction from
        // itself.
        if ((k - s.centre).length() < 1e-6f) continue;
        float along = alongSweep(s, k);
        // Corners strictly inside the sweep are where the outline turns. Those at either end
        // coincide with the exit points and would be doubled, hence the small margin. A square
        // filled to 0.75 from the bottom left sweeps 67.5 degrees, so of its corners only the
        // upper right, at 45, is added here.
        if (along > 1e-4f && along < std::fabs(s.sweep) - 1e-4f) corners.emplace_back(along, k);
    }
    // The loop visits the corners from the lower left, which is rarely where the sweep starts, so
    // they are put in sweep order before they join the outline.
    std::sort(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [a, k] : corners) poly.push_back(k);
    poly.push_back(exitPoint(r, s.centre, s.start + s.sweep));
    return poly;
}

// Answers for one local point what visiblePolygon outlines, so a change to the fill rules has to
// be made in both.
bool UiImage::visibleAt(Vec2 p) const {
    Rect r = rectTransform().rect();
    if (!r.contains(p)) return false;
    if (type != ImageType::Filled || fillAmount_ >= 1.0f) return true;
    if (fillAmount_ <= 0) return false;
    float f = fillAmount_;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            return fillOrigin == 1 ? p.x >= r.x + r.width * (1 - f) : p.x < r.x + r.width * f;
        case FillMethod::Vertical:
            return fillOrigin == 1 ? p.y >= r.y + r.height * (1 - f) : p.y < r.y + r.height * f;
        default: {
            Sweep s = radialSweep(fillMethod, fillOrigin, fillClockwise, f, r);
            // The centre has no direction to measure, and every sweep touches it, so it counts as
            // visible.
            if ((p - s.centre).length() < 1e-6f) return true;
            return alongSweep(s, p) <= std::fabs(s.sweep);
        }
    }
}

bool UiImage::visibleAtScreen(Vec2 screen) const {
    auto inv = rectTransform().localToScreen().inverse();
    return inv && visibleAt(inv->apply(screen));
}

void Text::describe(Fields<Text>& f) {
    f.field<Color>("color", &Text::color)
        .field<bool>("raycastTarget", &Text::raycastTarget)
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("fontStyle", &Text::fontStyle)
        .field("alignment", &Text::alignment);
}

void Shadow::describe(Fields<Shadow>& f) {
    f.field("effectColor", &Shadow::effectColor).field("effectDistance", &Shadow::effectDistance);
}

// ---- Selectables

void CanvasGroup::describe(Fields<CanvasGroup>& f) {
    f.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

// Every enabled CanvasGroup from the object upwards has a say, and one that is not interactable is
// enough to switch the widget off.
bool Selectable::isInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const GameObject* g = &gameObject(); g; g = g->parent()) {
        auto* group = g->getComponent<CanvasGroup>();
        if (!group || !group->enabled()) continue;
        if (!group->interactable) return false;
        // Comes after the group's own flag has been read: such a group still counts itself and
        // only shuts out those above it.
        if (group->ignoreParentGroups) break;
    }
    return true;
}

// Disabled goes before pressed, so a widget switched off while held shows as disabled at once.
// drawColor multiplies the result into the graphic's colour.
Color Selectable::stateColor() const {
    if (!isInteractable()) return disabledColor;
    return pressedNow() ? pressedColor : normalColor;
}

void Button::describe(Fields<Button>& f) {
    describeSelectable(f);
    f.field("onClick", &Button::clickCalls);
}

void Button::press() {
    // Checked here and not just in the pointer path, as code may call press directly.
    if (!isInteractable()) return;
    // A copy: a call may change the button's bindings.
    std::vector<PersistentCall> calls = clickCalls;
    for (const PersistentCall& c : calls) c.invoke();
    onClick.raise();
}
// A button takes the press itself (the widget system keeps its pressed
// state), so a draggable panel behind it does not start a drag.
void Button::onPointerDown(const PointerEvent&) {}
void Button::onPointerUp(const PointerEvent&) {}
void Button::onPointerClick(const PointerEvent&) { press(); }

void Toggle::describe(Fields<Toggle>& f) {
    describeSelectable(f);
    f.field("graphic", &Toggle::graphic)
        .field("isOn", &Toggle::isOn_);
}

// A state loaded through the fields goes straight into isOn_, so the graphic is matched to it
// here.
void Toggle::awake() { showGraphic(); }

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

// Raises no onValueChanged; that is left to a click. A listener may therefore set the toggle
// without being called again.
void Toggle::setIsOn(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::onPointerClick(const PointerEvent&) {
    if (!isInteractable()) return;
    isOn_ = !isOn_;
    showGraphic();
    // Raised last, so a listener that reads the toggle or its graphic finds the new state.
    onValueChanged.raise(isOn_);
}

void Dropdown::describe(Fields<Dropdown>& f) {
    describeSelectable(f);
    f.field("options", &Dropdown::options)
        .field("captionText", &Dropdown::captionText)
        .field("value", &Dropdown::value_);
}

// Clamps to the list, so 5 among three options becomes 2, and an empty list gives 0. Like
// Toggle::setIsOn it raises no event.
void Dropdown::setValue(int v) {
    int n = static_cast<int>(options.size());
    value_ = n == 0 ? 0 : std::clamp(v, 0, n - 1);
    refreshShownValue();
}

void Dropdown::clearOptions() {
    options.clear();
    value_ = 0;
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    options.insert(options.end(), texts.begin(), texts.end());
    refreshShownValue();
}

// An index outside the list shows an empty caption and is left as it is, so options added later
// can still give it a meaning.
void Dropdown::refreshShownValue() {
    if (Text* t = captionText.get()) {
        int n = static_cast<int>(options.size());
        t->text = (value_ >= 0 && value_ < n) ? options[static_cast<size_t>(value_)] : std::string();
    }
}

// The open list is recorded in the UiSystem and not here, so at most one drop-down is expanded at
// a time.
bool Dropdown::expanded() const {
    auto* ui = world().service<UiSystem>();
    return ui && ui->openDropdown_.get() == this;
}

void Dropdown::show() {
    auto* ui = world().service<UiSystem>();
    if (!ui || !isInteractable()) return;
    // Replaces whichever list was open before, which closes it.
    ui->openDropdown_ = Ref<Dropdown>(this);
    // The chosen option in view, as near the top as the list allows.
    ListPlace place = listPlace();
    scroll_ = 0;
    // scrollBy limits the request. With ten rows of 30 pixels and six in view, option 3 asks for
    // 90 and gets it, while option 8 asks for 240 and gets 120, the end of the list.
    scrollBy(place.row * static_cast<float>(value_));
}

void Dropdown::hide() {
    auto* ui = world().service<UiSystem>();
    // Leaves the list alone if it belongs to another drop-down.
    if (ui && ui->openDropdown_.get() == this) ui->openDropdown_.reset();
}

// Works out, in screen pixels, where the list opens and how much of it shows. It is computed
// afresh on each call, so it follows a box that moves or options that change.
Dropdown::ListPlace Dropdown::listPlace() const {
    ListPlace place;
    auto* r = getComponent<RectTransform>();
    if (!r) return place;
    Rect box = r->screenRect();
    place.row = box.height;
    float whole = box.height * static_cast<float>(options.size());
    auto* ui = world().service<UiSystem>();
    // Without the system the screen's height is unknown, so the top is put where the whole list
    // fits above the box.
    float screenTop = ui ? ui->screenSize().y : box.y + box.height + whole;
    float below = std::max(0.0f, box.y), above = std::max(0.0f, screenTop - (box.y + box.height));
    // Below is taken if the whole list fits there, or if it fits on neither side and below has at
    // least as much room. For a 30 pixel box at y 100 on a 720 pixel screen, ten options need 300:
    // below has 100 and above 590, so the list opens upwards.
    if (whole <= below || (whole > above && below >= above)) {
        // Whole rows only, and at least one, so a row is never cut by the screen's edge.
        float shown = std::min(whole, std::max(1.0f, std::floor(below / std::max(box.height, 1e-3f))) * box.height);
        place.viewport = {box.x, box.y - shown, box.width, shown};
    } else {
        // On a screen 400 high the same box has 270 pixels above it, so 9 of the 10 rows show. The
        // small floor under the height avoids dividing by zero when the box is flat.
        float shown = std::min(whole, std::max(1.0f, std::floor(above / std::max(box.height, 1e-3f))) * box.height);
        place.viewport = {box.x, box.y + box.height, box.width, shown};
    }
    return place;
}

Rect Dropdown::optionViewport() const { return listPlace().viewport; }

// What does not fit in the viewport: ten rows of 30 in a viewport of 180 leave 120, and a list
// that fits whole leaves 0.
float Dropdown::maxScroll() const {
    ListPlace place = listPlace();
    return std::max(0.0f, place.row * static_cast<float>(options.size()) - place.viewport.height);
}

void Dropdown::scrollBy(float pixels) {
    // A NaN would survive the clamp and stay in scroll_ for good.
    if (!std::isfinite(pixels)) return;
    scroll_ = std::clamp(scroll_ + pixels, 0.0f, maxScroll());
}

// One rectangle per option, in order, including those scrolled out of view; callers must test them
// against the viewport.
std::vector<Rect> Dropdown::optionScreenRects() const {
    std::vector<Rect> rows;
    ListPlace place = listPlace();
    if (!getComponent<RectTransform>()) return rows;
    // y points up, so scrolling lifts the first row's top edge above the viewport and brings later
    // rows in from below. The offset is clamped again because the options or the box may have
    // changed since scroll_ was set.
    float top = place.viewport.y + place.viewport.height + std::clamp(scroll_, 0.0f, maxScroll());
    for (size_t i = 0; i < options.size(); ++i)
        rows.push_back({place.viewport.x, top - place.row * static_cast<float>(i + 1), place.viewport.width, place.row});
    return rows;
}

void Dropdown::choose(int v) {
    // Closed first, so that it closes even when nothing changes and a listener already finds it
    // shut.
    hide();
    int n = static_cast<int>(options.size());
    // Choosing the current option again is not a change and raises no event.
    if (v < 0 || v >= n || v == value_) return;
    value_ = v;
    refreshShownValue();
    onValueChanged.raise(v);
}

void Dropdown::onPointerClick(const PointerEvent&) {
    if (!isInteractable()) return;
    if (expanded())
        hide();
    else
        show();
}

VK_REGISTER_COMPONENT(Canvas)
VK_REGISTER_COMPONENT(RectTransform)
VK_REGISTER_COMPONENT(UiImage)
VK_REGISTER_COMPONENT(Text)
VK_REGISTER_COMPONENT(Shadow)
VK_REGISTER_COMPONENT(CanvasGroup)
VK_REGISTER_COMPONENT(PointerEvents)
VK_REGISTER_COMPONENT(Button)
VK_REGISTER_COMPONENT(Toggle)
VK_REGISTER_COMPONENT(Dropdown)

// ---- UiSystem

UiSystem::UiSystem(World& world) : world_(world) {}

// A size set by setScreenSize outranks the device's, and the default serves when neither is there.
Vec2 UiSystem::screenSize() const {
    if (screenSize_) return *screenSize_;
    if (auto* d = world_.service<Device>(); d && d->screenWidth() > 0 && d->screenHeight() > 0)
        return {static_cast<float>(d->screenWidth()), static_cast<float>(d->screenHeight())};
    return kDefaultScreen;
}

void UiSystem::setScreenSize(Vec2 size) {
    // The !(x > 0) form also turns away NaN. A rejected size leaves the previous one in force.
    if (!(size.x > 0) || !(size.y > 0) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        log::warning("ignoring a screen size that is not positive");
        return;
    }
    screenSize_ = size;
}

namespace {

// The screen box around a rectangle's corners.
Rect screenBox(const Affine2& m, const Rect& r) {
    Vec2 c[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.width, r.y}), m.apply({r.x, r.y + r.height}),
                 m.apply({r.x + r.width, r.y + r.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (Vec2 p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
std::optional<Rect> intersect(const std::optional<Rect>& a, const Rect& b) {
    // No rectangle means no clipping yet, so b stands alone.
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->x + a->width, b.x + b.width), y1 = std::min(a->y + a->height, b.y + b.height);
    // Two rectangles that do not meet give one of zero size, not an empty optional, as that would
    // mean unclipped and show everything.
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
// The comparisons are strict, so rectangles that only share an edge do not overlap; a row just
// outside the viewport is left out.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// What a component is to the layout, by its dynamic type, looked up once per
// type: dynamic casts compare type names and were most of a layout's cost.
enum : uint8_t {
    // One component can carry several bits: a layout group has 32 + 64 + 128 = 224, and a content
    // size fitter 32 + 64 = 96.
    kIsRect = 1, kIsCanvas = 2, kIsGroup = 4, kIsSelectable = 8, kIsGraphic = 16,
    kIsLayout = 32,       // a layout element, group or fitter
    kMeasures = 64,       // a layout group or fitter: it reads its own graphics' sizes
    kMeasuresBelow = 128  // a layout group: it reads its children's graphics' sizes too
};
// The static list grows here without a lock, so this is for one thread.
uint8_t kindsOf(const Component& c) {
    // A handful of types make up an interface: a short list beats hashing.
    static std::vector<std::pair<const std::type_info*, uint8_t>> known;
    const std::type_info* t = &typeid(c);
    for (auto& [type, kinds] : known)
        if (type == t) return kinds;
    uint8_t k = (dynamic_cast<const RectTransform*>(&c) ? kIsRect : 0) | (dynamic_cast<const Canvas*>(&c) ? kIsCanvas : 0) |
                (dynamic_cast<const CanvasGroup*>(&c) ? kIsGroup : 0) |
                (dynamic_cast<const Selectable*>(&c) ? kIsSelectable : 0) |
                (dynamic_cast<const Graphic*>(&c) ? kIsGraphic : 0) |
                (dynamic_cast<const LayoutElement*>(&c) || dynamic_cast<const ContentSizeFitter*>(&c) ||
                         dynamic_cast<const LayoutGroup*>(&c)
                     ? kIsLayout
                     : 0) |
                (dynamic_cast<const ContentSizeFitter*>(&c) || dynamic_cast<const LayoutGroup*>(&c) ? kMeasures : 0) |
                (dynamic_cast<const LayoutGroup*>(&c) ? kMeasuresBelow : 0);
    // Types of no interest are stored too, with 0, so they also go through the casts just once.
    known.emplace_back(t, k);
    return k;
}

// A zero on x or y makes an object invisible together with everything under it; z plays no part.
bool zeroScaled(const GameObject& g) {
    Vec3 s = g.transform().localScale();
    return s.x == 0 || s.y == 0;
}

template <class H>
bool hasHandler(const GameObject& g) {
    for (auto& c : g.components())
        if (!c->pendingDestroy() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

}  // namespace

namespace {

// Where an object stands in the hierarchy, for ties in draw order: scene
// roots first, then kept objects, each by sibling order down the tree.
std::vector<int> hierarchyKey(const GameObject& g) {
    // Collected from the object up to its root and then reversed, so that keys compare from the
    // root down. An object with sibling index 1 under scene root 3 gets {0, 3, 1}; its parent's
    // {0, 3} is a prefix of that and sorts before it.
    std::vector<int> key;
    const GameObject* top = &g;
    for (const GameObject* o = &g; o; o = o->parent()) {
        key.push_back(o->transform().siblingIndex());
        top = o;
    }
    key.push_back(top->scene() ? 0 : 1);
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace

// Takes the snapshot that updateCanvases compares. Values in `out` make the layout groups run
// again when they change, while those in `poses` only call for a new draw list.
void UiSystem::gatherInputs(std::vector<float>& out, std::vector<float>& poses) const {
    // Written by index into storage kept from the last time (no growth once warm).
    size_t n = 0;
    out.resize(std::max(out.size(), inputs_.size() + 64));
    poses.clear();
    auto pose = [&](auto... v) { ((poses.push_back(static_cast<float>(v))), ...); };
    auto put = [&](auto... v) {
        // put writes through a raw pointer, so room for all its values is made before the first
        // one.
        if (n + sizeof...(v) > out.size()) out.resize(out.size() * 2 + sizeof...(v));
        float* p = out.data() + n;
        ((*p++ = static_cast<float>(v)), ...);
        n += sizeof...(v);
    };
    Vec2 screen = screenSize();
    put(screen.x, screen.y);
    const Dropdown* d = openDropdown_.get();
    // Identifies the open list by the low 24 bits of its address, as a float holds whole numbers
    // exactly up to that size. -1 stands for no list and cannot equal a masked address.
    pose(d ? static_cast<double>(reinterpret_cast<std::uintptr_t>(d) & 0xFFFFFF) : -1.0, d ? d->options.size() : 0);
    if (d) pose(d->scrollOffset());
    // Whether anything measures a graphic here (a group or fitter on it, a
    // group on its parent): only then do its text and sprite size matter.
    auto measuring = [&](const GameObject& g) {
        bool own = false;
        for (auto& comp : g.components())
            if (comp->enabled() && (kindsOf(*comp) & kMeasures)) own = true;
        if (own || !g.parent()) return own;
        for (auto& comp : g.parent()->components())
            if (comp->enabled() && (kindsOf(*comp) & kMeasuresBelow)) return true;
        return false;
    };
    // A layout group places its children: their positions are its inputs.
    // Anywhere else a pose only moves what is drawn (a scrolled list's
    // content), which needs no layout of the groups.
    auto placedByGroup = [&](const GameObject& g) {
        if (!g.parent()) return false;
        for (auto& comp : g.parent()->components())
            if (comp->enabled() && (kindsOf(*comp) & kMeasuresBelow)) return true;
        return false;
    };
    auto object = [&](const GameObject& g) {
        const Transform& t = g.transform();
        Vec3 p = t.localPosition(), sc = t.localScale();
        Quat q = t.localRotation();
        bool grouped = placedByGroup(g);
        // A child placed by a group has its position in both lists, so moving it runs the groups
        // again and also redraws.
        if (grouped) put(p.x, p.y);
        pose(p.x, p.y, p.z, sc.x, sc.y, q.x, q.y, q.z, q.w);
        // Looked up when the first graphic on the object needs it, then reused for the others.
        int measured = -1;  // not yet known
        for (auto& comp : g.components()) {
            uint8_t k = kindsOf(*comp);
            if (!k) continue;
            if (k & kIsRect) {
                auto* r = static_cast<const RectTransform*>(comp.get());
                put(r->anchorMin.x, r->anchorMin.y, r->anchorMax.x, r->anchorMax.y, r->pivot.x, r->pivot.y,
                    r->sizeDelta.x, r->sizeDelta.y);
                if (grouped) put(r->anchored_.x, r->anchored_.y);
                pose(r->anchored_.x, r->anchored_.y);
            } else if (k & kIsCanvas) {
                auto* c = static_cast<const Canvas*>(comp.get());
                put(static_cast<int>(c->scaleMode), c->referenceResolution.x, c->referenceResolution.y,
                    c->matchWidthOrHeight, c->constantScaleFactor, c->sortingOrder, static_cast<int>(c->renderMode),
                    c->planeDistance);
                // A canvas through a camera follows the camera's pose and view.
                if (const Camera* cam = c->isRootCanvas() ? c->renderCamera() : nullptr) {
                    Vec3 cp = cam->transform().position();
                    Quat cq = cam->transform().rotation();
                    Rect px = cam->pixelRect();
                    put(px.x, px.y, px.width, px.height, cam->fieldOfView, cam->orthographic, cam->orthographicSize,
                        cam->aspect(), cam->nearClipPlane, cam->farClipPlane);
                    pose(cp.x, cp.y, cp.z, cq.x, cq.y, cq.z, cq.w);
                }
            }
            else if (k & kIsGroup) {
                auto* cg = static_cast<const CanvasGroup*>(comp.get());
                pose(cg->alpha, cg->blocksRaycasts, cg->ignoreParentGroups);
            } else if (k & kIsSelectable) {
                auto* sel = static_cast<const Selectable*>(comp.get());
                // rebuild pairs graphics with the widgets that tint them, so a different target
                // has to show up as a change.
                pose(static_cast<double>(reinterpret_cast<std::uintptr_t>(sel->targetGraphic.get()) & 0xFFFFFF));
            }
            if ((k & kIsGraphic) && !(k & kIsLayout)) {
                if (measured < 0) measured = measuring(g) ? 1 : 0;
                // A draw item refers to its graphic and does not copy text or sprite, so a change
                // to one that nothing measures needs no rebuild.
                if (!measured) continue;
            }
            if (k & (kIsGraphic | kIsLayout)) {
                // What layout groups and fitters read, appended by their own code.
                out.resize(n);
                // Appends at the end of the vector, which is why the spare room past n is cut off
                // before the call and put back after it.
                layoutInputs(*comp, out);
                n = out.size();
                out.resize(std::max(out.size(), n + 64));
            }
        }
    };
    auto walk = [&](auto& self, const GameObject& g) -> void {
        // Each object walked adds nine pose values, so switching one on or off changes the length
        // of the snapshot.
        if (!g.activeInHierarchy()) return;
        object(g);
        for (auto& child : g.children()) self(self, *child);
    };
    for (const Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        // Objects above the canvas are included because their scale and groups can hide or fade
        // it.
        for (const GameObject* g = c->gameObject().parent(); g; g = g->parent()) object(*g);
        walk(walk, c->gameObject());
    }
    // Cuts off the spare room, whose stale values would otherwise take part in the comparison.
    out.resize(n);
}

void UiSystem::updateCanvases() {
    uint64_t structure = world_.structureRevision();
    gatherInputs(scratch_, scratchPoses_);
    // layouts_ is 0 before the first run, which forces that one. After it three outcomes are
    // possible: nothing changed and the call returns, only poses changed and the groups are
    // skipped, or everything is rebuilt.
    bool same = layouts_ > 0 && structure == inputsStructure_ && scratch_ == inputs_;
    if (same && scratchPoses_ == poses_) return;
    rebuild(!same);
}

void UiSystem::forceUpdateCanvases() { rebuild(true); }

// Builds the draw list anew: finds the visible roots, stacks them, runs the layout groups if
// asked, walks each tree, links the tints and lastly adds the open drop-down. Later items lie over
// earlier ones.
void UiSystem::rebuild(bool groups) {
    ++layouts_;
    if (groups) ++groupLayouts_;
    // Placement writes Transforms (their x and y follow the rectangles), so
    // the inputs are read after it.
    struct After {
        UiSystem& ui;
        // A destructor covers every way out of rebuild. With a snapshot taken before placement,
        // the next updateCanvases would see the positions written here as a change and rebuild
        // again.
        ~After() {
            ui.gatherInputs(ui.inputs_, ui.poses_);
            ui.inputsStructure_ = ui.world_.structureRevision();
        }
    } after{*this};
    drawList_.clear();
    tints_.clear();
    struct Root {
        Canvas* canvas;
        std::vector<int> key;
        Place place;
    };
    std::vector<Root> roots;
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        // What lies above a root canvas still hides or fades it (the game
        // hides its head-up display by scaling a parent to zero).
        Place place;
        bool hidden = c->gameObject().pendingDestroy(), groupsDone = false;
        for (const GameObject* g = c->gameObject().parent(); g && !hidden; g = g->parent()) {
            hidden = zeroScaled(*g) || g->pendingDestroy();
            auto* group = g->getComponent<CanvasGroup>();
            // Once a group ignores its parents the fading stops, but the climb goes on, since a
            // zero scale further up still hides the canvas.
            if (!group || !group->enabled() || groupsDone) continue;
            place.alpha *= clamp01(group->alpha);
            place.blocks = place.blocks && group->blocksRaycasts;
            groupsDone = group->ignoreParentGroups;
        }
        if (!hidden) roots.push_back({c, hierarchyKey(c->gameObject()), place});
    }
    // Hierarchy order first, as ties in the stacking keep it.
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.key < b.key; });
    std::vector<Canvas*> order;
    for (Root& r : roots) order.push_back(r.canvas);
    sortByStacking(order);
    // Has to come before appendTree, which reads the sizes that the groups set.
    if (groups)
        for (Canvas* c : order) applyLayout(c->gameObject());
    for (Canvas* c : order) {
        // The search cannot miss, as `order` was filled from `roots` and only rearranged.
        Root& r = *std::find_if(roots.begin(), roots.end(), [c](const Root& x) { return x.canvas == c; });
        float sf = c->scaleFactor();
        Rect px = c->pixelRect();
        // The same map that objectToScreen gives for a root canvas; the draw list and the widgets'
        // own measurements rely on the two agreeing.
        r.place.toScreen = translation({px.x + px.width * 0.5f, px.y + px.height * 0.5f}) * scaling(sf);
        r.place.rect = centred(c->size());
        appendTree(c->gameObject(), *c, r.place, sf);
    }
    if (!tints_.empty()) {
        // Sorted so that each item finds its widget by binary search. The null in the search key
        // sorts before any real widget, so the search lands on the first pair for that graphic.
        std::sort(tints_.begin(), tints_.end());
        for (auto& item : drawList_) {
            const Graphic* g = item.graphic.get();
            auto it = std::lower_bound(tints_.begin(), tints_.end(), std::pair<const Graphic*, Selectable*>{g, nullptr});
            if (it != tints_.end() && it->first == g) item.tintedBy = Ref<Selectable>(it->second);
        }
    }

    Dropdown* d = openDropdown_.get();
    // A drop-down that was hidden, disabled or locked by a group while open loses its list here.
    if (d && !d->isInteractable()) {
        openDropdown_.reset();
        d = nullptr;
    }
    if (d) {
        const Canvas* canvas = d->getComponent<RectTransform>() ? d->getComponent<RectTransform>()->canvas() : nullptr;
        // The rows are added after all canvases and so lie over every widget. hitTestAll passes
        // over them by their kind; dropdownRowAt finds them instead.
        auto rows = d->optionScreenRects();
        Rect view = d->optionViewport();
        for (size_t i = 0; i < rows.size(); ++i) {
            const Rect& r = rows[i];
            // Skipping a row leaves i alone, so item.option is still the index into the options.
            if (!overlaps(view, r)) continue;
            UiDrawItem item;
            item.clip = view;
            item.kind = UiDrawItem::Kind::DropdownOption;
            item.dropdown = Ref<Dropdown>(d);
            item.option = static_cast<int>(i);
            item.canvas = canvas;
            // The rows are already in screen pixels, so a shift is all the map needs.
            item.toScreen = translation({r.x, r.y});
            item.local = {0, 0, r.width, r.height};
            item.corners = {Vec2{r.x, r.y}, Vec2{r.x, r.y + r.height}, Vec2{r.x + r.width, r.y + r.height},
                            Vec2{r.x + r.width, r.y}};
            item.scaleFactor = canvas ? canvas->scaleFactor() : 1.0f;
            drawList_.push_back(item);
        }
        if (float most = d->maxScroll(); most > 0) {
            // A thumb at the list's right edge: how much is shown and where.
            float sf = canvas ? canvas->scaleFactor() : 1.0f;
            float w = std::max(3.0f, 6.0f * sf);
            float whole = view.height + most;
            // The thumb is to the view as the view is to the whole list, but at least twice as
            // high as it is wide. A view of 180 with 120 left to scroll gives 180 * 180 / 300 =
            // 108; at a scroll of 60 it sits halfway along the remaining 72, and at 0 it is at the
            // top.
            float h = std::max(view.height * view.height / whole, 2 * w);
            float y = view.y + (view.height - h) * (1 - d->scrollOffset() / most);
            UiDrawItem bar;
            bar.kind = UiDrawItem::Kind::DropdownScrollBar;
            bar.dropdown = Ref<Dropdown>(d);
            bar.canvas = canvas;
            bar.toScreen = translation({view.x + view.width - w - 2, y});
            bar.local = {0, 0, w, h};
            bar.corners = {Vec2{view.x + view.width - w - 2, y}, Vec2{view.x + view.width - w - 2, y + h},
                           Vec2{view.x + view.width - 2, y + h}, Vec2{view.x + view.width - 2, y}};
            bar.scaleFactor = sf;
            bar.clip = view;
            drawList_.push_back(bar);
        }
    }
}

void UiSystem::sortByStacking(std::vector<Canvas*>& roots) const {
    // Canvases through cameras first, in the cameras' drawing order; overlays last.
    std::vector<Camera*> cams = Camera::allCameras(world_);
    auto camIndex = [&](const Canvas* c) {
        Camera* cam = c->renderCamera();
        // An index past the last camera puts overlays after every canvas seen through one.
        if (!cam) return static_cast<long>(cams.size());
        return static_cast<long>(std::find(cams.begin(), cams.end(), cam) - cams.begin());
    };
    std::vector<std::pair<long, Canvas*>> keyed;
    for (Canvas* c : roots) {
        keyed.emplace_back(camIndex(c), c);
        // Every visible root passes through here, which makes this the place to bring camera
        // canvases in front of their cameras.
        c->placeInCamera();
    }
    // Stable, because rebuild hands the roots over in hierarchy order and ties must keep it.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder < b.second->sortingOrder;
        bool through = a.second->renderCamera() != nullptr;
        // Of two canvases through a camera with the same sortingOrder, one at distance 100 is
        // drawn before one at 50, so the nearer covers it.
        return through && a.second->planeDistance > b.second->planeDistance;  // far first
    });
    for (size_t i = 0; i < roots.size(); ++i) roots[i] = keyed[i].second;
}

// Walks the tree depth first and adds an object's graphics before its children's, so children lie
// over their parent. Place carries the rectangle, map, fading and clip down, which spares each
// widget a climb back to the canvas.
void UiSystem::appendTree(const GameObject& obj, const Canvas& canvas, const Place& parent, float sf) {
    if (!obj.activeInHierarchy() || zeroScaled(obj)) return;
    // The root's rectangle and map were set by rebuild and must not be worked out from anchors.
    bool isRoot = &obj == &canvas.gameObject();
    Place here = parent;
    // Collected first: a graphic without a RectTransform gets one added here.
    std::vector<Graphic*> graphics;
    RectTransform* rt = nullptr;
    const CanvasGroup* group = nullptr;
    for (auto& comp : obj.components()) {
        if (comp->pendingDestroy()) continue;
        uint8_t k = kindsOf(*comp);
        if (!k) continue;
        if ((k & kIsRect) && !rt) rt = static_cast<RectTransform*>(comp.get());
        if ((k & kIsGroup) && !group) group = static_cast<const CanvasGroup*>(comp.get());
        if ((k & kIsGraphic) && comp->enabled()) graphics.push_back(static_cast<Graphic*>(comp.get()));
        // Widgets that are not interactable are noted as well, as they tint their graphic with the
        // disabled colour.
        if ((k & kIsSelectable) && comp->enabled())
            if (const Graphic* target = static_cast<Selectable*>(comp.get())->targetGraphic.get())
                tints_.emplace_back(target, static_cast<Selectable*>(comp.get()));
    }
    if (group && group->enabled()) {
        // Fading multiplies down the tree: a group at 0.5 inside another at 0.5 gives 0.25, or 0.5
        // if it ignores its parents.
        here.alpha = (group->ignoreParentGroups ? 1.0f : parent.alpha) * clamp01(group->alpha);
        here.blocks = (group->ignoreParentGroups || parent.blocks) && group->blocksRaycasts;
    }
    if (!isRoot) {
        if (!rt && !graphics.empty()) rt = &graphics.front()->rectTransform();
        if (rt) {
            here.rect = rt->rectIn(parent.rect);
            // Must run before written_ is read, since this call brings it up to date with the
            // parent's current rectangle.
            rt->syncWith(rt->anchorReferenceIn(parent.rect));
            Vec2 pos = rt->written_;
            const Transform& t = obj.transform();
            Quat q = t.localRotation();
            Vec3 s = t.localScale();
            Vec3 ex = q * Vec3{s.x, 0, 0};
            Vec3 ey = q * Vec3{0, s.y, 0};
            here.toScreen = parent.toScreen * Affine2{ex.x, ex.y, ey.x, ey.y, pos.x, pos.y};
            // The clip is set before the object's own graphics are added, so a mask cuts those as
            // well as its children. It is an upright screen box, so a rotated mask clips to the
            // box around it.
            if (auto* mask = obj.getComponent<RectMask2D>(); mask && mask->enabled())
                here.clip = intersect(parent.clip, screenBox(here.toScreen, here.rect));
        } else {
            // A plain object between widgets: its children are placed on the screen itself.
            here.toScreen = {};
            // With an empty rectangle above them, the children's anchors all fall on the origin.
            here.rect = {};
        }
    }
    // What a mask hides wholly is left out (long scrolled lists).
    bool clippedAway = here.clip && !overlaps(*here.clip, screenBox(here.toScreen, here.rect));
    for (Graphic* g : graphics) {
        if (clippedAway) break;
        UiDrawItem item;
        item.clip = here.clip;
        item.graphic = Ref<Graphic>(g);
        item.canvas = &canvas;
        item.groupAlpha = here.alpha;
        item.blocksRaycasts = here.blocks;
        item.toScreen = here.toScreen;
        item.local = here.rect;
        const Rect& r = here.rect;
        item.corners = {here.toScreen.apply({r.x, r.y}), here.toScreen.apply({r.x, r.y + r.height}),
                        here.toScreen.apply({r.x + r.width, r.y + r.height}), here.toScreen.apply({r.x + r.width, r.y})};
        item.scaleFactor = sf;
        // Held as a reference, since the camera may be gone by the time the list is drawn.
        item.camera = Ref<Camera>(canvas.renderCamera());
        drawList_.push_back(item);
    }
    // Children are visited even if this object was clipped away, as they can reach outside its
    // rectangle and into the mask.
    for (auto& child : obj.children()) appendTree(*child, canvas, here, sf);
}

Color UiSystem::drawColor(const UiDrawItem& item, const Color& own) {
    Color c = own;
    if (const Selectable* s = item.tintedBy.get()) {
        // Asked at each call, so a press or release changes the colour without a new draw list.
        Color t = s->stateColor();
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
    }
    c.a *= item.groupAlpha;
    return c;
}

// Lists the hits with the topmost first, by reading the draw list backwards. Positions are those
// of the last rebuild, but the graphic's own switches are checked again because they may have
// changed since.
std::vector<const Graphic*> UiSystem::hitTestAll(Vec2 p) const {
    std::vector<const Graphic*> hits;
    for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it) {
        const Graphic* g = it->graphic.get();
        if (it->kind != UiDrawItem::Kind::Graphic || !g || !g->raycastTarget || !it->blocksRaycasts ||
            !g->isActiveAndEnabled())
            continue;
        if (it->clip && !it->clip->contains(p)) continue;
        auto inv = it->toScreen.inverse();
        // The whole rectangle counts, including the unfilled part of a filled image.
        if (inv && it->local.contains(inv->apply(p))) hits.push_back(g);
    }
    return hits;
}

const Graphic* UiSystem::hitTest(Vec2 p) const {
    auto hits = hitTestAll(p);
    return hits.empty() ? nullptr : hits.front();
}

const Graphic* UiSystem::pointerTargetAt(Vec2 p) const {
    auto* overlay = world_.service<DebugOverlay>();
    // The debug overlay's buttons go before the widgets, so a press on one finds no widget under
    // it.
    if (overlay && overlay->isPointerOverButton(p)) return nullptr;
    return hitTest(p);
}

bool UiSystem::isPointerOverWidget(Vec2 p) const { return isPointerOverWidget(p, nullptr); }

bool UiSystem::isPointerOverWidget(Vec2 p, const Camera* camera) const {
    // An open drop-down list takes every press (one outside it closes the list).
    if (openDropdown_) return true;
    // Topmost first: the camera's own canvas lies over whatever was drawn before it.
    for (const Graphic* g : hitTestAll(p)) {
        const Canvas* c = g->rectTransform().canvas();
        // A widget drawn through the asking camera does not block that camera; one from elsewhere
        // does, and so does any widget when no camera is given. Only the topmost hit decides.
        if (!camera || !c || c->renderCamera() != camera) return true;
        break;
    }
    auto* overlay = world_.service<DebugOverlay>();
    return overlay && overlay->isPointerOverButton(p);
}

int UiSystem::dropdownRowAt(Vec2 p) const {
    const Dropdown* d = openDropdown_.get();
    // The viewport is tested first because rows scrolled out of sight have rectangles too.
    if (!d || !d->optionViewport().contains(p)) return -1;
    auto rows = d->optionScreenRects();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].contains(p)) return static_cast<int>(i);
    return -1;
}

void UiSystem::processInput(const Input& input) {
    for (const Touch& t : input.touches()) {
        if (t.fromMouse) continue;  // the real mouse below stands for it
        if (t.phase == TouchPhase::Began) press(t.fingerId, t.position);
        else if (t.phase == TouchPhase::Moved) move(t.fingerId, t.position);
        else if (t.phase == TouchPhase::Ended) release(t.fingerId, t.position, false);
        else if (t.phase == TouchPhase::Canceled) release(t.fingerId, t.position, true);
    }
    // The mouse goes under id -1. It is skipped while its position comes from a touch, as that
    // touch was handled above and would press twice.
    if (!input.pointerFromTouch()) {
        if (input.mouseButtonPressed(0)) press(-1, input.mousePosition());
        else if (input.mouseButtonHeld(0)) move(-1, input.mousePosition());
        // Tested apart from the press, so a click that begins and ends within one frame delivers
        // both.
        if (input.mouseButtonReleased(0)) release(-1, input.mousePosition(), input.mouseButtonCanceled(0));
    }
    if (input.wheelDelta() != 0) scroll(input.mousePosition(), {0, input.wheelDelta()});
}

void UiSystem::move(int id, Vec2 p) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [id](auto& s) { return s.id == id; });
    // A pointer that pressed nothing has no state, and one that has not moved has nothing to
    // report.
    if (it == pointers_.end() || p == it->last) return;
    PointerState& state = *it;
    Vec2 delta = p - state.last;
    state.last = p;
    if (state.dropdownRow >= 0 || state.dropdownRow == -3) {
        // A finger on the open list drags it, and chooses nothing then.
        Dropdown* d = openDropdown_.get();
        if (!d) return;
        if (state.dropdownRow >= 0) {
            // Short of the threshold, or if the whole list is in view, the press can still choose
            // its row.
            if ((p - state.pressPosition).length() < dragThreshold || d->maxScroll() <= 0) return;
            state.dropdownRow = -3;
            // The first step covers the whole way since the press, so the list catches up with the
            // finger and does not lag by the threshold.
            delta = p - state.pressPosition;
        }
        d->scrollBy(delta.y);
        return;
    }
    GameObject* target = state.dragTarget.get();
    if (!target) return;
    PointerEvent e{id, p, state.pressPosition, target, delta};
    if (!state.dragging) {
        if ((p - state.pressPosition).length() < dragThreshold) return;
        state.dragging = true;
        // The widget pressed lets go: it hears its release now and will not click.
        if (state.pressTarget.get() != target) {
            for (auto& sel : state.held)
                if (Selectable* s = sel.get(); s && s->pressCount_ > 0) --s->pressCount_;
            state.held.clear();
            std::vector<Ref<Component>> ups;
            // Taken out of the state, so that release finds none left and does not tell them a
            // second time.
            ups.swap(state.upHandlers);
            PointerEvent up{id, p, state.pressPosition, state.pressTarget.get()};
            for (auto& ref : ups)
                if (Component* c = ref.get(); c && !c->pendingDestroy()) {
                    try {
                        dynamic_cast<PointerUpHandler*>(c)->onPointerUp(up);
                    } catch (...) {
                        log::currentException(std::string(c->typeName()) + " pointer handler on \"" + c->name() + "\"");
                    }
                }
            state.clickTarget.reset();
        }
        // As with the list, the first delta is measured from the press.
        e.delta = p - state.pressPosition;
        sendTo<DragHandler>(*target, [&](DragHandler& h) { h.onBeginDrag(e); });
        // The handlers may have ended this pointer (a press elsewhere, a destroyed panel).
        it = std::find_if(pointers_.begin(), pointers_.end(), [id](auto& s) { return s.id == id; });
        // Looked up by id again because a handler that starts or ends a pointer can move the
        // elements of pointers_, leaving `it` and `state` pointing at the wrong place.
        if (it == pointers_.end() || !(target = it->dragTarget.get())) return;
    }
    sendTo<DragHandler>(*target, [&](DragHandler& h) { h.onDrag(e); });
}

void UiSystem::scroll(Vec2 p, Vec2 notches) {
    // An open list keeps the wheel to itself, even with the pointer outside it. A notch moves it
    // by a quarter of the visible height, 45 pixels for a view of 180.
    if (Dropdown* d = openDropdown_.get()) {
        // The wheel turned up shows the options above.
        if (d->optionViewport().contains(p)) d->scrollBy(-notches.y * d->optionViewport().height / 4);
        return;
    }
    const Graphic* hit = pointerTargetAt(p);
    GameObject* target = hit ? handlerUp<ScrollHandler>(&hit->gameObject()) : nullptr;
    if (!target) return;
    PointerEvent e{-1, p, p, target};
    e.scrollDelta = notches;
    sendTo<ScrollHandler>(*target, [&](ScrollHandler& h) { h.onScroll(e); });
}

// Settles at the moment of the press who will hear the release, the click and a drag, and keeps
// that in a PointerState until the pointer comes up.
void UiSystem::press(int id, Vec2 p) {
    // A pointer that goes down again without having come up lets go first.
    if (std::any_of(pointers_.begin(), pointers_.end(), [id](auto& s) { return s.id == id; })) release(id, p, true);
    PointerState state{id, nullptr, nullptr, {}, {}, p};
    state.last = p;
    if (openDropdown_) {
        // Holds the row pressed, or -1 for a press outside the rows. move turns it into -3 once
        // the list is dragged, and release takes -2 to mean that the press had nothing to do with
        // a list.
        state.dropdownRow = dropdownRowAt(p);
        pointers_.push_back(state);
        return;
    }
    const Graphic* hit = pointerTargetAt(p);
    if (!hit) {
        // A press on empty space ends text editing.
        if (InputField* f = focused_.get()) f->deactivate();
        return;
    }
    GameObject* start = &hit->gameObject();
    GameObject* down = handlerUp<PointerDownHandler>(start);
    GameObject* click = nullptr;
    for (GameObject* g = start; g; g = g->parent()) {
        if (hasHandler<PointerClickHandler>(*g)) {
            click = g;
            break;
        }
        // The search for a click stops at the object that takes the press, so a press taken by a
        // child does not click the panel around it.
        if (g == down) break;
    }
    // A press anywhere but on the field being edited ends its editing.
    if (InputField* f = focused_.get(); f && &f->gameObject() != click) f->deactivate();
    GameObject* drag = handlerUp<DragHandler>(start);
    if (!down && !click && !drag) return;
    state.pressTarget = Ref<GameObject>(down);
    state.clickTarget = Ref<GameObject>(click);
    state.dragTarget = Ref<GameObject>(drag);
    // Noted now and not looked up at release, so handlers disabled in between still hear it.
    if (GameObject* ups = down ? down : click)
        for (auto& c : ups->components())
            if (!c->pendingDestroy() && c->isActiveAndEnabled() && dynamic_cast<PointerUpHandler*>(c.get()))
                state.upHandlers.emplace_back(c.get());
    for (GameObject* g : {down, click}) {
        // When one object takes both press and click, its widgets are counted once.
        if (!g || (g == click && click == down && !state.held.empty())) continue;
        for (auto* sel : g->getComponents<Selectable>())
            if (sel->isInteractable()) {
                // A count and not a flag, because two fingers can hold one widget, which stays
                // pressed until both let go.
                ++sel->pressCount_;
                state.held.emplace_back(sel);
            }
    }
    // Stored before the handlers run, so they already find this pointer among the pressed ones.
    pointers_.push_back(state);
    if (down) {
        PointerEvent e{id, p, p, down};
        sendTo<PointerDownHandler>(*down, [&](PointerDownHandler& h) { h.onPointerDown(e); });
    }
}

void UiSystem::release(int id, Vec2 p, bool canceled) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [id](auto& s) { return s.id == id; });
    if (it == pointers_.end()) return;
    // Moved out and erased before any handler is called, so handlers may press or release pointers
    // without disturbing this one.
    PointerState state = std::move(*it);
    pointers_.erase(it);
    for (auto& sel : state.held)
        if (Selectable* s = sel.get(); s && s->pressCount_ > 0) --s->pressCount_;

    if (state.dropdownRow != -2) {
        Dropdown* d = openDropdown_.get();
        // A cancelled touch neither chooses nor closes.
        if (!d || canceled) return;
        if (state.dropdownRow == -3) return;  // it was scrolled
        int row = dropdownRowAt(p);
        // Down and up on row 2 chooses it; down on row 2 and up on row 3 does nothing and leaves
        // the list open; down and up outside the rows closes it.
        if (row >= 0 && row == state.dropdownRow)
            d->choose(row);
        else if (row < 0 && state.dropdownRow < 0)
            d->hide();
        return;
    }

    // The end of a drag is reported before the release, and also when the pointer was cancelled,
    // so each drag that began gets its end if the target still lives.
    if (state.dragging)
        if (GameObject* d = state.dragTarget.get()) {
            PointerEvent end{id, p, state.pressPosition, d, p - state.last};
            sendTo<DragHandler>(*d, [&](DragHandler& h) { h.onEndDrag(end); });
        }
    // The release reaches whoever heard the press, hidden or disabled since
    // or not: a widget that never hears it would stay pressed for good.
    GameObject* target = state.pressTarget.get();
    PointerEvent e{id, p, state.pressPosition, target ? target : state.clickTarget.get()};
    for (auto& ref : state.upHandlers) {
        Component* c = ref.get();
        if (!c || c->pendingDestroy()) continue;
        try {
            dynamic_cast<PointerUpHandler*>(c)->onPointerUp(e);
        } catch (...) {
            log::currentException(std::string(c->typeName()) + " pointer handler on \"" + c->name() + "\"");
        }
    }
    GameObject* click = state.clickTarget.get();
    if (canceled || !click || !click->activeInHierarchy()) return;
    const Graphic* hit = pointerTargetAt(p);
    // Climbs from whatever lies under the pointer, so letting go over a button's label still finds
    // the button. Sliding off before letting go finds something else, and no click is sent.
    GameObject* over = hit ? handlerUp<PointerClickHandler>(&hit->gameObject()) : nullptr;
    if (over != click) return;
    e.target = click;
    sendTo<PointerClickHandler>(*click, [&](PointerClickHandler& h) { h.onPointerClick(e); });
}

void UiSystem::setFocusedField(InputField* f) {
    InputField* old = focused_.get();
    // Setting the same field again changes nothing and must not end its editing.
    if (old == f) return;
    if (old && f) old->deactivate();  // ends its editing, clearing the focus through here
    focused_ = Ref<InputField>(f);
}

void UiSystem::processTyping(Input& input) {
    InputField* f = focused_.get();
    // A field disabled or locked by a group while being edited gives up the focus before it can
    // take this frame's typing.
    if (f && !f->isInteractable()) {
        f->deactivate();
        f = nullptr;
    }
    if (f) f->handleTyping(input);
    // Read again and not taken from f, as handling the typing may itself have ended the editing.
    input.setTextInputWanted(focused_.get() != nullptr);
}

// Creates the system, gives it to the world as a service and subscribes it to the frame. Input is
// installed first if the world has none.
UiSystem& installUi(World& world) {
    if (!world.service<Input>()) installInput(world);
    auto ui = std::make_shared<UiSystem>(world);
    world.setService<UiSystem>(ui);
    ui->canvases_ = world.findComponents<Canvas>();  // enabled before the system was there
    // The subscriptions hold a weak pointer, so they do not keep the system alive and do nothing
    // once it is gone.
    std::weak_ptr<UiSystem> weak = ui;
    // Widgets take touches before the 3D scene: the physics ray casts from the
    // screen ask us first. Physics may be installed after the widgets, so look
    // for it every frame.
    auto blockRays = [weak, &world, registered = static_cast<const Physics*>(nullptr)]() mutable {
        auto* physics = world.service<Physics>();
        // Remembers the Physics it registered with, so asking every frame adds one blocker and a
        // replaced Physics gets its own.
        if (!physics || physics == registered) return;
        physics->addScreenBlocker(
            [weak](Vec2 p, const Camera* camera) {
                auto u = weak.lock();
                return u && u->isPointerOverWidget(p, camera);
            },
            weak.lock().get());
        registered = physics;
    };
    // Called before it is copied into the subscription below, so the copy already knows a Physics
    // found here and does not register with it twice.
    blockRays();
    world.frameStarted().subscribe([weak, &world, blockRays]() mutable {
        if (auto u = weak.lock()) {
            blockRays();
            // Before the input, because the hit tests read the draw list and would otherwise use
            // last frame's positions.
            u->updateCanvases();
            if (auto* in = world.service<Input>()) {
                u->processInput(*in);
                u->processTyping(*in);
            }
        }
    });
    // A second pass picks up what changed during the frame; if nothing did, it costs one
    // comparison of the snapshots.
    world.beforeRender().subscribe([weak] {
        if (auto u = weak.lock()) u->updateCanvases();
    });
    return *ui;
}

}  // namespace vk
