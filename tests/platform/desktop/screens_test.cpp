// Screens of the engine's widget facilities drawn in a real window (the
// program's Xvfb): canvases through cameras beside and around 3D objects.
// Each capture is checked region by region and written as a PNG to
// $VELKIRA_SCREENSHOT_DIR (else the temporary folder) for a person to look at.
#include <gtest/gtest.h>

#if defined(VELKIRA_HAVE_DESKTOP)

#include <cstdlib>
#include <filesystem>

#include "platform/core/world.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/png.h"
#include "platform/media/camera.h"
#include "platform/media/environment.h"
#include "platform/media/input_script.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "platform/media/ui_layout.h"
#include "platform/media/ui_scroll.h"

namespace vk {
namespace {

// The program's Xvfb environment sets DISPLAY before any test runs.
#define NEED_WINDOW()                                                        \
    do {                                                                     \
        if (!std::getenv("DISPLAY")) {                                       \
            if (std::getenv("CI")) FAIL() << "no X display for the window"; \
            GTEST_SKIP() << "no X display";                                  \
        }                                                                    \
    } while (0)

constexpr Color kPanel{0.063f, 0.094f, 0.125f, 1};  // #101820
constexpr Color kAmber{0.949f, 0.663f, 0.0f, 1};    // #F2A900
constexpr Color kBlue{0.227f, 0.486f, 0.647f, 1};   // #3A7CA5
constexpr Color kRed{0.85f, 0.15f, 0.12f, 1};
constexpr Color kSky{0.55f, 0.70f, 0.85f, 1};
// The layer on which the head-up test splits its two cameras: one mask leaves it out, the other
// holds nothing else.
constexpr int kHudLayer = 8;

// Alpha is not compared, so a translucent widget has to be judged by the colour it leaves on the
// screen.
bool near(const Color& a, const Color& b, float tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
std::string describe(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// A variable that is set but empty falls back to the temporary folder, just like a missing one.
// The folder itself is not created here.
std::filesystem::path shotFile(const std::string& name) {
    const char* dir = std::getenv("VELKIRA_SCREENSHOT_DIR");
    std::filesystem::path folder = dir && *dir ? dir : std::filesystem::temp_directory_path();
    return folder / name;
}

// The common ground of the tests below: a world with a window, input, widgets, rendering and
// light, plus helpers that build objects in it. The desktop is declared after the world and is
// therefore destroyed before it. A test adds its own cameras, because none is created here.
struct Window {
    World world;
    DesktopFrontend desktop{DesktopOptions{}};
    Window() {
        desktop.install(world);
        installInput(world, desktop.inputOptions());
        installUi(world);
        RenderSystem::install(world, desktop.renderBackend());
        // This light reaches the boxes, whose shade depends on how their faces are turned. The
        // tests hold them to loose bounds such as a red above 0.5, while flat widget colours are
        // compared within a few hundredths.
        auto env = std::make_shared<RenderEnvironment>();
        env->ambientLight = {0.45f, 0.45f, 0.45f, 1};
        world.setService<RenderEnvironment>(env);
        auto& sun = world.create("Sun").addComponent<Light>();
        sun.type = LightType::Directional;
        sun.intensity = 0.7f;
        sun.transform().setEulerAngles({40, 30, 0});
    }
    // The assertion leaves only this function when a frame cannot begin; the calling test carries
    // on with whatever was drawn before.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(desktop.beginFrame(world));
            world.step(1.0f / 60.0f);
            desktop.endFrame(world);
        }
    }
    // Reads back what has been drawn so far, so a change to the scene needs frames() before it
    // shows up here. The image is saved before any check runs, which leaves a picture to look at
    // even when the checks fail.
    std::shared_ptr<Image> capture(const std::string& name) {
        auto shot = world.require<RenderSystem>().captureScreen();
        savePng(*shot, shotFile(name));
        return shot;
    }
    // The position is set before lookAt because the direction is worked out from where the camera
    // stands. A camera with a greater depth draws later, as the head-up camera at 1 does over the
    // main one at 0.
    Camera& camera(const std::string& name, Vec3 pos, Vec3 lookAt, float depth) {
        auto& g = world.create(name);
        g.transform().setPosition(pos);
        g.transform().lookAt(lookAt);
        auto& c = g.addComponent<Camera>();
        c.depth = depth;
        return c;
    }
    // The material is a component of the box itself, so each box has a colour of its own.
    GameObject& box(const std::string& name, Vec3 pos, Vec3 size, Color c) {
        auto& g = world.create(name);
        g.transform().setPosition(pos);
        auto& mf = g.addComponent<MeshFilter>();
        mf.shape = MeshShape::Box;
        mf.size = size;
        auto& m = g.addComponent<Material>();
        m.color = c;
        g.addComponent<MeshRenderer>().setSharedMaterial(&m);
        return g;
    }
    // Without a camera the canvas keeps its default mode and plane is ignored. The reference
    // resolution of 1280 x 720 lets the tests use the same numbers for widget positions and for
    // pixels in the capture, with y counted upwards from the bottom.
    Canvas& canvas(const std::string& name, Camera* through, float plane, int order = 0) {
        auto& c = world.create(name).addComponent<Canvas>();
        c.sortingOrder = order;
        c.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
        c.referenceResolution = {1280, 720};
        if (through) {
            c.renderMode = CanvasRenderMode::ScreenSpaceCamera;
            c.worldCamera = Ref<Camera>(through);
            c.planeDistance = plane;
        }
        return c;
    }
    // Both anchors sit in the parent's lower left corner and the pivot is left alone, so the
    // position is the widget's centre measured from that corner. A panel at {300, 360} of size
    // {400, 480} covers x 100 to 500 and y 120 to 600.
    UiImage& panel(const std::string& name, GameObject& parent, Vec2 centre, Vec2 size, Color color) {
        auto& g = world.create(name, &parent.transform());
        auto& r = g.addComponent<RectTransform>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.sizeDelta = size;
        r.setAnchoredPosition(centre);
        auto& img = g.addComponent<UiImage>();
        img.color = color;
        return img;
    }
    // Places text the way panel() places images. Callers that need another colour, style or
    // alignment change it on the returned component.
    Text& label(const std::string& name, GameObject& parent, Vec2 centre, Vec2 size, const std::string& text, int px) {
        auto& g = world.create(name, &parent.transform());
        auto& r = g.addComponent<RectTransform>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.sizeDelta = size;
        r.setAnchoredPosition(centre);
        auto& t = g.addComponent<Text>();
        t.text = text;
        t.fontSize = px;
        t.fontStyle = FontStyle::Bold;
        t.color = {0.96f, 0.96f, 0.94f, 1};
        t.alignment = TextAnchor::MiddleCenter;
        return t;
    }
};

// Two cameras share the window. The main one draws the 3D scene without the head-up layer, then
// the head-up camera draws its canvas over that picture. The checks look for each part in its
// place and for no leak of the head-up layer into the 3D view.
TEST(DesktopScreens, AHeadUpCanvasThroughItsOwnCameraBesideThe3DView) {
    NEED_WINDOW();
    Window w;
    Camera& main = w.camera("Main Camera", {0, 3, -9}, {0, 1, 2}, 0);
    main.gameObject().setTag("MainCamera");
    main.clearFlags = CameraClear::SolidColor;
    main.backgroundColor = kSky;
    main.cullingMask = ~LayerMask::of(kHudLayer);
    w.box("train", {0, 1, 2}, {2, 2, 6}, kRed);
    // A box on the head-up layer right in front of the main camera: only the head-up camera may draw it.
    w.box("hud only", {0, 3, -7}, {0.5f, 0.5f, 0.5f}, {0, 1, 0, 1}).setLayer(kHudLayer);

    // This camera stands 500 units to the side of the train, and its mask admits the head-up layer
    // alone.
    Camera& hud = w.camera("Camera_HUD", {500, 0, -10}, {500, 0, 0}, 1);
    hud.orthographic = true;
    hud.orthographicSize = 3;
    // Clearing only the depth keeps the main camera's picture under the canvas. Clearing the
    // colour too would wipe out the sky and the train that are checked below.
    hud.clearFlags = CameraClear::DepthOnly;
    hud.cullingMask = LayerMask::of(kHudLayer);
    Canvas& c = w.canvas("HUD", &hud, 5);
    c.gameObject().setLayer(kHudLayer);
    w.panel("lever panel", c.gameObject(), {1160, 220}, {160, 360}, {kPanel.r, kPanel.g, kPanel.b, 0.75f});
    // The bar covers x 1132 to 1188 inside a panel that covers 1080 to 1240, so x 1100 shows the
    // panel alone.
    w.panel("accelerator", c.gameObject(), {1160, 220}, {56, 280}, kAmber);
    w.label("speed", c.gameObject(), {1160, 470}, {200, 60}, "72", 48);
    w.frames(30);
    auto shot = w.capture("velkira-hud-canvas.png");

    EXPECT_TRUE(near(shot->pixel(1160, 220), kAmber, 0.03f)) << describe(shot->pixel(1160, 220));
    // The translucent panel darkens the sky behind it.
    Color beside = shot->pixel(1100, 80);
    // A panel with alpha 0.75 over the sky leaves a blue of 0.75 * 0.125 + 0.25 * 0.85 = 0.31,
    // under the limit of 0.425.
    EXPECT_LT(beside.b, kSky.b * 0.5f) << describe(beside);
    EXPECT_TRUE(near(shot->pixel(1250, 700), kSky, 0.02f));
    // The 3D view under the head-up canvas, and nothing of the head-up layer in it.
    Vec3 train = main.worldToScreenPoint({0, 1, 2});
    // The main camera looks straight at this point, so it falls in the middle of the screen, well
    // to the left of the head-up widgets.
    Color t = shot->pixel(static_cast<int>(train.x), static_cast<int>(train.y));
    EXPECT_GT(t.r, 0.5f) << describe(t);
    EXPECT_LT(t.g, 0.2f) << describe(t);
    Vec3 hidden = main.worldToScreenPoint({0, 3, -7});
    Color h = shot->pixel(static_cast<int>(hidden.x), static_cast<int>(hidden.y));
    // The line from the camera to the box runs level at height 3 and passes over the train, whose
    // top is at 2. What remains there is the sky, with a green of 0.70.
    EXPECT_LT(h.g, 0.8f) << "the head-up box is not in the main view " << describe(h);
    // The read-out's white glyphs above the panel.
    int white = 0;
    // The label is 60 high around y 470, which gives rows 440 to 499. The panel below ends at y
    // 400, so it has no part in the count.
    for (int y = 440; y < 500; ++y)
        for (int x = 1110; x < 1210; ++x) {
            Color p = shot->pixel(x, y);
            white += p.r > 0.9f && p.g > 0.9f && p.b > 0.9f;
        }
    EXPECT_GT(white, 150);
}

// Depth decides between the card and the model, since both are drawn through the same camera: the
// canvas plane lies first behind the model and then in front of it. The overlay canvas with the
// button has no camera and stays on top.
TEST(DesktopScreens, A3DObjectBetweenTwoWidgets) {
    NEED_WINDOW();
    Window w;
    Camera& menu = w.camera("QRCamera", {0, 0, -10}, {0, 0, 0}, 0);
    menu.clearFlags = CameraClear::SolidColor;
    menu.backgroundColor = kPanel;
    // Behind the model: a card on a canvas 20 units in front of the camera.
    Canvas& back = w.canvas("carousel", &menu, 20);
    w.panel("card", back.gameObject(), {640, 360}, {700, 460}, kBlue);
    w.label("card title", back.gameObject(), {640, 560}, {600, 60}, "MUMBAI EMU", 40);
    // The engine preview: a model 10 units away, in front of the card.
    auto& model = w.box("preview", {0, 0, 0}, {4, 2, 2}, kRed);
    model.transform().setEulerAngles({15, 30, 0});
    // Above it: a button on an overlay canvas.
    Canvas& front = w.canvas("buttons", nullptr, 0, 1);
    w.panel("select", front.gameObject(), {640, 300}, {260, 72}, kAmber);
    // The label's default near-white is replaced by the dark panel colour, to stand out on amber.
    w.label("select text", front.gameObject(), {640, 300}, {260, 72}, "SELECT", 32).color = kPanel;
    w.frames(30);
    auto shot = w.capture("velkira-model-between-widgets.png");

    // A point 0.6 above the model's centre projects to above the middle of the screen at y 360,
    // while the button ends at y 336. The sample therefore shows the model or the card and not the
    // button.
    Vec3 centre = menu.worldToScreenPoint({0, 0.6f, 0});
    Color m = shot->pixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_GT(m.r, 0.45f) << "the model stands in front of the card " << describe(m);
    EXPECT_LT(m.b, 0.25f) << describe(m);
    // The card covers x 290 to 990 and y 130 to 590. This point lies inside it but to the side of
    // the model.
    EXPECT_TRUE(near(shot->pixel(400, 450), kBlue, 0.03f)) << "the card around it " << describe(shot->pixel(400, 450));
    // The button covers x 510 to 770 and y 264 to 336, and the sample near its top right misses
    // the letters.
    EXPECT_TRUE(near(shot->pixel(700, 320), kAmber, 0.03f)) << "the button over the model " << describe(shot->pixel(700, 320));
    EXPECT_TRUE(near(shot->pixel(100, 100), kPanel, 0.02f)) << "the camera's background outside the card";
    // With the card nearer than the model, the card hides it.
    back.planeDistance = 5;
    // At distance 5 from a camera at z -10 the card stands at z -5, before the model at 0. The
    // canvas still fills the camera's view, so the card covers the same pixels as before.
    w.frames(2);
    auto hidden = w.capture("velkira-card-before-model.png");
    EXPECT_TRUE(near(hidden->pixel(static_cast<int>(centre.x), static_cast<int>(centre.y)), kBlue, 0.03f));
}

// The list depends on a chain: each row states a preferred height, the layout group stacks the
// rows, the fitter gives the content their total height, and the scroll rect derives the offset
// and the handle's size from it. The grid beside it is a separate check of cell placement.
TEST(DesktopScreens, AClippedScrolledListWithAScrollBarAndAGridOfCards) {
    NEED_WINDOW();
    Window w;
    Camera& cam = w.camera("cam", {0, 0, -10}, {0, 0, 0}, 0);
    cam.clearFlags = CameraClear::SolidColor;
    cam.backgroundColor = kPanel;
    Canvas& c = w.canvas("menu", nullptr, 0);
    constexpr Color kRow{0.16f, 0.22f, 0.28f, 1};
    constexpr Color kTrack{0.30f, 0.33f, 0.36f, 1};

    // The list: a 400 x 480 view, rows of 64 with 8 between, a bar beside it.
    UiImage& view = w.panel("list", c.gameObject(), {300, 360}, {400, 480}, {0.10f, 0.14f, 0.18f, 1});
    // The mask cuts the rows off at the view's edges; without it a content far taller than the
    // view would run over the background above and below.
    view.gameObject().addComponent<RectMask2D>();
    auto& scroll = view.gameObject().addComponent<ScrollRect>();
    scroll.horizontal = false;
    auto& contentObj = w.world.create("content", &view.transform());
    auto& content = contentObj.addComponent<RectTransform>();
    // The content hangs from the view's top edge over its full width. With the pivot at the top it
    // grows downwards when the fitter sets its height.
    content.anchorMin = {0, 1};
    content.anchorMax = {1, 1};
    content.pivot = {0.5f, 1};
    content.sizeDelta = {0, 0};
    auto& list = contentObj.addComponent<VerticalLayoutGroup>();
    list.padding = {12, 12, 12, 12};
    list.spacing = 8;
    // The group sets the rows' width and height, which is why they are created with a size of
    // zero. Without forced expansion they keep the 64 they ask for.
    list.childControlWidth = list.childControlHeight = true;
    list.childForceExpandHeight = false;
    contentObj.addComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < 30; ++i) {
        UiImage& row = w.panel("row", contentObj, {0, 0}, {0, 0}, kRow);
        row.gameObject().addComponent<LayoutElement>().preferredHeight = 64;
        row.gameObject().addComponent<Button>();
        Text& t = w.label("name", row.gameObject(), {0, 0}, {0, 0}, "Station " + std::to_string(i + 1) + "\t" +
                                                                   std::to_string(2 * i + 3) + " km", 24);
        auto& tr = t.rectTransform();
        tr.anchorMin = {0, 0};
        tr.anchorMax = {1, 1};
        // Margins of 16 on each side. They keep the text clear of x 120, where the pixel check
        // below reads the row's plain colour.
        tr.sizeDelta = {-32, 0};
        t.alignment = TextAnchor::MiddleLeft;
        t.fontStyle = FontStyle::Normal;
    }
    scroll.content = Ref<RectTransform>(&content);
    UiImage& track = w.panel("bar", c.gameObject(), {524, 360}, {16, 480}, kTrack);
    auto& bar = track.gameObject().addComponent<Scrollbar>();
    UiImage& handle = w.panel("handle", track.gameObject(), {0, 0}, {0, 0}, kAmber);
    bar.handleRect = Ref<RectTransform>(&handle.rectTransform());
    scroll.verticalScrollbar = Ref<Scrollbar>(&bar);
    // The content and the bar were assigned after the component had been added. Switching it off
    // and on enables it again with both in place.
    scroll.setEnabled(false);
    scroll.setEnabled(true);

