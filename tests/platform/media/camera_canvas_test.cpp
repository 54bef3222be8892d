// Canvases drawn through a camera: placement in the camera's space, touch
// areas that match what is drawn, stacking and the fall-back to an overlay.
#include <gtest/gtest.h>

#include "platform/core/loader.h"
#include "platform/media/camera.h"
#include "platform/media/physics.h"
#include "platform/system/device.h"
#include "widget_fixture.h"

namespace vk::test {
namespace {

// Checks that a canvas tied to a camera is placed, hit and stacked as that camera shows it.
// CameraCanvasWorld sets up one screen with physics, camera() and through() build the pair, and
// forceUpdateCanvases() runs before poses, hits or the draw list are read. Layout, camera
// projection and physics rays are then compared at the same pixels. The last test loads the pair
// from scene data into a plain World instead.
constexpr int kHudLayer = 8;

struct CameraCanvasWorld : WidgetWorld {
    Physics& physics = Physics::install(world);
    CameraCanvasWorld() {
        auto device = std::make_shared<HeadlessDevice>();
        device->setScreen(1280, 720, 160);
        world.setService<Device>(device);
        // Cameras take their screen size from the Device service and the UI is told its own, so
        // both must get 1280 x 720 for their pixels to agree.
        ui.setScreenSize({1280, 720});
        world.step();  // the widgets find the physics service and block its screen rays
    }
    Camera& camera(const std::string& name, Vec3 pos, bool ortho, float depth = 0) {
        auto& g = world.create(name);
        g.transform().setPosition(pos);
        auto& c = g.addComponent<Camera>();
        c.orthographic = ortho;
        c.orthographicSize = 3;
        c.depth = depth;
        return c;
    }
    // The reference resolution equals the screen, so canvas units are pixels when the camera fills
    // it. The plane distance is counted from the camera.
    Canvas& through(Camera& cam, const std::string& name, float plane = 100, int order = 0) {
        Canvas& c = canvas(name, order);
        c.renderMode = CanvasRenderMode::ScreenSpaceCamera;
        c.worldCamera = Ref<Camera>(&cam);
        c.planeDistance = plane;
        c.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
        c.referenceResolution = {1280, 720};
        return c;
    }
    static Vec2 screenOf(const Camera& cam, Vec3 p) {
        Vec3 s = cam.worldToScreenPoint(p);
        return {s.x, s.y};
    }
};

void expectNear(Vec2 a, Vec2 b, float eps = 0.05f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST(CameraCanvas, AHeadUpCanvasThroughItsOrthographicCameraHasTouchAreasWhereItsWidgetsAreDrawn) {
    CameraCanvasWorld w;
    // The camera stands 100 units to the side, so a canvas left at the world's origin would fail
    // the pose checks below.
    Camera& hud = w.camera("Camera_HUD", {100, 0, -10}, true, 1);
    hud.cullingMask = LayerMask::of(kHudLayer);
    hud.clearFlags = CameraClear::DepthOnly;
    Camera& main = w.camera("Main Camera", {0, 0, -10}, false);
    main.gameObject().setTag("MainCamera");
    Canvas& c = w.through(hud, "hud canvas", 5);
    // The accelerator lever: an image with its touch area, a box the size of its rectangle.
    UiImage& lever = w.widget("accelerator", c.gameObject(), {1100, 200}, {120, 300});
    lever.gameObject().setLayer(kHudLayer);
    auto& area = lever.gameObject().addComponent<BoxCollider>();
    // Given in canvas units, like the widget's own size. The canvas's transform has to scale box
    // and image alike, or the touch edges tested below would miss the drawn ones.
    area.size = {120, 300, 1};
    w.ui.forceUpdateCanvases();

    // The canvas lies on the camera's plane and fills its view.
    expectNear({c.transform().position().x, c.transform().position().y}, {100, 0});
    EXPECT_NEAR(c.transform().position().z, -5, 1e-4f);
    // The lever is centred on (1100, 200): left edge 1100 - 60 = 1040, bottom edge 200 - 150 = 50.
    Rect drawn = lever.rectTransform().screenRect();
    expectNear({drawn.x, drawn.y}, {1040, 50});
    expectNear({drawn.width, drawn.height}, {120, 300});
    // The widget's world pose is where the camera shows it.
    expectNear(CameraCanvasWorld::screenOf(hud, lever.transform().position()), {1100, 200});

    // The lever is drawn over x 1040 to 1160 and y 50 to 350. Two points lie 5 pixels inside
    // opposite corners, and the misses lie 5 pixels beyond the left and top edges.
    struct Row {
        Vec2 at;
        bool hit;
    } rows[] = {{{1100, 200}, true}, {{1045, 55}, true}, {{1155, 345}, true}, {{1035, 200}, false}, {{1100, 355}, false}};
    for (const Row& r : rows) {
        RaycastHit hit;
        EXPECT_EQ(w.physics.raycastFromScreen(hud, r.at, hit), r.hit) << r.at.x << "," << r.at.y;
        if (r.hit) {
            EXPECT_EQ(hit.collider, &area);
        }
    }
    // The lever's image blocks the main camera's rays, not its own camera's.
    EXPECT_TRUE(w.physics.screenPointBlocked({1100, 200}, &main));
    // Blocking its own camera would stop the very ray that has to reach the lever's collider.
    EXPECT_FALSE(w.physics.screenPointBlocked({1100, 200}, &hud));
    EXPECT_TRUE(w.physics.screenPointBlocked({1100, 200}));
    // An overlay widget over it blocks the head-up camera too.
    Canvas& top = w.canvas("overlay");
    // Spans x 1075 to 1125 and y 175 to 225, over the point that hit the lever above.
    w.widget("popup", top.gameObject(), {1100, 200}, {50, 50});
    w.ui.forceUpdateCanvases();
    RaycastHit hit;
    EXPECT_FALSE(w.physics.raycastFromScreen(hud, {1100, 200}, hit));
}

TEST(CameraCanvas, ACanvasCoversItsCamerasViewportAndScalesWithIt) {
    CameraCanvasWorld w;
    Camera& inset = w.camera("inset", {0, 0, 0}, false);
    inset.setRect({0.5f, 0.25f, 0.5f, 0.5f});  // 640 x 360 from (640, 180)
    Canvas& c = w.through(inset, "inset canvas", 10);
    w.ui.forceUpdateCanvases();
    // The viewport is 640 pixels wide against a reference of 1280, so the scale is 0.5 and the
    // canvas still measures 640 / 0.5 = 1280 units across.
    EXPECT_FLOAT_EQ(c.scaleFactor(), 0.5f);
    EXPECT_NEAR(c.size().x, 1280, 1e-3f);
    Rect px = c.pixelRect();
    EXPECT_EQ(px.x, 640);
    EXPECT_EQ(px.height, 360);
    auto& r = w.rect("corner", c.gameObject(), {0, 0}, {0, 0});
    expectNear(r.screenCorners()[0], {640, 180});

    // Screen points and the plane's world points map onto each other through the camera.
    for (Vec2 p : {Vec2{700, 200}, Vec2{960, 360}, Vec2{1270, 530}}) {
        Vec3 world = c.screenToWorld(p);
        Vec3 back = inset.worldToScreenPoint(world);
        expectNear({back.x, back.y}, p, 0.01f);
        // Depth is measured along the camera's view, so points away from the centre report the
        // plane distance of 10 too.
        EXPECT_NEAR(back.z, 10, 1e-3f);
    }
}

TEST(CameraCanvas, StackingFollowsCamerasThenSortingOrderThenDistanceAndOverlaysGoOnTop) {
    CameraCanvasWorld w;
    Camera& menu = w.camera("menu cam", {0, 0, -10}, false, 0);
    Camera& preview = w.camera("preview cam", {0, 50, -10}, false, 2);
    // The sorting orders work against the stronger rules. The overlay has -5 and still comes
    // first; later has -9, but its camera's depth 2 beats 0; ordered is farthest at 80, yet order
    // 1 beats 0. Front and back tie on order, so distance 2 wins over 50.
    Canvas& overlay = w.canvas("overlay", -5);
    Canvas& back = w.through(menu, "back", 50);
    Canvas& front = w.through(menu, "front", 2);
    Canvas& ordered = w.through(menu, "ordered", 80, 1);
    Canvas& later = w.through(preview, "later cam", 100, -9);
    std::vector<Canvas*> all{&overlay, &back, &front, &ordered, &later};
    // The panels overlap at the screen's centre, so one point hits all five and the list shows the
    // whole order.
    for (Canvas* c : all) w.widget(c->gameObject().name() + " panel", c->gameObject(), {640, 360}, {100, 100});
    w.ui.forceUpdateCanvases();
    std::vector<std::string> topFirst;
    for (const Graphic* g : w.ui.hitTestAll({640, 360})) topFirst.push_back(g->gameObject().name());
    EXPECT_EQ(topFirst, (std::vector<std::string>{"overlay panel", "later cam panel", "ordered panel", "front panel",
                                                  "back panel"}));
    // Draw items know the camera that draws them.
    for (const UiDrawItem& item : w.ui.drawList()) {
        const Canvas* c = item.canvas;
        EXPECT_EQ(item.camera.get(), c == &overlay ? nullptr : c == &later ? &preview : &menu);
    }
}

TEST(CameraCanvas, WithoutAUsableCameraTheCanvasIsAnOverlay) {
    CameraCanvasWorld w;
    Camera& cam = w.camera("cam", {0, 0, -10}, true);
    // A quarter of the screen, so the width tells the cases apart: 640 through the camera, 1280 as
    // an overlay.
    cam.setRect({0, 0, 0.5f, 0.5f});
    Canvas& c = w.through(cam, "c");
    w.ui.forceUpdateCanvases();
    EXPECT_EQ(c.renderCamera(), &cam);
    EXPECT_EQ(c.pixelRect().width, 640);
    cam.setEnabled(false);
    // No layout pass runs after the change, so the canvas has to judge its camera at the moment of
    // the call.
    EXPECT_EQ(c.renderCamera(), nullptr);
    EXPECT_EQ(c.pixelRect().width, 1280);
    // Enabled again first, so that the inactive object alone makes the camera unusable.
    cam.setEnabled(true);
    cam.gameObject().setActive(false);
    EXPECT_EQ(c.renderCamera(), nullptr);
    cam.gameObject().setActive(true);
    w.world.destroyImmediate(cam.gameObject());
    // The canvas's reference must read as empty once the camera is destroyed.
    EXPECT_EQ(c.renderCamera(), nullptr);
    w.ui.forceUpdateCanvases();
    for (const UiDrawItem& item : w.ui.drawList()) EXPECT_FALSE(item.camera);
}

TEST(CameraCanvas, DataNamesTheModeTheCameraAndThePlane) {
    World world;
    auto roots = Loader::readScene(world, R"({"format":"velkira-scene","version":1,"objects":[
        {"id":"cam","name":"Camera_HUD","components":[{"type":"Camera","fields":{"orthographic":true,
          "cullingMask":["UI"]}}]},
        {"name":"HUD","components":[{"type":"Canvas","fields":{"renderMode":"ScreenSpaceCamera",
          "worldCamera":{"ref":"cam"},"planeDistance":4}}]}]})",
                                   "hud.json");
    for (auto& r : roots) world.adopt(std::move(r));
    auto* c = world.find("HUD")->getComponent<Canvas>();
    EXPECT_EQ(c->renderMode, CanvasRenderMode::ScreenSpaceCamera);
    // The data refers to the camera by its id, cam, while find() goes by the object's name; both
    // must lead to the same component.
    EXPECT_EQ(c->worldCamera.get(), world.find("Camera_HUD")->getComponent<Camera>());
    EXPECT_EQ(c->planeDistance, 4);
    EXPECT_EQ(c->worldCamera->cullingMask, LayerMask::of(kUiLayer));
}

}  // namespace
}  // namespace vk::test
