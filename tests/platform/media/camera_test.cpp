#include <gtest/gtest.h>

#include <cmath>

#include "platform/media/camera.h"
#include "platform/system/device.h"
#include "platform/media/render.h"
#include "platform/core/world.h"

namespace vk {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct CameraFixture : ::testing::Test {
    World world;
    std::shared_ptr<HeadlessDevice> device = std::make_shared<HeadlessDevice>();
    void SetUp() override {
        device->setScreen(1920, 1080, 160);
        world.setService<Device>(device);
    }
    Camera& camera(const std::string& name, const std::string& tag = "Untagged") {
        auto& g = world.create(name);
        g.setTag(tag);
        return g.addComponent<Camera>();
    }
};

TEST(MainCamera, IsTheFirstEnabledOneTagged) {
    // Without a render service, with one installed first, and with one
    // installed after the cameras exist.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        World world;
        if (mode == 1) RenderSystem::install(world);
        auto camera = [&](const char* name, const char* tag) -> Camera& {
            auto& g = world.create(name);
            g.setTag(tag);
            return g.addComponent<Camera>();
        };
        EXPECT_EQ(Camera::main(world), nullptr);
        Camera& hud = camera("Camera_HUD", "Untagged");
        Camera& a = camera("Main Camera(Clone)", "MainCamera");
        Camera& b = camera("QRCamera", "MainCamera");
        if (mode == 2) RenderSystem::install(world);
        EXPECT_EQ(Camera::main(world), &a);
        a.setEnabled(false);
        EXPECT_EQ(Camera::main(world), &b);
        b.gameObject().setActive(false);
        EXPECT_EQ(Camera::main(world), nullptr);
        a.setEnabled(true);
        EXPECT_EQ(Camera::main(world), &a);
        b.gameObject().setActive(true);
        EXPECT_EQ(Camera::main(world), &a) << "hierarchy order, not enable order";
        world.destroyImmediate(a.gameObject());
        EXPECT_EQ(Camera::main(world), &b);

        hud.depth = 5;
        b.depth = -1;
        auto all = Camera::allCameras(world);
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0], &b);
        EXPECT_EQ(all[1], &hud);
    }
}

// Asks for the main camera from its own enable hook, before the render
// service has heard of the camera enabled next to it.
class AsksForMainCamera : public Component {
    VK_COMPONENT(AsksForMainCamera)
public:
    Camera* seen = nullptr;
    void onEnable() override { seen = Camera::main(world()); }
};

// The main camera is looked up once per change of the scene's objects, so
// every kind of change must reach the answer.
TEST(MainCamera, CachedAnswerFollowsEveryChange) {
    for (bool service : {false, true}) {
        SCOPED_TRACE(service);
        World world;
        if (service) RenderSystem::install(world);
        auto& ga = world.create("a");
        auto& a = ga.addComponent<Camera>();
        auto& gb = world.create("b");
        gb.setTag("MainCamera");
        auto& b = gb.addComponent<Camera>();
        EXPECT_EQ(Camera::main(world), &b);
        ga.setTag("MainCamera");
        EXPECT_EQ(Camera::main(world), &a) << "a retagged";
        ga.transform().setSiblingIndex(1);
        EXPECT_EQ(Camera::main(world), &b) << "order changed";
        world.destroy(gb);
        EXPECT_EQ(Camera::main(world), &a) << "b marked for destruction";
        world.step();
        auto& parked = world.create("parked");
        parked.setActive(false);
        ga.transform().setParent(&parked.transform());
        EXPECT_EQ(Camera::main(world), nullptr) << "under an inactive parent";
        ga.transform().setParent(nullptr);
        EXPECT_EQ(Camera::main(world), &a);
        world.destroy(a);
        EXPECT_EQ(Camera::main(world), nullptr) << "component marked for destruction";
        world.step();

        // Waking a tree at once: the asker's enable hook runs before the camera's.
        auto& tree = world.create("tree");
        tree.setActive(false);
        auto& asker = world.create("asker", &tree.transform()).addComponent<AsksForMainCamera>();
        auto& gc = world.create("c", &tree.transform());
        gc.setTag("MainCamera");
        auto& c = gc.addComponent<Camera>();
        tree.setActive(true);
        EXPECT_EQ(asker.seen, service ? nullptr : &c);
        EXPECT_EQ(Camera::main(world), &c);
    }
}

TEST_F(CameraFixture, ViewportRectanglesInPixelsAndTheirAspect) {
    Camera& inset = camera("Camera");
    EXPECT_EQ(inset.pixelRect(), (Rect{0, 0, 1920, 1080}));
    EXPECT_NEAR(inset.aspect(), 1920.0f / 1080.0f, 1e-6f);

    // The waiting-train inset: x 0.29, bottom 0.31, width 0.36, height 0.45.
    inset.setRect({0.29f, 0.31f, 0.36f, 0.45f});
    Rect r = inset.pixelRect();
    EXPECT_NEAR(r.x, 556.8f, 1e-2f);
    EXPECT_NEAR(r.y, 334.8f, 1e-2f);
    EXPECT_NEAR(r.width, 691.2f, 1e-2f);
    EXPECT_NEAR(r.height, 486.0f, 1e-2f);
    EXPECT_NEAR(inset.aspect(), 691.2f / 486.0f, 1e-4f);
    EXPECT_EQ(inset.rect(), (Rect{0.29f, 0.31f, 0.36f, 0.45f}));

    // A rectangle reaching off the screen is clipped to it.
    inset.setRect({0.8f, -0.2f, 0.5f, 0.5f});
    r = inset.pixelRect();
    EXPECT_NEAR(r.x, 1536, 1e-2f);
    EXPECT_NEAR(r.y, 0, 1e-2f);
    EXPECT_NEAR(r.width, 384, 1e-2f);
    EXPECT_NEAR(r.height, 324, 1e-2f);

    // An explicit aspect wins until reset.
    inset.setAspect(2);
    EXPECT_EQ(inset.aspect(), 2);
    inset.resetAspect();
    EXPECT_NEAR(inset.aspect(), 384.0f / 324.0f, 1e-4f);
}