    // The category grid: two columns of cards.
    UiImage& gridPanel = w.panel("categories", c.gameObject(), {950, 360}, {560, 480}, {0.10f, 0.14f, 0.18f, 1});
    auto& grid = gridPanel.gameObject().addComponent<GridLayoutGroup>();
    // Two columns take 2 * 256 + 16 = 528, exactly the panel's 560 less 16 on either side. They
    // cover x 686 to 942 and 958 to 1214.
    grid.cellSize = {256, 200};
    grid.spacing = {16, 16};
    grid.padding = {16, 16, 24, 24};
    grid.constraint = GridConstraint::FixedColumnCount;
    grid.constraintCount = 2;
    grid.childAlignment = TextAnchor::UpperCenter;
    const char* names[] = {"ENGINES", "COACHES", "CHAPTERS", "ROUTES"};
    for (const char* n : names) {
        UiImage& card = w.panel(n, gridPanel.gameObject(), {0, 0}, {0, 0}, kBlue);
        Text& t = w.label("title", card.gameObject(), {128, 40}, {240, 50}, n, 28);
        (void)t;
    }
    w.frames(5);
    // The position is a share of the distance the content can travel, so the layout has to be
    // worked out first, in the five frames before. Here that distance is 2176 - 480 = 1696, and
    // one half means 848.
    scroll.setVerticalNormalizedPosition(0.5f);
    w.frames(5);
    auto shot = w.capture("velkira-list-and-grid.png");

