/*
 * Checks canvases, widgets and the debug overlay by building small scenes in a simulated world and
 * reading back rectangles, hit results, colours and event counts. A typical test places widgets
 * through the fixture, queues touches, mouse moves or a parsed input script, and calls
 * world.step() or runFrames() so the queued input reaches the widgets. Geometry is read from the
 * last layout, so a test that moves or adds something without stepping calls forceUpdateCanvases()
 * before it asks for hits or the draw list. Expected numbers are mostly screen pixels on an 800 ×
 * 600 screen with y pointing up, while the overlay measures y from the top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/input_script.h"
#include "platform/core/loader.h"
#include "platform/media/overlay.h"
#include "platform/media/physics.h"
#include "platform/media/ui.h"
#include "platform/core/world.h"
#include "widget_fixture.h"

using namespace vk;

namespace {

// The shared widget world, under the name these tests have always used.
struct UiFixture : test::WidgetWorld {
    using WidgetWorld::WidgetWorld;
};

// Shoelace formula: sums the cross product of each corner with the next, the modulo joining the
// last corner back to the first. The absolute value makes the winding direction irrelevant. A
// square with corners at ±50 gives four terms of 5000, so 20000 / 2 = 10000. An empty polygon
// skips the loop, modulo included, and gives 0.
float polygonArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) * 0.5f;
}

}  // namespace

TEST(Canvas, ScaleFollowsTheScreenAgainstTheReferenceResolution) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    // Against 800 × 600, a 1600 × 600 screen has a width ratio of 2 and a height ratio of 1. Match
    // 0 takes the first, match 1 the second, and 0.5 gives sqrt(2), the geometric mean, not the
    // plain average of 1.5. At 400 × 300 both ratios are 0.5, so the match value makes no
    // difference.
    const Case cases[] = {
        {{1600, 1200}, 0, 2}, {{1600, 600}, 0, 2}, {{1600, 600}, 1, 1}, {{1600, 600}, 0.5f, std::sqrt(2.0f)},
        {{400, 300}, 0.3f, 0.5f},
    };
    for (const Case& c : cases) {
        UiFixture f;
        f.ui.setScreenSize(c.screen);
        Canvas& canvas = f.canvas("c");
        canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
        canvas.referenceResolution = {800, 600};
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
        // The canvas size is in units, so size times scale must give the screen back: at scale 2 a
        // 1600 pixel width is 800 units. The height needs no check of its own for the scale, which
        // is one number for both axes.
        EXPECT_NEAR(canvas.size().x * canvas.scaleFactor(), c.screen.x, 1e-3f);
    }
    UiFixture f;
    // With no scale mode set, one unit is one pixel and the canvas is as large as the screen.
    // Other tests lean on this when they give widget positions directly in pixels.
    Canvas& fixed = f.canvas("fixed");
    EXPECT_FLOAT_EQ(fixed.scaleFactor(), 1.0f);
    EXPECT_EQ(fixed.size(), (Vec2{800, 600}));
}

TEST(RectTransform, AnchorsPivotSizeAndPositionGiveTheScreenRectangle) {
    UiFixture f;
    Canvas& c = f.canvas("c");
    c.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    c.referenceResolution = {400, 300};  // 2 pixels per unit on the 800 × 600 screen
    auto& panel = f.world.create("panel", &c.transform());
    auto& pr = panel.addComponent<RectTransform>();
    pr.anchorMin = {0, 0};
    pr.anchorMax = {1, 1};  // stretched over the canvas, 10 units in on every side
    pr.sizeDelta = {-20, -20};
    // rect() is in units and measured from the pivot. The canvas is 400 × 300 units, less 20 each
    // way leaves 380 × 280, and a centred pivot puts the lower-left corner at (-190, -140).
    // screenRect() is in pixels from the screen's lower-left corner, so the 10 unit margin becomes
    // 20.
    EXPECT_EQ(pr.rect(), (Rect{-190, -140, 380, 280}));
    EXPECT_EQ(pr.screenRect(), (Rect{20, 20, 760, 560}));

    auto& btn = f.world.create("button", &panel.transform());
    auto& br = btn.addComponent<RectTransform>();
    br.anchorMin = br.anchorMax = {1, 1};  // the panel's upper-right corner
    br.pivot = {1, 1};
    br.sizeDelta = {50, 20};
    br.setAnchoredPosition({-5, -5});
    // The panel's upper-right corner is at pixel (780, 580). Five units in at 2 pixels each puts
    // the button's pivot at (770, 570), and since the pivot is its own upper-right corner, the 100
    // × 40 pixel rectangle starts at (670, 530).
    EXPECT_EQ(br.screenRect(), (Rect{670, 530, 100, 40}));
    // The local position counts from the panel's pivot, not from the anchor: the anchored corner
    // is at (190, 140) units from the panel's centre, and 5 units in from there is (185, 135). The
    // Transform must report the same position.
    EXPECT_EQ(br.localPosition(), (Vec2{185, 135}));
    EXPECT_EQ(btn.transform().localPosition(), (Vec3{185, 135, 0}));
    // The offsets are the button's own corners relative to its anchor. The upper right is at the
    // pivot, (-5, -5), and the lower left is one size of 50 × 20 further away, at (-55, -25).
    EXPECT_EQ(br.offsetMin(), (Vec2{-55, -25}));
    EXPECT_EQ(br.offsetMax(), (Vec2{-5, -5}));

    // Moving the Transform moves the widget; the anchored position follows.
    btn.transform().setLocalPosition({175, 135, 0});
    EXPECT_EQ(br.anchoredPosition(), (Vec2{-15, -5}));
    // A larger screen keeps the anchored position, so the button stays in its corner.
    f.ui.setScreenSize({1600, 1200});
    EXPECT_EQ(br.anchoredPosition(), (Vec2{-15, -5}));
    // The panel's corner is at unit (390, 290), which is pixel (1560, 1160). The anchored (-15,
    // -5) takes off 60 and 20, so the pivot is at (1500, 1140), and a 200 × 80 rectangle hanging
    // from it starts at (1300, 1060).
    EXPECT_EQ(br.screenRect(), (Rect{1300, 1060, 200, 80}));  // 4 pixels per unit now

    // Local scale and rotation come from the Transform.
    btn.transform().setLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(br.screenRect(), (Rect{1400, 1100, 100, 40}));  // shrunk toward its pivot
    br.setSizeWithCurrentAnchors(0, 80);
    // size() is in units before the local scale, so it reads 80 and not 40 although the widget is
    // still scaled by 0.5. Both anchors sit at one point, so the parent's size adds nothing to it.
    EXPECT_FLOAT_EQ(br.size().x, 80);
}

TEST(RectTransform, RotatedWidgetsAreHitWhereTheyAreDrawn) {
    UiFixture f;
    Canvas& c = f.canvas("c");
    auto& bar = f.widget("bar", c.gameObject(), {400, 300}, {200, 20});
    bar.transform().setLocalEulerAngles({0, 0, 90});  // now standing upright
    f.ui.forceUpdateCanvases();
    // Upright, the bar covers x 390 to 410 and y 200 to 400. The first point is inside that but
    // would miss the unrotated bar; the second is inside the unrotated bar (x 300 to 500) but
    // misses this one. A hit test that ignored rotation would fail on both.
    EXPECT_EQ(f.ui.hitTest({400, 380}), &bar);
    EXPECT_EQ(f.ui.hitTest({480, 300}), nullptr);
    Rect r = bar.rectTransform().screenRect();
    // For a turned widget, screenRect() is the box around the rotated corners, so width and height
    // trade places here. The rotation goes through floating point, hence the tolerance.
    EXPECT_NEAR(r.width, 20, 1e-3f);
    EXPECT_NEAR(r.height, 200, 1e-3f);
}

TEST(UiImage, FillAmountsShowTheirShareOfTheRectangle) {
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        Vec2 inside, outside;  // local points (the square spans -50..50)
    };
    // Each pair of points lies on either side of the fill's edge. Horizontal from origin 0 at 0.25
    // shows x from -50 to -25, so -40 is in and -20 is out; origin 1 starts at the right edge.
    // Vertical from origin 1 at 0.75 reaches down from the top to y = -25, between -20 and -30.
    // For Radial360, origin 0 starts at the bottom and origin 2 at the top.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, true, 0.25f, {-40, 0}, {-20, 0}},
        {FillMethod::Horizontal, 1, true, 0.25f, {40, 0}, {20, 0}},
        {FillMethod::Vertical, 0, true, 0.5f, {0, -10}, {0, 10}},
        {FillMethod::Vertical, 1, true, 0.75f, {0, -20}, {0, -30}},
        // From the bottom, clockwise on the screen: the lower-left quarter first.
        {FillMethod::Radial360, 0, true, 0.25f, {-30, -30}, {30, -30}},
        {FillMethod::Radial360, 0, false, 0.25f, {30, -30}, {-30, -30}},
        {FillMethod::Radial360, 2, true, 0.125f, {10, 40}, {-10, 40}},
        {FillMethod::Radial360, 0, true, 0.75f, {30, 30}, {30, -30}},
        // Around the bottom-left corner, clockwise from the left edge: the upper-left triangle.
        {FillMethod::Radial90, 0, true, 0.5f, {-40, 40}, {40, -40}},
        {FillMethod::Radial180, 0, true, 0.5f, {-30, 10}, {30, 10}},
        {FillMethod::Radial180, 2, false, 0.5f, {-30, -10}, {30, -10}},
    };
    for (const Case& c : cases) {
        UiFixture f;
        Canvas& canvas = f.canvas("c");
        auto& img = f.widget("img", canvas.gameObject(), {400, 300}, {100, 100});
        img.type = ImageType::Filled;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.setFillAmount(c.amount);
        std::string what = std::to_string(static_cast<int>(c.method)) + "/" + std::to_string(c.origin) + "/" +
                           (c.clockwise ? "cw" : "ccw") + "/" + std::to_string(c.amount);
        // The square's area is 100 × 100. For the radial fills, share of area equals share of
        // angle here because each sweep ends on a line of symmetry: an eighth of a turn from the
        // top is a triangle of 50 × 50 / 2 = 1250. A sweep ending at another angle generally
        // covers a different share, so a new radial case with such an amount needs its own
        // expected area.
        EXPECT_NEAR(polygonArea(img.visiblePolygon()), 10000 * c.amount, 1.0f) << what;
        EXPECT_TRUE(img.visibleAt(c.inside)) << what;
        EXPECT_FALSE(img.visibleAt(c.outside)) << what;
        // The local point can be added straight to the widget's centre because this canvas has one
        // pixel per unit and the image is neither turned nor scaled.
        EXPECT_TRUE(img.visibleAtScreen(Vec2{400, 300} + c.inside)) << what;
    }
    UiFixture f;
    auto& img = f.widget("img", f.canvas("c").gameObject(), {400, 300}, {100, 100});
    img.type = ImageType::Filled;
    img.setFillAmount(0);
    EXPECT_TRUE(img.visiblePolygon().empty());
    EXPECT_FALSE(img.visibleAt({0, 0}));
    // Amounts above 1 are held at 1, so the polygon is the full square and not three times as
    // large.
    img.setFillAmount(3);
    EXPECT_FLOAT_EQ(img.fillAmount(), 1.0f);
    EXPECT_NEAR(polygonArea(img.visiblePolygon()), 10000, 1e-2f);
    // NaN must come out as 0. It compares false with everything, so a clamp made of plain
    // comparisons would let it through and spoil the polygon's corners.
    img.setFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(img.fillAmount(), 0.0f);
    // The fill amount is still 0 from the NaN step, so a visible centre shows that the amount is
    // ignored for this type.
    img.type = ImageType::Simple;  // the fill only applies to filled images
    EXPECT_TRUE(img.visibleAt({0, 0}));
}

TEST(UiSystem, HitTestingFollowsDrawOrderTopmostFirst) {
    UiFixture f;
    Canvas& front = f.canvas("front", 5);  // created first, drawn last
    Canvas& back = f.canvas("back", 0);
    auto& backImg = f.widget("backImg", back.gameObject(), {100, 100}, {100, 100});
    auto& parent = f.widget("parent", front.gameObject(), {100, 100}, {100, 100});
    auto& child = f.widget("child", parent.gameObject(), {25, 25}, {50, 50});  // lower-left quarter of parent
    auto& later = f.widget("later", front.gameObject(), {140, 140}, {40, 40});
    auto& hidden = f.widget("hidden", front.gameObject(), {100, 100}, {100, 100});
    hidden.gameObject().setActive(false);
    auto& glass = f.widget("glass", front.gameObject(), {100, 100}, {100, 100});
    glass.raycastTarget = false;
    f.ui.forceUpdateCanvases();

    // All the canvases' widgets overlap at this point. The hidden one is left out because it is
    // inactive, and glass because it is no raycast target, although it lies on top. The front
    // canvas has the higher order, so its widgets come before backImg even though that canvas was
    // created first.
    EXPECT_EQ(f.ui.hitTestAll({60, 60}), (std::vector<const Graphic*>{&child, &parent, &backImg}));
    EXPECT_EQ(f.ui.hitTestAll({140, 140}), (std::vector<const Graphic*>{&later, &parent, &backImg}));
    EXPECT_EQ(f.ui.hitTest({10, 10}), nullptr);
    EXPECT_TRUE(f.ui.isPointerOverWidget({60, 60}));
    EXPECT_FALSE(f.ui.isPointerOverWidget({300, 300}));

    // The draw list puts the back canvas first and keeps hierarchy order in a canvas.
    std::vector<std::string> order;
    for (auto& item : f.ui.drawList()) order.push_back(item.graphic->name());
    // Glass is in the draw list although hit tests pass through it: raycastTarget affects the
    // pointer and not the drawing. The inactive widget is in neither.
    EXPECT_EQ(order, (std::vector<std::string>{"backImg", "parent", "child", "later", "glass"}));

    // Moves made during a frame show in hit tests after a forced refresh;
    // hiding takes effect at once.
    later.rectTransform().setAnchoredPosition({60, 60});
    EXPECT_EQ(f.ui.hitTest({60, 60}), &child);  // the last layout still has it elsewhere
    f.ui.forceUpdateCanvases();
    EXPECT_EQ(f.ui.hitTest({60, 60}), &later);
    later.gameObject().setActive(false);
    EXPECT_EQ(f.ui.hitTest({60, 60}), &child);
}

namespace {

// The label is stretched over the whole OK button, and a Text takes hits by default, so a tap on
// the button lands on the Text first and has to find its way up to the Button on the parent.
// Object ids, not names, are what the targetGraphic reference uses; here the button points at the
// image on its own object.
const char* kScene = R"({"format": "velkira-scene", "version": 1, "objects": [
  {"id": "canvas", "name": "mainCanvas", "components": [
     {"type": "Canvas", "fields": {"scaleMode": "ScaleWithScreenSize", "referenceResolution": [400, 300]}}],
   "children": [
     {"id": "horn", "name": "horn", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                             "sizeDelta": [50, 25], "anchoredPosition": [10, 10]}},
        {"type": "UiImage", "fields": {"color": [1, 0, 0]}},
        {"type": "PointerEvents"}]},
     {"id": "ok", "name": "ok", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                             "sizeDelta": [60, 30], "anchoredPosition": [-10, -10]}},
        {"type": "UiImage"},
        {"type": "Button", "fields": {"targetGraphic": {"ref": "ok"}}}],
      "children": [
        {"id": "label", "name": "Text", "components": [
           {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
           {"type": "Text", "fields": {"text": "OK", "fontSize": 20, "alignment": "MiddleCenter"}},
           {"type": "Shadow"}]}]}]}]})";

// Draws its overlay items anew in every update, as an immediate-mode GUI does: button() both
// submits the button for this frame and reports whether it was clicked. The frame number of each
// click is kept, so tests can check when a tap arrives as well as how often.
class Panel : public Component {
    VK_COMPONENT(Panel)
public:
    std::vector<int64_t> clicks;
    bool enabledFlag = true;
    void update() override {
        auto& o = world().require<DebugOverlay>();
        // Set before button(), so that the button submitted in this same update already carries
        // the flag.
        o.setEnabled(enabledFlag);
        if (o.button({10, 100, 100, 60}, "Asset 0from web")) clicks.push_back(world().time().frameCount);
        o.label({10, 200, 300, 40}, "Status:");
    }
};

}  // namespace

TEST(UiSystem, ReplayedScriptTapsAButtonAndPressesAWidget) {
    // Screen 800 × 600 at 2 pixels per unit: the horn spans (20, 20)-(120, 70),
    // the OK button (660, 520)-(780, 580).
    auto script = parseInputScript(R"(
at frame 2 tap 700 550            # a completed tap on OK
at frame 5 touch down 0 50 40     # press the horn ...
at frame 8 touch move 0 300 300   # ... slide off it ...
at frame 9 touch up 0             # ... and lift elsewhere
at frame 12 touch down 1 700 550  # press OK, lift outside: no click
at frame 13 touch up 1 10 590
)",
                                   "replay.txt");
    UiFixture f(std::move(script));
    auto roots = Loader::readScene(f.world, kScene, "ui-scene.json");
    // The loader hands back loose root objects. The world takes ownership of the first one here,
    // and the pointers looked up below stay valid because the world keeps it for the rest of the
    // test.
    GameObject& canvas = f.world.adopt(std::move(roots[0]));

    auto* ok = canvas.findPath("ok")->getComponent<Button>();
    auto* horn = canvas.findPath("horn")->getComponent<PointerEvents>();
    auto* label = canvas.findPath("ok/Text")->getComponent<Text>();
    ASSERT_TRUE(ok && horn && label);
    EXPECT_EQ(label->text, "OK");
    EXPECT_TRUE(label->hasShadow());
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);

    std::vector<std::string> events;
    ok->onClick += [&] { events.push_back("ok click @" + std::to_string(f.world.time().frameCount)); };
    horn->pointerDown += [&](const PointerEvent& e) {
        events.push_back("horn down @" + std::to_string(f.world.time().frameCount) + " finger " +
                         std::to_string(e.pointerId));
    };
    horn->pointerUp += [&](const PointerEvent& e) {
        events.push_back("horn up @" + std::to_string(f.world.time().frameCount) + " at " +
                         std::to_string(static_cast<int>(e.position.x)));
    };
    f.world.runFrames(15);
    // A scripted tap presses in its frame and lifts in the next, so the tap at frame 2 clicks at
    // 3. The horn gets its release at x = 300 although it ends at x = 120: a release goes to the
    // widget that was pressed, wherever the finger is by then. The press at frame 12 leaves no
    // entry because it is lifted off the button.
    EXPECT_EQ(events, (std::vector<std::string>{"ok click @3", "horn down @5 finger 0", "horn up @9 at 300"}));
    EXPECT_FALSE(ok->pressedNow());
    EXPECT_TRUE(f.world.require<InputScriptPlayer>().finished());
}

TEST(UiSystem, ButtonsClickOnlyWhenInteractableAndCanceledTouchesDoNotClick) {
    UiFixture f;
    Canvas& c = f.canvas("c");
    auto& img = f.widget("b", c.gameObject(), {100, 100}, {50, 50});
    auto& b = img.gameObject().addComponent<Button>();
    auto& under = f.widget("under", c.gameObject(), {300, 300}, {50, 50});
    under.gameObject().addComponent<Button>();
    int clicks = 0;
    b.onClick += [&] { ++clicks; };

    // The press and its end are handled in separate frames. A cancelled touch goes through the
    // same two steps but must end without a click.
    auto tap = [&](int finger, Vec2 p, bool cancel = false) {
        f.input.beginTouch(finger, p);
        f.world.step();
        if (cancel) f.input.cancelTouch(finger);
        else f.input.endTouch(finger);
        f.world.step();
    };
    tap(0, {100, 100});
    EXPECT_EQ(clicks, 1);
    tap(0, {100, 100}, true);
    EXPECT_EQ(clicks, 1);
    b.setInteractable(false);
    tap(0, {100, 100});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(f.ui.isPointerOverWidget({100, 100}));  // still blocks what lies behind
    b.setInteractable(true);
    // A second finger taps while the first holds elsewhere: each pointer is its own.
    f.input.beginTouch(0, {300, 300});
    f.world.step();
    tap(1, {100, 100});
    EXPECT_EQ(clicks, 2);
    // press() runs the click handlers at once, with no pointer and no frame in between, so the
    // count can be read straight away.
    b.press();  // from code
    EXPECT_EQ(clicks, 3);
}

TEST(UiSystem, TogglesAndDropdownsFireOnlyForThePlayersChanges) {
    UiFixture f;
    Canvas& c = f.canvas("c");
    auto& tImg = f.widget("toggle", c.gameObject(), {100, 500}, {40, 40});
    auto& check = f.widget("check", tImg.gameObject(), {20, 20}, {30, 30});
    auto& toggle = tImg.gameObject().addComponent<Toggle>();
    toggle.graphic = Ref<Graphic>(&check);
    std::vector<bool> toggled;
    toggle.onValueChanged += [&](bool on) { toggled.push_back(on); };

    auto& dImg = f.widget("dropdown", c.gameObject(), {400, 500}, {200, 40});
    auto& caption = f.widget<Text>("caption", dImg.gameObject(), {100, 20}, {200, 40});
    auto& dd = dImg.gameObject().addComponent<Dropdown>();
    dd.captionText = Ref<Text>(&caption);
    dd.addOptions({"Dadar", "Kurla", "Thane"});
    std::vector<int> chosen;
    dd.onValueChanged += [&](int v) { chosen.push_back(v); };

    auto tap = [&](Vec2 p) {
        f.input.beginTouch(0, p);
        f.world.step();
        f.input.endTouch(0);
        f.world.step();
    };

    // The toggle starts switched on, so this is a real change: it must hide the check mark but
    // leave the toggled list empty. The tap that follows switches it on again and is the one entry
    // expected.
    toggle.setIsOn(false);  // from code: no event
    EXPECT_FALSE(check.enabled());
    tap({100, 500});
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(check.enabled());
    EXPECT_EQ(toggled, (std::vector<bool>{true}));

    dd.setValue(1);  // from code: no event, the caption follows
    EXPECT_EQ(caption.text, "Kurla");
    dd.setValue(9);
    // Values beyond the last option are held at the last index, so 9 becomes 2 with three options.
    EXPECT_EQ(dd.value(), 2);
    EXPECT_TRUE(chosen.empty());

    tap({400, 500});  // opens the list: rows of 40 pixels below the drop-down
    ASSERT_TRUE(dd.expanded());
    auto rows = dd.optionScreenRects();
    ASSERT_EQ(rows.size(), 3u);
    // The drop-down is centred at y = 500 and 40 tall, so its lower edge is at 480. Row 0 covers
    // 440 to 480 and row 1 covers 400 to 440, which is why a tap at y = 420 chooses option 1.
    EXPECT_EQ(rows[0], (Rect{300, 440, 200, 40}));
    EXPECT_TRUE(f.ui.isPointerOverWidget({10, 10}));  // an open list takes every press
    tap({400, 420});  // row 1, "Kurla"
    EXPECT_FALSE(dd.expanded());
    EXPECT_EQ(dd.value(), 1);
    EXPECT_EQ(caption.text, "Kurla");
    EXPECT_EQ(chosen, (std::vector<int>{1}));

    tap({400, 500});
    tap({400, 420});  // the same value again: no event
    tap({400, 500});
    tap({10, 10});  // outside: closes, nothing chosen, and the toggle behind is not reached
    EXPECT_FALSE(dd.expanded());
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_EQ(toggled.size(), 1u);
}

TEST(UiSystem, OpenDropdownListsStayOnTheScreenAndLongOnesScroll) {
    // The screen is 800 x 600; drop-downs are 40 pixels tall.
    struct Case {
        const char* what;
        float y;  // the drop-down's centre
        int options;
        Rect viewport;
        bool scrolls;
    };
    // First case: the lower edge is at 480 and three rows need 120, so the list covers 360 to 480.
    // Second: there are 80 pixels below and 200 are needed, so it opens upward from 120. Third:
    // 1200 pixels fit nowhere, and the 320 below beat the 240 above, giving 8 whole rows. Last:
    // nothing is free above, and 560 below give 14 rows.
    const Case cases[] = {
        {"fits below", 500, 3, {300, 360, 200, 120}, false},
        {"fits only above", 100, 5, {300, 120, 200, 200}, false},
        {"fits nowhere: the taller side, whole rows", 340, 30, {300, 0, 200, 320}, true},
        {"at the top edge", 580, 30, {300, 0, 200, 560}, true},
    };
    for (const Case& c : cases) {
        UiFixture f;
        Canvas& canvas = f.canvas("c");
        auto& img = f.widget("dropdown", canvas.gameObject(), {400, c.y}, {200, 40});
        auto& dd = img.gameObject().addComponent<Dropdown>();
        std::vector<std::string> names;
        for (int i = 0; i < c.options; ++i) names.push_back("Station " + std::to_string(i + 1));
        dd.addOptions(names);
        f.world.step();
        dd.show();
        EXPECT_EQ(dd.optionViewport(), c.viewport) << c.what;
        EXPECT_EQ(dd.maxScroll() > 0, c.scrolls) << c.what;
        auto rows = dd.optionScreenRects();
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.options));
        EXPECT_EQ(rows[0].y + rows[0].height, c.viewport.y + c.viewport.height) << c.what;  // first option on top
    }

    UiFixture f;
    Canvas& canvas = f.canvas("c");
    auto& img = f.widget("dropdown", canvas.gameObject(), {400, 340}, {200, 40});
    auto& dd = img.gameObject().addComponent<Dropdown>();
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) names.push_back("Station " + std::to_string(i + 1));
    dd.addOptions(names);
    std::vector<int> chosen;
    dd.onValueChanged += [&](int v) { chosen.push_back(v); };
    dd.setValue(20);
    f.world.step();
    dd.show();
    // Opened on the chosen option, in view.
    Rect view = dd.optionViewport();
    Rect twenty = dd.optionScreenRects()[20];
    EXPECT_EQ(twenty.y + twenty.height, view.y + view.height);  // at the top of the list
    // Row 20 starts 20 × 40 = 800 pixels down the list. The furthest useful scroll is 1200 - 320 =
    // 880, so row 20 can sit right at the top; for options after 22 that would leave a gap below
    // the last row.
    EXPECT_EQ(dd.scrollOffset(), 800);

    // A drag on the list scrolls it and chooses nothing.
    auto count = [&](UiDrawItem::Kind k) {
        return std::count_if(f.ui.drawList().begin(), f.ui.drawList().end(), [k](auto& i) { return i.kind == k; });
    };
    f.world.step();
    // The view is 320 tall and the offset of 800 is a whole number of rows, so exactly 8 rows
    // show. A drag to an offset between rows would bring part of a ninth into view.
    EXPECT_EQ(count(UiDrawItem::Kind::DropdownOption), 8);  // only the rows in view, and a scroll bar
    EXPECT_EQ(count(UiDrawItem::Kind::DropdownScrollBar), 1);
    float before = dd.scrollOffset();
    f.input.beginTouch(0, {400, 100});
    f.world.step();
    // The first pass repeats the starting point and moves nothing; the next four go down 20 each,
    // 80 in all. The scroll offset therefore drops from 800 to 720, bringing earlier options into
    // view.
    for (float y = 100; y >= 20; y -= 20) {
        f.input.moveTouch(0, {400, y});
        f.world.step();
    }
    f.input.endTouch(0);
    f.world.step();
    EXPECT_FLOAT_EQ(dd.scrollOffset(), before - 80);  // the finger went down 80 pixels: the rows followed
    EXPECT_TRUE(dd.expanded());
    EXPECT_TRUE(chosen.empty());

    // The wheel turned up shows earlier options; far past the start it stops there.
    f.input.moveMouse({400, 200});
    f.input.scrollWheel(+100);
    f.world.step();
    EXPECT_EQ(dd.scrollOffset(), 0);
    // A tap on a row chooses it; one beside the list's shown rows closes it.
    f.input.beginTouch(0, {400, 300});  // the top row in view: option 0
    f.world.step();
    f.input.endTouch(0);
    f.world.step();
    // With the offset back at 0, the top row covers y 280 to 320 and is option 0. The value was
    // 20, so this is a change and the event fires.
    EXPECT_EQ(chosen, (std::vector<int>{0}));
    EXPECT_FALSE(dd.expanded());
}

TEST(DebugOverlay, ButtonsClickWhenTheScriptTapsThem) {
    // The overlay measures from the top-left: a button at y 100..160 lies at screen y 440..500.
    auto script = parseInputScript("at frame 3 tap 60 470\nat frame 6 tap 60 470\nat frame 9 tap 300 300\n");
    UiFixture f(std::move(script));
    DebugOverlay& gui = installDebugOverlay(f.world);

    auto& panel = f.world.create("panel").addComponent<Panel>();
    f.world.runFrames(5);
    EXPECT_EQ(panel.clicks, (std::vector<int64_t>{4}));
    // The overlay holds one button and one label after five frames, so items are replaced each
    // frame and do not pile up.
    ASSERT_EQ(gui.items().size(), 2u);
    EXPECT_EQ(gui.items()[0].kind, DebugOverlay::Item::Kind::Button);
    EXPECT_EQ(gui.items()[1].text, "Status:");
    // Overlay buttons count as widgets here although they are on no canvas, so game code that asks
    // before using a press leaves them alone too.
    EXPECT_TRUE(f.ui.isPointerOverWidget({60, 470}));
    EXPECT_FALSE(f.ui.isPointerOverWidget({60, 300}));

    panel.enabledFlag = false;  // shown disabled: the second tap does nothing
    f.world.runFrames(5);
    EXPECT_EQ(panel.clicks, (std::vector<int64_t>{4}));
    EXPECT_FALSE(gui.items()[0].enabled);
}

TEST(UiSystem, WidgetsBlockThePhysicsRayCastFromTheScreen) {
    UiFixture f;
    Physics& physics = Physics::install(f.world);  // installed after the widgets
    auto& img = f.widget("lever", f.canvas("c").gameObject(), {100, 100}, {50, 50});
    f.world.step();
    EXPECT_TRUE(physics.screenPointBlocked({100, 100}));
    EXPECT_FALSE(physics.screenPointBlocked({300, 300}));
    img.gameObject().setActive(false);
    f.world.step();
    EXPECT_FALSE(physics.screenPointBlocked({100, 100}));

    // The whole path: a camera's ray through the screen centre hits the box
    // behind it, unless a widget covers that point.
    f.ui.setScreenSize(Camera::screenSize(f.world));
    auto& cam = f.world.create("cam").addComponent<Camera>();
    auto& box = f.world.create("box").addComponent<BoxCollider>();
    box.transform().setPosition({0, 0, 10});
    box.size = {10, 10, 1};  // wide enough for a ray beside the widget
    Vec2 centre = Camera::screenSize(f.world) * 0.5f;
    RaycastHit hit;
    f.world.step();
    ASSERT_TRUE(physics.raycastFromScreen(cam, centre, hit));
    EXPECT_EQ(hit.collider, &box);
    f.widget("button", f.canvas("hud").gameObject(), centre, {80, 80});
    f.world.step();
    EXPECT_FALSE(physics.raycastFromScreen(cam, centre, hit));
    // The button reaches 40 pixels from the centre, so 100 pixels to the right is clear of it
    // while the ray still meets the 10 unit wide box. Blocking depends on the point and does not
    // switch the ray cast off as a whole.
    EXPECT_TRUE(physics.raycastFromScreen(cam, centre + Vec2{100, 0}, hit));
}

TEST(UiSystem, AWidgetWithoutALayoutGetsADefaultOne) {
    UiFixture f;
    Canvas& c = f.canvas("c");
    auto& g = f.world.create("bare", &c.transform());
    auto& img = g.addComponent<UiImage>();
    auto& text = g.addComponent<Text>();
    f.ui.forceUpdateCanvases();
    ASSERT_NE(g.getComponent<RectTransform>(), nullptr);
    // The image and the text share one object, so they must share one layout; a second
    // RectTransform would leave them with two rectangles. Both are drawn in the order they were
    // added, which makes the text the topmost hit.
    EXPECT_EQ(g.getComponents<RectTransform>().size(), 1u);
    EXPECT_EQ(f.ui.drawList().size(), 2u);
    EXPECT_EQ(img.rectTransform().screenRect(), (Rect{350, 250, 100, 100}));  // 100 × 100 at the centre
    EXPECT_EQ(f.ui.hitTest({400, 300}), &text);
}

namespace {

// A button with a pointer-events listener in the middle of an 800 × 600 screen.
struct PressFixture : UiFixture {
    // These members initialise in declaration order and each uses the ones above it, so they must
    // not be reordered. The panel's lower-left corner is at (250, 150), which puts the face's
    // centre at (400, 300), the point the tests press.
    Canvas& c = canvas("c");
    UiImage& panel = widget("panel", c.gameObject(), {400, 300}, {300, 300});
    UiImage& face = widget("face", panel.gameObject(), {150, 150}, {100, 100});
    Button& button = face.gameObject().addComponent<Button>();
    PointerEvents& events = face.gameObject().addComponent<PointerEvents>();
    int clicks = 0, ups = 0;
    PressFixture() {
        button.targetGraphic = Ref<Graphic>(&face);
        // The handlers hold a pointer to this fixture, so it has to stay where it was built and
        // must not be copied or moved.
        button.onClick += [this] { ++clicks; };
        events.pointerUp += [this](const PointerEvent&) { ++ups; };
    }
    void tap(Vec2 p) {
        input.beginTouch(0, p);
        world.step();
        input.endTouch(0);
        world.step();
    }
};

}  // namespace

TEST(UiSystem, AReleaseReachesThePressedWidgetWhateverBecameOfItMeanwhile) {
    struct Case {
        const char* what;
        std::function<void(PressFixture&)> change, undo;
    };
    const Case cases[] = {
        {"hidden", [](PressFixture& f) { f.face.gameObject().setActive(false); },
         [](PressFixture& f) { f.face.gameObject().setActive(true); }},
        {"parent hidden", [](PressFixture& f) { f.panel.gameObject().setActive(false); },
         [](PressFixture& f) { f.panel.gameObject().setActive(true); }},
        {"components disabled",
         [](PressFixture& f) {
             f.button.setEnabled(false);
             f.events.setEnabled(false);
         },
         [](PressFixture& f) {
             f.button.setEnabled(true);
             f.events.setEnabled(true);
         }},
        {"not interactable", [](PressFixture& f) { f.button.setInteractable(false); },
         [](PressFixture& f) { f.button.setInteractable(true); }},
    };
    for (const Case& c : cases) {
        PressFixture f;
        f.input.beginTouch(0, {400, 300});
        f.world.step();
        ASSERT_TRUE(f.button.pressedNow()) << c.what;
        c.change(f);
        // The change gets a frame of its own before the finger lifts, so the release meets a
        // widget that has already been hidden or disabled for a whole frame.
        f.world.step();
        f.input.endTouch(0);
        f.world.step();
        EXPECT_EQ(f.ups, 1) << c.what;
        // Undone before the pressed state is read: a button that had merely been hidden while
        // still held would show up as pressed once it is back.
        c.undo(f);
        EXPECT_FALSE(f.button.pressedNow()) << c.what;
        EXPECT_EQ(f.clicks, 0) << c.what;
        f.tap({400, 300});  // and it works as before
        EXPECT_EQ(f.clicks, 1) << c.what;
        // One release from the interrupted press and one from the full tap. The click count above
        // is 1, since the interrupted press adds a release but no click.
        EXPECT_EQ(f.ups, 2) << c.what;
    }
}

TEST(UiSystem, WhatIsScaledToZeroIsNeitherDrawnNorTouched) {
    struct Case {
        const char* what;
        // The lambdas spell out their reference return type. Without it a lambda would return the
        // Transform by value, and the scale would not reach the object in the scene.
        std::function<Transform&(PressFixture&, GameObject& holder)> scaled;
    };
    const Case cases[] = {
        {"the canvas", [](PressFixture& f, GameObject&) -> Transform& { return f.c.transform(); }},
        {"a parent of the canvas", [](PressFixture&, GameObject& holder) -> Transform& { return holder.transform(); }},
        {"the panel", [](PressFixture& f, GameObject&) -> Transform& { return f.panel.transform(); }},
    };
    for (const Case& c : cases) {
        PressFixture f;
        auto& holder = f.world.create("InputController");
        f.c.transform().setParent(&holder.transform(), false);
        c.scaled(f, holder).setLocalScale({0, 0, 0});
        f.ui.forceUpdateCanvases();
        bool faceDrawn = false;
        for (auto& item : f.ui.drawList()) faceDrawn = faceDrawn || item.graphic.get() == &f.face;
        EXPECT_FALSE(faceDrawn) << c.what;
        EXPECT_FALSE(f.ui.isPointerOverWidget({400, 300})) << c.what;
        f.tap({400, 300});
        EXPECT_EQ(f.clicks, 0) << c.what;
        c.scaled(f, holder).setLocalScale({1, 1, 1});
        // No forced refresh comes first, so the step inside tap() has to lay the canvas out again
        // before it looks up what the press hits.
        f.tap({400, 300});
        EXPECT_EQ(f.clicks, 1) << c.what;
    }
}

TEST(UiSystem, TogglesAndDropdownsInADraggablePanelStillClick) {
    UiFixture f;
    Canvas& c = f.canvas("c");
    auto& panel = f.widget("drag panel", c.gameObject(), {400, 300}, {600, 400});
    auto& drag = panel.gameObject().addComponent<PointerEvents>();
    std::vector<std::string> heard;
    drag.pointerDown += [&](const PointerEvent&) { heard.push_back("down"); };
    drag.pointerUp += [&](const PointerEvent&) { heard.push_back("up"); };
    auto& tImg = f.widget("toggle", panel.gameObject(), {100, 300}, {40, 40});
    auto& toggle = tImg.gameObject().addComponent<Toggle>();
    auto& dImg = f.widget("dropdown", panel.gameObject(), {400, 300}, {200, 40});
    auto& dd = dImg.gameObject().addComponent<Dropdown>();
    dd.addOptions({"Low", "High"});
    auto tap = [&](Vec2 p) {
        f.input.beginTouch(0, p);
        f.world.step();
        f.input.endTouch(0);
        f.world.step();
    };
    tap({200, 400});  // the toggle: panel (100, 100) + (100, 300)
    // The toggle starts on, so a single click leaves it off.
    EXPECT_FALSE(toggle.isOn());
    tap({500, 400});
    EXPECT_TRUE(dd.expanded());
    // The panel lies behind both widgets and has the only pointer listener. It hears each press
    // and release even though the toggle or drop-down above it also acts on them.
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "up", "down", "up"}));  // the panel still hears both
}

TEST(UiSystem, LosingFocusCancelsHeldPressesAndNeverClicks) {
    // Each case feeds the events of one batch, then the focus loss, then later frames.
    struct Case {
        const char* what;
        bool mouse;             // the desktop's mouse (touches from the mouse), else a finger
        bool pressFirstFrame;   // press in a frame of its own before the focus loss
        bool releaseAndPress;   // a release and a new press in the focus loss's batch
    };
    const Case cases[] = {
        {"held finger", false, true, false},
        {"held mouse", true, true, false},
        {"finger pressed in the same batch", false, false, false},
        {"mouse pressed in the same batch", true, false, false},
        {"mouse released and pressed again in the same batch", true, true, true},
    };
    for (const Case& c : cases) {
        World world;
        InputOptions o;
        o.touchesFromMouse = c.mouse;
        installInput(world, o);
        UiSystem& ui = installUi(world);
        ui.setScreenSize({800, 600});
        DebugOverlay& overlay = installDebugOverlay(world);
        Input& in = world.require<Input>();
        auto& canvasObj = world.create("c");
        canvasObj.addComponent<Canvas>();
        auto& b = world.create("b", &canvasObj.transform());
        auto& r = b.addComponent<RectTransform>();
        r.sizeDelta = {200, 200};
        b.addComponent<UiImage>();
        auto& button = b.addComponent<Button>();
        int clicks = 0;
        button.onClick += [&] { ++clicks; };
        bool overlayClicked = false;
        auto press = [&] {
            if (c.mouse) {
                in.moveMouse({400, 300});
                in.pressMouseButton(0);
            } else {
                in.beginTouch(0, {400, 300});
            }
        };
        // Lays the button out before the first press; it sits at the screen's centre and covers
        // (300, 200) to (500, 400).
        world.step();
        if (c.pressFirstFrame) {
            press();
            world.step();
        }
        if (c.releaseAndPress) in.releaseMouseButton(0);
        if (!c.pressFirstFrame || c.releaseAndPress) press();
        // Everything queued since the last step forms one batch, and this puts the focus loss at
        // its end. Presses still held are cancelled and not released, which is the difference
        // between no click and a stray one.
        in.releaseAll();
        for (int i = 0; i < 4; ++i) {
            world.step();
            // The overlay button covers the same area as the widget, as y 200 to 400 reads the
            // same from the top and from the bottom of a 600 pixel screen. It is first submitted
            // after the first of these steps, so it cannot take the events handled in that step.
            overlayClicked = overlayClicked || overlay.button({300, 200, 200, 200}, "over the widget");
        }
        // In the last case the press from the earlier frame is properly released over the button,
        // which clicks once. The second press is the one the focus loss cancels, so the count is 1
        // and not 2.
        EXPECT_EQ(clicks, c.releaseAndPress ? 1 : 0) << c.what;  // a release before the loss is a tap
        EXPECT_FALSE(button.pressedNow()) << c.what;
        EXPECT_FALSE(in.pointerHeld()) << c.what;
        EXPECT_EQ(in.touchCount(), 0) << c.what;
        EXPECT_FALSE(overlayClicked) << c.what;
    }
}

TEST(UiSystem, ATapOnADebugButtonOverAWidgetClicksOnlyTheDebugButton) {
    auto script = parseInputScript("at frame 3 tap 60 470\n");  // inside the panel's overlay button
    UiFixture f(std::move(script));
    installDebugOverlay(f.world);
    auto& panel = f.world.create("panel").addComponent<Panel>();
    // Centred on the tap and covering x 10 to 110, y 420 to 520, so it surrounds the overlay
    // button, which covers y 440 to 500. Both would accept the tap if the overlay did not take it
    // first.
    auto& under = f.widget("under", f.canvas("c").gameObject(), {60, 470}, {100, 100});
    auto& button = under.gameObject().addComponent<Button>();
    int widgetClicks = 0;
    button.onClick += [&] { ++widgetClicks; };
    f.world.runFrames(6);
    EXPECT_EQ(panel.clicks, (std::vector<int64_t>{4}));
    EXPECT_EQ(widgetClicks, 0);
}

TEST(UiSystem, ButtonsShowPressedAndDisabledAndGroupsFadeAndLockPanels) {
    PressFixture f;
    f.face.color = {1, 0.5f, 0, 1};
    // Refreshes the canvases before each look-up, so colour and group changes made since the last
    // frame are in the item. The reference points into the draw list, so use it at once and do not
    // keep it across another refresh. A missing face throws, as there is no item to return.
    auto faceItem = [&]() -> const UiDrawItem& {
        f.ui.forceUpdateCanvases();
        for (auto& item : f.ui.drawList())
            if (item.graphic.get() == &f.face) return item;
        throw std::runtime_error("the face is not drawn");
    };
    auto shown = [&] { return UiSystem::drawColor(faceItem(), f.face.color); };
    EXPECT_EQ(shown(), (Color{1, 0.5f, 0, 1}));
    f.input.beginTouch(0, {400, 300});
    f.world.step();
    // The pressed tint multiplies red, green and blue by about 0.78, so the green of 0.5 becomes
    // 0.39. Alpha stays at 1.
    EXPECT_EQ(shown(), (Color{0.78f, 0.39f, 0, 1}));  // pressed
    f.input.endTouch(0);
    f.world.step();
    EXPECT_EQ(f.clicks, 1);
    f.button.setInteractable(false);
    EXPECT_EQ(shown(), (Color{0.78f, 0.39f, 0, 0.5f}));  // disabled
    f.button.setInteractable(true);

    auto& group = f.panel.gameObject().addComponent<CanvasGroup>();
    group.alpha = 0.5f;
    EXPECT_EQ(shown(), (Color{1, 0.5f, 0, 0.5f}));
    EXPECT_EQ(UiSystem::drawColor(faceItem(), f.face.color).a, 0.5f);
    group.interactable = false;  // the panel's button is locked and looks it
    EXPECT_FALSE(f.button.isInteractable());
    // Disabled halves the alpha and the group's 0.5 halves it again, giving 0.25. The button's own
    // setting is still interactable; the lock comes from the group on its parent.
    EXPECT_EQ(shown(), (Color{0.78f, 0.39f, 0, 0.25f}));
    f.tap({400, 300});
    EXPECT_EQ(f.clicks, 1);
    group.interactable = true;
    group.blocksRaycasts = false;  // the pointer passes through the whole panel
    f.ui.forceUpdateCanvases();
    EXPECT_FALSE(f.ui.isPointerOverWidget({400, 300}));
    f.tap({400, 300});
    EXPECT_EQ(f.clicks, 1);
    group.blocksRaycasts = true;
    f.tap({400, 300});
    EXPECT_EQ(f.clicks, 2);
}

TEST(UiSystem, CanvasesAreLaidOutOnlyWhenSomethingPlacementDependsOnChanged) {
    PressFixture f;
    auto& caption = f.widget<Text>("caption", f.face.gameObject(), {50, 50}, {100, 40});
    // Settles the layout first, so that building the scene is not counted against the first case.
    f.world.step();
    struct Case {
        const char* what;
        std::function<void(PressFixture&)> change;
        bool laysOut;
        bool runsGroups;  // a pose no group reads only places and draws again
    };
    // The cases share one fixture and add up, so their order matters. The face is moved, turned
    // and resized by the time it is hidden, and it stays hidden for the rest of the list until it
    // is switched on again after the loop.
    const Case cases[] = {
        {"nothing", [](PressFixture&) {}, false, false},
        {"a text", [&](PressFixture&) { caption.setText("88 km/h"); }, false, false},
        {"a colour", [](PressFixture& f) { f.face.color = Color::red(); }, false, false},
        {"a moved widget", [](PressFixture& f) { f.face.rectTransform().setAnchoredPosition({10, 10}); }, true, false},
        {"a moved Transform", [](PressFixture& f) { f.panel.transform().setLocalPosition({5, 5, 0}); }, true, false},
        {"a turned widget", [](PressFixture& f) { f.face.transform().setLocalRotation(Quat::euler(0, 0, 10)); }, true,
         false},
        {"a resized widget", [](PressFixture& f) { f.face.rectTransform().sizeDelta = {80, 80}; }, true, true},
        {"a hidden widget", [](PressFixture& f) { f.face.gameObject().setActive(false); }, true, true},
        {"a new widget", [](PressFixture& f) { f.widget("new", f.c.gameObject(), {50, 50}, {10, 10}); }, true, true},
        {"the screen", [](PressFixture& f) { f.ui.setScreenSize({1024, 768}); }, true, true},
        {"a group's alpha", [](PressFixture& f) { f.panel.gameObject().addComponent<CanvasGroup>(); }, true, true},
    };
    for (const Case& c : cases) {
        int64_t before = f.ui.layoutCount(), groupsBefore = f.ui.groupLayoutCount();
        c.change(f);
        f.world.step();
        EXPECT_EQ(f.ui.layoutCount() - before, c.laysOut ? 1 : 0) << c.what;  // at the frame's start, not again
        EXPECT_EQ(f.ui.groupLayoutCount() - groupsBefore, c.runsGroups ? 1 : 0) << c.what;
        // An extra frame outside both counts: the next case reads its starting values after it, so
        // work left over from this change is not charged to that one.
        f.world.step();
    }
    // What the layout reused is still right: the moved face is hit where it now is.
    f.face.gameObject().setActive(true);
    f.world.step();
    Rect r = f.face.rectTransform().screenRect();
    // The caption is a child of the face and drawn over it. The face is now 80 × 80, so the
    // caption's centre is 10 units off the face's centre each way, but at 100 × 40 it still covers
    // that point and is the topmost hit.
    EXPECT_EQ(f.ui.hitTest({r.x + r.width / 2, r.y + r.height / 2}), &caption);
}