TEST_F(CameraFixture, ScreenSizeComesFromTheDevice) {
    Camera& c = camera("c");
    EXPECT_EQ(c.screenSize(), Vec2(1920, 1080));
    device->setScreen(800, 600, 160);
    EXPECT_EQ(c.pixelRect(), (Rect{0, 0, 800, 600}));
    World bare;
    EXPECT_EQ(Camera::screenSize(bare), Vec2(1280, 720));
}

TEST_F(CameraFixture, WorldToScreenAndBackRoundTrip) {
    struct Case {
        const char* name;
        bool ortho;
        float fov;
        Rect viewport;
        Vec3 position;
        Vec3 euler;
    } cases[] = {
        {"perspective full screen", false, 60, {0, 0, 1, 1}, {0, 2, -10}, {10, 30, 0}},
        {"perspective narrow inset", false, 20, {0.29f, 0.31f, 0.36f, 0.45f}, {5, 50, 0}, {90, 0, 0}},
        {"orthographic head-up", true, 60, {0, 0, 1, 1}, {0, 0, -5}, {0, 0, 0}},
        {"orthographic rolled", true, 60, {0.5f, 0, 0.5f, 1}, {1, 1, 1}, {0, 45, 20}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Camera& cam = camera(c.name);
        cam.orthographic = c.ortho;
        cam.orthographicSize = 3.55f;
        cam.fieldOfView = c.fov;
        cam.setRect(c.viewport);
        cam.transform().setPosition(c.position);
        cam.transform().setEulerAngles(c.euler);

        // A point in front of the camera maps to the screen and back.
        Vec3 world = cam.transform().position() + cam.transform().forward() * 7 + cam.transform().right() * 0.5f +
                     cam.transform().up() * 0.25f;
        Vec3 s = cam.worldToScreenPoint(world);
        EXPECT_NEAR(s.z, 7, 1e-3f);
        expectNear(cam.screenToWorldPoint(s), world);

        // The ray through that screen point passes through the point.
        Ray ray = cam.screenPointToRay({s.x, s.y});
        EXPECT_NEAR(ray.direction.length(), 1, 1e-5f);
        Vec3 toPoint = world - ray.origin;
        float along = dot(toPoint, ray.direction);
        expectNear(ray.at(along), world);
        // It starts on the near plane.
        EXPECT_NEAR(dot(ray.origin - cam.transform().position(), cam.transform().forward()), cam.nearClipPlane, 1e-4f);

        // The viewport's centre is straight ahead.
        Rect px = cam.pixelRect();
        Ray centre = cam.screenPointToRay({px.x + px.width / 2, px.y + px.height / 2});
        expectNear(centre.direction, cam.transform().forward());
        cam.gameObject().setActive(false);
    }
}

TEST_F(CameraFixture, PerspectiveScreenEdgesMatchTheFieldOfView) {
    Camera& cam = camera("c");
    cam.fieldOfView = 60;
    // The top edge of the screen is 30 degrees above forward.
    Ray top = cam.screenPointToRay({960, 1080});
    EXPECT_NEAR(angleBetween(top.direction, Vec3::forward()), 30, 1e-3f);
    // The right edge by the aspect ratio.
    Ray right = cam.screenPointToRay({1920, 540});
    float expected = std::atan(std::tan(30 * kDeg2Rad) * 1920.0f / 1080.0f) * kRad2Deg;
    EXPECT_NEAR(angleBetween(right.direction, Vec3::forward()), expected, 1e-3f);
    // A point behind the camera has negative depth.
    EXPECT_LT(cam.worldToScreenPoint({0, 0, -5}).z, 0);
}

TEST_F(CameraFixture, ProjectionMatrixMapsTheClipPlanesToOpenGlDepth) {
    Camera& cam = camera("c");
    cam.nearClipPlane = 0.07f;
    cam.farClipPlane = 200;
    cam.transform().setPosition({3, 0, 0});
    Mat4 vp = cam.projectionMatrix() * cam.worldToCameraMatrix();
    EXPECT_NEAR(vp.transformPoint({3, 0, 0.07f}).z, -1, 1e-3f);
    EXPECT_NEAR(vp.transformPoint({3, 0, 200}).z, 1, 1e-3f);
    // Screen x through the matrix agrees with worldToViewportPoint.
    Vec3 p{4, 1, 10};
    Vec3 ndc = vp.transformPoint(p);
    Vec3 v = cam.worldToViewportPoint(p);
    EXPECT_NEAR((ndc.x + 1) / 2, v.x, 1e-4f);
    EXPECT_NEAR((ndc.y + 1) / 2, v.y, 1e-4f);
}

}  // namespace
}  // namespace vk
