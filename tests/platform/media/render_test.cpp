/*
 * Checks materials, meshes, bounds, level of detail, particles, animators, screen capture and
 * scene loading without a real graphics device. Most tests use a fixture that installs a render
 * service into a new world, build a few objects and compare counts, bounds or colours with values
 * worked out by hand. Results that follow time, such as particles, playback and the chosen detail
 * level, are read after the world has been stepped. Meshes are rebuilt when asked for, so those
 * tests compare a revision number before and after a change. The final test loads components from
 * scene text and follows them from there to the renderer, collider and camera that use them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/media/camera.h"
#include "platform/system/device.h"
#include "platform/core/loader.h"
#include "platform/media/physics.h"
#include "platform/spline/spline.h"
#include "platform/media/render.h"
#include "platform/core/world.h"

namespace vk {
namespace {

// Ten times tighter by default than a thousandth; callers that rotate or sweep shapes pass a wider
// tolerance.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct RenderFixture : ::testing::Test {
    World world;
    RenderSystem* render = nullptr;
    void SetUp() override { render = &RenderSystem::install(world); }

    // A material is a component on an object of its own. Destroying that object ends the material,
    // which the test on replaced lists makes use of.
    Material& material(const std::string& name, Color c) {
        auto& m = world.create(name).addComponent<Material>();
        m.color = c;
        return m;
    }
    // The tag marks this camera as the main one; the level-of-detail test depends on that, as the
    // group measures its distance from the main camera.
    Camera& mainCamera(Vec3 pos = {0, 0, -10}) {
        auto& g = world.create("Main Camera");
        g.setTag("MainCamera");
        g.transform().setPosition(pos);
        return g.addComponent<Camera>();
    }
};

// ---- Materials and colours

TEST_F(RenderFixture, LampColourComparesExactlyAfterEachChange) {
    auto& lamp = world.create("SignalRed");
    lamp.addComponent<MeshFilter>();
    auto& r = lamp.addComponent<MeshRenderer>();
    Material& shared = material("lamp", Color::red());
    r.setMaterials({&shared});

    // Blinking between white and grey 133, as scene code compares them.
    Material* m = r.material();
    ASSERT_NE(m, nullptr);
    m->color = color32(255, 255, 255, 255);
    EXPECT_TRUE(m->color == Color::white());
    // White at this point, so the expression picks grey; the same expression three lines on finds
    // grey and picks white again. This works only if a colour made from bytes compares exactly
    // equal each time, with no rounding difference.
    m->color = m->color == Color::white() ? grey32(133) : Color::white();
    EXPECT_TRUE(m->color == color32(133, 133, 133));
    EXPECT_FALSE(m->color == Color::white());
    m->color = m->color == Color::white() ? grey32(133) : Color::white();
    EXPECT_TRUE(m->color == Color::white());

    // The renderer's own copy leaves the shared material alone.
    EXPECT_EQ(shared.color, Color::red());
    // Asking for material() gives the renderer a copy of its own, so the blinking above can't show
    // on other users of the shared lamp material.
    EXPECT_NE(m, &shared);
    EXPECT_EQ(r.material(), m) << "the copy is made once";
    EXPECT_EQ(m->name(), "lamp (Instance)");
}

TEST_F(RenderFixture, ReplacingTheMaterialListAndTintingSharedMaterials) {
    Material& red = material("red", Color::red());
    Material& yellow = material("yellow", Color::yellow());
    Material& green = material("green", Color::green());
    // These are Refs and not plain pointers, so an entry can be tested after its material is gone,
    // as happens to the green one below.
    std::vector<Ref<Material>> lamps{&red, &yellow, &green};

    auto& head = world.create("head");
    auto& r = head.addComponent<MeshRenderer>();
    auto& other = world.create("other").addComponent<MeshRenderer>();
    r.setMaterials({&red, &red});
    other.setMaterials({&yellow});

    r.setMaterials({lamps[1]});
    // The list had two entries before; setting one replaces the whole list and leaves nothing of
    // the old second slot.
    ASSERT_EQ(r.sharedMaterials().size(), 1u);
    EXPECT_EQ(r.sharedMaterial(), &yellow);
    EXPECT_EQ(r.sharedMaterial()->color, Color::yellow());

    // Tinting a shared material shows on every renderer that lists it.
    yellow.color = grey32(80);
    EXPECT_EQ(other.sharedMaterial()->color, grey32(80));
    EXPECT_EQ(r.sharedMaterial()->color, grey32(80));

    // A destroyed material reads as none.
    world.destroyImmediate(green.gameObject());
    // The entry in the vector is still there but reads as empty. Put into a renderer it gives no
    // shared material, and material() then has nothing to copy and returns null.
    EXPECT_FALSE(lamps[2]);
    r.setMaterials({lamps[2]});
    EXPECT_EQ(r.sharedMaterial(), nullptr);
    EXPECT_EQ(r.material(), nullptr);
}

// ---- Meshes and bounds

TEST_F(RenderFixture, CamerasSeeOnlyTheLayersInTheirCullingMask) {
    Camera& main = mainCamera();
    auto& previewCam = world.create("preview").addComponent<Camera>();
    // The preview camera is limited to layer 9, while the main camera keeps its default mask and
    // is expected to see both objects.
    previewCam.cullingMask = LayerMask::of(9);
    auto& scenery = world.create("scenery");
    scenery.addComponent<MeshFilter>().shape = MeshShape::Box;
    MeshRenderer& sceneryR = scenery.addComponent<MeshRenderer>();
    auto& model = world.create("model");
    model.setLayer(9);
    model.addComponent<MeshFilter>().shape = MeshShape::Box;
    MeshRenderer& modelR = model.addComponent<MeshRenderer>();

    // Both sides are sorted by address, so the comparison doesn't depend on the order in which the
    // service returns renderers.
    auto seen = [&](const Camera& c) {
        auto v = render->renderersSeenBy(c);
        std::sort(v.begin(), v.end());
        return v;
    };
    auto both = std::vector<Renderer*>{&sceneryR, &modelR};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(seen(main), both);
    EXPECT_EQ(seen(previewCam), std::vector<Renderer*>{&modelR});
    // The inverted mask takes out just the model's layer, so the scenery on the default layer
    // remains.
    main.cullingMask = ~LayerMask::of(9);
    EXPECT_EQ(seen(main), std::vector<Renderer*>{&sceneryR});
    modelR.setEnabled(false);
    EXPECT_TRUE(seen(previewCam).empty());
}

TEST(MeshShapes, PrimitivesHaveTheirSizeAndFaceOutward) {
    struct Case {
        MeshShape shape;
        Vec3 size;
        Vec3 expectedBounds;
        size_t triangles;
    } cases[] = {
        {MeshShape::Box, {2, 4, 6}, {2, 4, 6}, 12},
        {MeshShape::Cylinder, {2, 3, 2}, {2, 3, 2}, 16 * 4},
        {MeshShape::Quad, {3, 1, 0}, {3, 1, 0}, 2},
        {MeshShape::None, {1, 1, 1}, {0, 0, 0}, 0},
    };
    // A box has 6 faces of 2 triangles, 12 in all. The cylinder is built with 16 segments, each
    // adding 2 triangles for the side and 1 for each end, hence 16 * 4.
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        MeshData m = MeshFilter::build(c.shape, c.size, {1, 0, 0}, 16);
        EXPECT_EQ(m.triangleCount(), c.triangles);
        expectNear(m.bounds.size, c.expectedBounds, 1e-3f);
        // The empty shape has no vertices to centre, so its centre is not compared.
        if (c.triangles) expectNear(m.bounds.center, {1, 0, 0}, 1e-3f);
        // Every triangle is clockwise seen from its normal's side.
        for (size_t t = 0; t < m.triangleCount(); ++t) {
            uint32_t a = m.indices[3 * t], b = m.indices[3 * t + 1], d = m.indices[3 * t + 2];
            // The cross product of two edges must point the same way as the stored normal. Being
            // strictly above zero, the check also rejects triangles with no area.
            Vec3 n = cross(m.positions[b] - m.positions[a], m.positions[d] - m.positions[a]);
            EXPECT_GT(dot(n, m.normals[a]), 0) << "triangle " << t;
        }
    }
    // The quad faces a camera that looks along +z.
    MeshData q = MeshFilter::build(MeshShape::Quad, {1, 1, 0}, {}, 0);
    // The normal points along -z, back toward a camera looking along +z.
    expectNear(q.normals[0], Vec3::back());
}

TEST(MeshShapes, StripSweepsItsProfileAlongThePath) {
    // A flat platform top 2 wide along a straight path 10 long, with one bend.
    std::vector<Vec2> profile{{-1, 0}, {1, 0}};
    std::vector<Vec3> pts{{0, 0, 0}, {0, 0, 10}};
    // The sweep takes one rotation for each path point, so both lists have the same length.
    std::vector<Quat> rots{Quat{}, Quat{}};
    MeshData m = MeshFilter::sweep(profile, pts, rots);
    // One profile edge along one path piece makes a single quad, which is two triangles.
    EXPECT_EQ(m.triangleCount(), 2u);
    expectNear(m.bounds.size, {2, 0, 10});
    // The profile runs from left to right, from -1 to 1, and that order gives a surface facing up.
    expectNear(m.normals[0], Vec3::up());
    // Too short a profile or path gives no mesh rather than garbage.
    EXPECT_TRUE(MeshFilter::sweep({{0, 0}}, pts, rots).empty());
    // A single path point has no length to sweep along, just as a single profile point above has
    // no width; both give an empty mesh.
    EXPECT_TRUE(MeshFilter::sweep(profile, {{0, 0, 0}}, {Quat{}}).empty());
}

TEST_F(RenderFixture, StripFromPathPointsRebuildsWhenThePathChanges) {
    auto& g = world.create("rail");
    auto& f = g.addComponent<MeshFilter>();
    f.shape = MeshShape::Strip;
    f.profile = {{-0.1f, 0.2f}, {0.1f, 0.2f}};
    f.path = {{0, 0, 0}, {0, 0, 5}, {5, 0, 10}};
    uint64_t rev = f.revision();
    // Three path points make 2 pieces, and with one profile edge that is 2 * 2 = 4 triangles. The
    // fourth point added below makes it 6.
    EXPECT_EQ(f.mesh().triangleCount(), 4u);
    EXPECT_EQ(f.revision(), rev) << "unchanged fields do not rebuild";
    // The path is changed directly, with no setter that could announce it, so the filter has to
    // find the difference itself when the mesh is next asked for.
    f.path.push_back({10, 0, 10});
    EXPECT_EQ(f.mesh().triangleCount(), 6u);
    EXPECT_GT(f.revision(), rev);
}

TEST_F(RenderFixture, RendererBoundsFollowTheObjectsPose) {
    auto& g = world.create("car");
    auto& f = g.addComponent<MeshFilter>();
    f.size = {2, 1, 4};
    auto& r = g.addComponent<MeshRenderer>();
    g.transform().setPosition({10, 0, 0});
    g.transform().setLocalScale({2, 2, 2});
    expectNear(r.bounds().center, {10, 0, 0});
    // The mesh size 2, 1, 4 is doubled by the scale. The quarter turn about y then swaps x and z,
    // because bounds are measured along the world's axes.
    expectNear(r.bounds().size, {4, 2, 8});
    g.transform().setRotation(Quat::euler(0, 90, 0));
    expectNear(r.bounds().size, {8, 2, 4}, 1e-3f);
    // Without a mesh: a point at the object.
    auto& bare = world.create("bare").addComponent<MeshRenderer>();
    bare.transform().setPosition({1, 2, 3});
    expectNear(bare.bounds().center, {1, 2, 3});
    // With no mesh the size is zero, but the centre still follows the object.
    expectNear(bare.bounds().size, {});
}

// ---- Level of detail

TEST_F(RenderFixture, LodLevelFollowsTheMainCamerasDistance) {
    Camera& cam = mainCamera({0, 0, 0});
    // Half of this angle is the 30 degrees in the formula for the expected height.
    cam.fieldOfView = 60;
    auto& group = world.create("house");
    group.transform().setPosition({0, 0, 10});
    std::vector<Renderer*> lv;
    for (int i = 0; i < 2; ++i) {
        // The names matter: the group's levels are looked up by them further down.
        auto& level = world.create("lod" + std::to_string(i), &group.transform());
        level.addComponent<MeshFilter>().size = {2, 2, 2};
        lv.push_back(&level.addComponent<MeshRenderer>());
    }
    auto& lod = group.addComponent<LODGroup>();
    lod.levels = {group.findChild("lod0"), group.findChild("lod1")};
    // Level 0 is shown down to a height of 0.5 and level 1 down to 0.1. Below the last height no
    // level is shown, reported as -1.
    lod.transitionHeights = {0.5f, 0.1f};
    lod.size = 2;

    // Height at distance d: 2 / (2 d tan 30°).
    auto heightAt = [](float d) { return 2.0f / (2.0f * d * std::tan(30.0f * kDeg2Rad)); };
    struct Case {
        float distance;
        int level;
    } cases[] = {{1.5f, 0}, {3.1f, 0}, {5.0f, 1}, {10.0f, 1}, {20.0f, -1}};
    // The distances give heights of about 1.155, 0.559, 0.346, 0.173 and 0.087, so the second lies
    // just above the first switch and the last falls below both.
    for (auto& c : cases) {
        SCOPED_TRACE(c.distance);
        cam.transform().setPosition({0, 0, 10 - c.distance});
        // The level is chosen while a frame runs, so moving the camera has no effect on
        // activeLevel until this step.
        world.step();
        EXPECT_NEAR(lod.screenRelativeHeight(cam), heightAt(c.distance), 1e-4f);
        EXPECT_EQ(lod.activeLevel(), c.level);
        EXPECT_EQ(lv[0]->isVisible(), c.level == 0);
        EXPECT_EQ(lv[1]->isVisible(), c.level == 1);
    }

    // Raising the first level's height (as a scene script does, to 0.6)
    // moves the switch closer.
    cam.transform().setPosition({0, 0, 10 - 3.1f});  // height about 0.559
    world.step();
    EXPECT_EQ(lod.activeLevel(), 0);
    // The camera hasn't moved: its height of 0.559 was above 0.5 but is below 0.6, so the next
    // step changes to level 1.
    lod.setTransitionHeight(0, 0.6f);
    world.step();
    EXPECT_EQ(lod.activeLevel(), 1);
    // The group has two levels, so index 5 is refused with an exception and doesn't extend the
    // list.
    EXPECT_THROW(lod.setTransitionHeight(5, 0.6f), std::out_of_range);

    // A disabled group shows all its renderers again.
    cam.transform().setPosition({0, 0, -100});
    world.step();
    EXPECT_FALSE(lv[0]->isVisible());
    // At distance 110 the group had hidden both levels. Disabling it gives them back at once, with
    // no step in between; otherwise they would stay hidden with nothing left to show them.
    lod.setEnabled(false);
    EXPECT_TRUE(lv[0]->isVisible());
    EXPECT_TRUE(lv[1]->isVisible());
}

// ---- Particles

TEST_F(RenderFixture, ParticleCountsAreDeterministicAndStopWithTheEmitter) {
    auto make = [&](const char* name) -> ParticleEmitter& {
        auto& e = world.create(name).addComponent<ParticleEmitter>();
        // Rain values.
        e.minSize = 0.01f;
        e.maxSize = 0.04f;
        e.minEnergy = e.maxEnergy = 1;
        e.minEmission = 3000;
        e.maxEmission = 4000;
        e.worldVelocity = {0, -20, 0};
        e.rndVelocity = {0, -5, 0};
        return e;
    };
    ParticleEmitter& a = make("rainA");
    ParticleEmitter& b = make("rainB");
    world.runFrames(30);  // half a second
    EXPECT_EQ(a.particleCount(), b.particleCount()) << "same seed, same counts";
    // Between 3000 and 4000 particles a second over half a second make 1500 to 2000. The limits
    // add 100 on either side for rounding between frames.
    EXPECT_GE(a.particleCount(), 1400u);
    EXPECT_LE(a.particleCount(), 2100u);
    for (const Particle& p : a.particles()) {
        EXPECT_GE(p.size, 0.01f);
        EXPECT_LE(p.size, 0.04f);
        // The random part spreads up to 5 either way around -20, giving -25 to -15, even though it
        // is set as a negative number. With 0 on x, that axis must not vary at all.
        EXPECT_LE(p.velocity.y, -15.0f);
        EXPECT_GE(p.velocity.y, -25.0f);
        EXPECT_EQ(p.velocity.x, 0.0f);
    }
    world.runFrames(60);  // life 1 s: the count levels off
    size_t steady = a.particleCount();
    // After 1.5 s the first particles have passed their life of one second, so the count equals
    // about one second of emission.
    EXPECT_GE(steady, 2900u);
    EXPECT_LE(steady, 4100u);

    // Paused time freezes them.
    world.time().timeScale = 0;
    world.runFrames(10);
    // With time at a standstill none may be born or die, so the count has to match exactly.
    EXPECT_EQ(a.particleCount(), steady);
    world.time().timeScale = 1;

    // Switched off, the last ones die out within their life.
    a.emitting = false;
    // 70 frames are a little more than the one second that the last particle can live. The second
    // emitter is left on to show that switching off affects just the one.
    world.runFrames(70);
    EXPECT_EQ(a.particleCount(), 0u);
    EXPECT_GT(b.particleCount(), 0u);
}

TEST_F(RenderFixture, ParticleCapBoundsTheCount) {
    auto& e = world.create("snow").addComponent<ParticleEmitter>();
    // At this rate one frame alone would bring more than 1600 particles, far above the cap, so the
    // count has to stand at exactly 500.
    e.minEmission = e.maxEmission = 100000;
    e.maxParticles = 500;
    world.runFrames(5);
    EXPECT_EQ(e.particleCount(), 500u);
}

// ---- Animators

TEST_F(RenderFixture, AnimatorKeepsIntegerParametersAndPlaysAtItsSpeed) {
    auto& anim = world.create("person").addComponent<Animator>();
    EXPECT_EQ(anim.getInteger("animint"), 0) << "unknown parameters read 0";
    anim.setInteger("animint", 1);
    EXPECT_EQ(anim.getInteger("animint"), 1);
    anim.speed = 1.5f;
    world.runFrames(60);
    // 60 frames are one second, played at 1.5 times speed. The tolerance is about one frame's
    // advance of 0.025.
    EXPECT_NEAR(anim.playbackTime(), 1.5, 0.03);
    anim.speed = 0;
    anim.stopPlayback();
    // Read after playback has been stopped; the following frames must leave it exactly unchanged.
    double t = anim.playbackTime();
    world.runFrames(10);
    EXPECT_EQ(anim.playbackTime(), t);
    EXPECT_FALSE(anim.playing());
}

// ---- The render step and screen capture

TEST_F(RenderFixture, RenderStepRunsOncePerFrame) {
    // Work enabled before the service is replaced is picked up by the new one.
    auto& anim = world.create("person").addComponent<Animator>();
    auto backend = std::make_shared<HeadlessRenderBackend>();
    // Takes the place of the service that the fixture installed. The fixture's render pointer was
    // set before this, so the test goes on with rs.
    RenderSystem& rs = RenderSystem::install(world, backend);
    world.runFrames(5);
    EXPECT_EQ(rs.framesRendered(), 5);
    EXPECT_EQ(backend->framesDrawn(), 5);
    EXPECT_EQ(world.service<RenderSystem>(), &rs);
    // The animator was added under the earlier service and must be advanced once per frame by the
    // new one. If both kept running it, the time would be 10/60 and not 5/60.
    EXPECT_NEAR(anim.playbackTime(), 5.0 / 60.0, 1e-4);
}

TEST_F(RenderFixture, ScreenCaptureHasTheScreensSizeAndBecomesASprite) {
    auto device = std::make_shared<HeadlessDevice>();
    device->setScreen(1920, 1080, 480);
    // The screen's size is looked up from this service, which is set after the render service was
    // installed, so a capture has to follow the current device.
    world.setService<Device>(device);
    Camera& cam = mainCamera();
    cam.backgroundColor = Color::red();
    // A frame is run before capturing. Nothing is in the scene, so every pixel sampled shows the
    // camera's background.
    world.step();
    auto img = render->captureScreen(true);
    ASSERT_TRUE(img);
    EXPECT_TRUE(img->mipmaps());
    EXPECT_EQ(img->width(), 1920);
    EXPECT_EQ(img->height(), 1080);
    EXPECT_EQ(img->format(), PixelFormat::RGB24);
    // RGB24 takes three bytes a pixel, with no padding at the ends of rows.
    EXPECT_EQ(img->bytes().size(), 1920u * 1080u * 3u);
    EXPECT_EQ(img->pixel(5, 5), Color::red());
    Sprite s = Sprite::fromImage(img, {0, 0}, 100);
    EXPECT_EQ(s.size(), Vec2(1920, 1080));

    // A rectangle reaching off the screen keeps its size; the outside is black.
    auto part = render->captureScreen(1900, 0, 40, 10);
    // The rectangle starts at x = 1900 on a screen 1920 wide. Its column 0 is on the screen, while
    // column 39 would be at 1939, beyond the edge.
    EXPECT_EQ(part->width(), 40);
    EXPECT_EQ(part->pixel(0, 0), Color::red());
    EXPECT_EQ(part->pixel(39, 0), Color::black());
    // Reaching off the screen is allowed, but a negative width is an error.
    EXPECT_THROW(render->captureScreen(0, 0, -5, 5), std::invalid_argument);
}

TEST_F(RenderFixture, TheServiceKnowsWhatIsDrawnWithoutWalkingTheScene) {
    auto count = [](auto v) { return v.size(); };
    std::vector<MeshRenderer*> rs;
    for (int i = 0; i < 50; ++i) rs.push_back(&world.create("r").addComponent<MeshRenderer>());
    auto& light = world.create("sun").addComponent<Light>();
    auto& label = world.create("RenderCamText").addComponent<TextMesh>();
    EXPECT_EQ(count(render->renderers()), 50u);
    EXPECT_EQ(count(render->lights()), 1u);
    EXPECT_EQ(count(render->labels()), 1u);
    // Disabled, inactive and destroyed ones drop out; re-enabled ones come back.
    rs[3]->setEnabled(false);
    rs[10]->gameObject().setActive(false);
    // One object is destroyed the ordinary way and one immediately. The step below gives the
    // ordinary one time to go before the counts are taken.
    world.destroy(rs[20]->gameObject());
    world.destroyImmediate(rs[49]->gameObject());
    light.setOn(false);
    world.step();
    // One disabled, one inactive and two destroyed leave 50 - 4 = 46.
    EXPECT_EQ(count(render->renderers()), 46u);
    EXPECT_EQ(count(render->lights()), 0u);
    rs[3]->setEnabled(true);
    rs[10]->gameObject().setActive(true);
    light.setOn(true);
    // Two come back and the destroyed ones don't, giving 48. No step is run in between, so the
    // service must learn of the change right away.
    EXPECT_EQ(count(render->renderers()), 48u);
    EXPECT_EQ(count(render->lights()), 1u);
    auto all = render->renderers();
    // Coming back must not list a renderer twice, which the total alone might hide if another had
    // been lost.
    EXPECT_EQ(std::count(all.begin(), all.end(), rs[3]), 1);
    (void)label;
}

TEST_F(RenderFixture, LightsSwitchWithTheirComponent) {
    auto& light = world.create("thunder").addComponent<Light>();
    light.type = LightType::Directional;
    light.intensity = 1.5f;
    EXPECT_TRUE(light.isOn());
    light.setOn(false);
    EXPECT_FALSE(light.isOn());
    // The light's settings can be changed while it is off. Both numbers are exact in binary, so
    // comparing with 1.0 for equality is sound.
    light.intensity -= 0.5f;
    EXPECT_EQ(light.intensity, 1.0f);
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

TEST(RenderData, StripFollowsASplineAndRebuildsWithIt) {
    World w;
    auto& track = w.create("Track 1");
    auto& spline = track.addComponent<Spline>();
    // The spline's points are the track's children, in the order they are created here; the third
    // one is moved further down by its index.
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{0, 0, 50}, Vec3{0, 0, 100}})
        w.create("CP", &track.transform()).transform().setLocalPosition(p);
    auto& rail = w.create("rail");
    rail.transform().setPosition({0, 1, 0});
    auto& f = rail.addComponent<MeshFilter>();
    f.shape = MeshShape::Strip;
    f.profile = {{-1, 0}, {1, 0}};
    f.spline = &spline;
    f.spacing = 10;
    f.startDistance = 20;
    // The strip starts 20 units along a spline 100 long, and the spacing of 10 divides the rest
    // evenly.
    EXPECT_EQ(f.mesh().triangleCount(), 8u * 2u);  // 80 units in 8 pieces
    // In the strip's own space: one unit lower, from z 20 to 100.
    expectNear(f.mesh().bounds.center, {0, -1, 60}, 1e-2f);
    // The rail stands at y = 1 and the spline at y = 0, so the mesh is placed at -1 to end up on
    // the spline.
    expectNear(f.mesh().bounds.size, {2, 0, 80}, 1e-2f);
    uint64_t rev = f.revision();
    track.transform().child(2).setLocalPosition({0, 0, 200});
    // Moving a control point is followed by a refresh of the spline, and only then is the strip
    // asked for its revision.
    spline.refresh();
    // The revision must already have moved on when asked for by itself, before mesh() is called
    // again.
    EXPECT_GT(f.revision(), rev);
    // The path now runs from 20 to 200, a length of 180.
    EXPECT_NEAR(f.mesh().bounds.size.z, 180, 0.5f);
}

TEST(RenderData, ComponentsLoadFromASceneFile) {
    World w;
    const char* text = R"({"format": "velkira-scene", "version": 1, "objects": [
      {"id": "mats", "name": "Materials", "children": [
        {"id": "red", "name": "Red", "components": [{"type": "Material", "fields": {"color": [1, 0, 0, 1]}}]},
        {"id": "grey", "name": "Grey", "components": [{"type": "Material",
          "fields": {"name": "lamp grey", "color": [0.5, 0.5, 0.5, 1], "shader": "Unlit"}}]}]},
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera",
        "fields": {"fieldOfView": 50, "farClipPlane": 230, "viewportPosition": [0.29, 0.31],
                   "viewportSize": [0.36, 0.45], "clearFlags": "DepthOnly"}}]},
      {"id": "head", "name": "SignalRed", "components": [
        {"type": "MeshFilter", "fields": {"shape": "Cylinder", "size": [0.4, 0.1, 0.4], "segments": 12}},
        {"type": "MeshRenderer", "fields": {"materials": [{"ref": "red"}, {"ref": "grey"}]}},
        {"type": "BoxCollider", "fields": {"isTrigger": true}},
        {"type": "Rigidbody", "fields": {"mass": 100, "useGravity": false, "constraints": "FreezeAll"}},
        {"type": "Light", "fields": {"type": "Spot", "intensity": 1.5, "range": 20}},
        {"type": "ParticleEmitter", "fields": {"emit": false, "minEmission": 500, "maxEmission": 1000,
                                               "worldVelocity": [0, -0.1, 0]}},
        {"type": "Animator", "fields": {"speed": 1.5}},
        {"type": "TextMesh", "fields": {"text": "waiting for ", "anchor": "MiddleCenter"}},
        {"type": "LODGroup", "fields": {"transitionHeights": [0.6, 0.1], "levels": [{"ref": "head"}, null]}}]}]})";
    auto roots = Loader::readScene(w, text, "inline");
    ASSERT_EQ(roots.size(), 3u);
    // The loader hands back objects that the caller owns. Each is moved into the world here, and
    // the search by name comes after that.
    for (auto& r : roots) w.adopt(std::move(r));
    GameObject* head = w.find("SignalRed");
    ASSERT_NE(head, nullptr);

    auto* r = head->getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->sharedMaterials().size(), 2u);
    EXPECT_EQ(r->sharedMaterials()[0]->color, Color::red());
    // With no name field the material takes its object's name; the second one has the field, which
    // wins over the object's name "Grey".
    EXPECT_EQ(r->sharedMaterials()[0]->name(), "Red");
    EXPECT_EQ(r->sharedMaterials()[1]->name(), "lamp grey");
    EXPECT_EQ(r->sharedMaterials()[1]->shader, "Unlit");
    expectNear(r->bounds().size, {0.4f, 0.1f, 0.4f}, 1e-3f);
    auto* c = head->getComponent<BoxCollider>();
    EXPECT_TRUE(c->isTrigger);
    // The scene text gives the collider no size, so it has to pick up the mesh's box and not keep
    // the unit cube.
    expectNear(c->size, {0.4f, 0.1f, 0.4f}, 1e-3f);  // an unsized collider takes its mesh's box
    EXPECT_EQ(head->getComponent<Rigidbody>()->constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(head->getComponent<Light>()->type, LightType::Spot);
    EXPECT_FALSE(head->getComponent<ParticleEmitter>()->emitting);
    EXPECT_EQ(head->getComponent<TextMesh>()->anchor, TextAnchor::MiddleCenter);
    auto* lod = head->getComponent<LODGroup>();
    ASSERT_EQ(lod->levelCount(), 2u);
    // Level 0 refers to the head itself, so the head's own renderer is found. The null entry still
    // counts as a level but has no renderers.
    EXPECT_EQ(lod->renderers(0).size(), 1u);
    EXPECT_TRUE(lod->renderers(1).empty());
    Camera* cam = Camera::main(w);
    ASSERT_NE(cam, nullptr);
    // Position and size are separate fields in the scene text and come together as one rectangle.
    EXPECT_EQ(cam->rect(), (Rect{0.29f, 0.31f, 0.36f, 0.45f}));
    EXPECT_EQ(cam->clearFlags, CameraClear::DepthOnly);

    // A copy of the renderer keeps the shared materials.
    GameObject& copy = w.instantiate(*head);
    // Pointers are compared, so the copy must list the very same material and not an equal one.
    EXPECT_EQ(copy.getComponent<MeshRenderer>()->sharedMaterial(), r->sharedMaterial());

    const char* bad = R"({"format": "velkira-scene", "version": 1, "objects": [{"name": "m",
      "components": [{"type": "MeshFilter", "fields": {"shape": "Sphere"}}]}]})";
    // An unknown shape name has to stop the load with an error; falling back to some default shape
    // would hide the mistake in the scene.
    EXPECT_THROW(Loader::readScene(w, bad, "bad.json"), LoadError);
}

}  // namespace
}  // namespace vk