    // Clipping: above and below the view only the background shows, inside rows and gaps.
    EXPECT_TRUE(near(shot->pixel(300, 610), kPanel, 0.02f)) << describe(shot->pixel(300, 610));
    EXPECT_TRUE(near(shot->pixel(300, 110), kPanel, 0.02f)) << describe(shot->pixel(300, 110));
    int rowPixels = 0;
    // The column at x 120 lies just inside the rows, which start at 112. Rows take 64 of every 72
    // units, about 427 of the view's 480, so the limit of 300 leaves some room.
    for (int y = 121; y < 600; ++y) rowPixels += near(shot->pixel(120, y), kRow, 0.02f);
    EXPECT_GT(rowPixels, 300) << "rows fill most of the view";
    // The handle: 480 / 2180 of the bar, in its middle.
    Rect bh = handle.rectTransform().screenRect();
    // The content is 24 + 1920 + 232 = 2176 high, which makes the handle 480 * 480 / 2176 = 105.9.
    EXPECT_NEAR(bh.height, 480.0f * 480.0f / (24 + 30 * 64 + 29 * 8), 1.0f);
    EXPECT_NEAR(bh.y + bh.height * 0.5f, 360, 1.5f);
    EXPECT_TRUE(near(shot->pixel(524, 360), kAmber, 0.03f)) << describe(shot->pixel(524, 360));
    // Near the bar's top end at 600, far above the handle, which ends at about y 413.
    EXPECT_TRUE(near(shot->pixel(524, 590), kTrack, 0.03f)) << describe(shot->pixel(524, 590));
    // Cards in two columns with a gap between them.
    EXPECT_TRUE(near(shot->pixel(800, 500), kBlue, 0.03f)) << describe(shot->pixel(800, 500));
    // A card of the second column and the lower row, so the constraint of two columns has to have
    // wrapped the four cards.
    EXPECT_TRUE(near(shot->pixel(1100, 280), kBlue, 0.03f)) << describe(shot->pixel(1100, 280));
    EXPECT_FALSE(near(shot->pixel(950, 500), kBlue, 0.03f)) << "the gap between the columns";
}

// Forty options are too many to show at once. The list has to stay within the window, open at the
// current choice and show by its thumb that there is more.
TEST(DesktopScreens, ALongDropdownListOpensWithinTheScreenAndScrolls) {
    NEED_WINDOW();
    Window w;
    Camera& cam = w.camera("cam", {0, 0, -10}, {0, 0, 0}, 0);
    cam.clearFlags = CameraClear::SolidColor;
    cam.backgroundColor = kPanel;
    Canvas& c = w.canvas("menu", nullptr, 0);
    // The box covers x 460 to 820. The samples below at x 480 and 815 are taken near the two edges
    // of the list that opens from it.
    UiImage& box = w.panel("station", c.gameObject(), {640, 420}, {360, 48}, {0.97f, 0.97f, 0.97f, 1});
    Text& caption = w.label("caption", box.gameObject(), {180, 24}, {330, 48}, "", 24);
    caption.color = {0.12f, 0.12f, 0.12f, 1};
    auto& dd = box.gameObject().addComponent<Dropdown>();
    dd.captionText = Ref<Text>(&caption);
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("Station " + std::to_string(i + 1));
    dd.addOptions(names);
    // Values count from zero, so 25 selects "Station 26". A choice far down the list shows whether
    // it opens there or at its beginning.
    dd.setValue(25);
    w.frames(2);
    dd.show();
    w.frames(3);
    auto shot = w.capture("velkira-long-dropdown.png");

    Rect view = dd.optionViewport();
    // The two bounds are the window's bottom and top at a height of 720.
    EXPECT_GE(view.y, 0);
    EXPECT_LE(view.y + view.height, 720);
    // More than six times the height of the closed box, so a list squeezed into a narrow strip
    // does not pass.
    EXPECT_GT(view.height, 48 * 6);
    // The chosen option leads the list, highlighted; the rows go on below it to the list's end.
    const Color chosen{0.80f, 0.87f, 0.97f, 1}, row{0.97f, 0.97f, 0.97f, 1}, thumb{0.35f, 0.38f, 0.42f, 1};
    int top = static_cast<int>(view.y + view.height);
    // Ten below the view's top edge is inside the first visible row. The highlight has a red of
    // 0.80 against 0.97 for a plain row, far more than the tolerance of 0.03.
    EXPECT_TRUE(near(shot->pixel(480, top - 10), chosen, 0.03f)) << describe(shot->pixel(480, top - 10));
    EXPECT_TRUE(near(shot->pixel(480, static_cast<int>(view.y) + 10), row, 0.03f));
    EXPECT_TRUE(near(shot->pixel(640, static_cast<int>(view.y) - 4), kPanel, 0.02f)) << "nothing below the list";
    // A thumb at the right edge shows where in the forty the list stands.
    int thumbs = 0;
    // Counts the thumb's height along one column of pixels, 5 inside the box's right edge.
    for (int y = static_cast<int>(view.y); y < top; ++y) thumbs += near(shot->pixel(815, y), thumb, 0.08f);
    EXPECT_GT(thumbs, 20);
    // A thumb longer than half the view would suggest that half of the options or more are
    // visible.
    EXPECT_LT(thumbs, static_cast<int>(view.height) / 2);
}

}  // namespace
}  // namespace vk

#endif
