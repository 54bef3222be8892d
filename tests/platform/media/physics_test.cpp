/*
 * Checks ray casts, trigger and collision callbacks, and rigid body motion against small scenes
 * whose results can be worked out by hand. Each test gets a new world with physics installed by
 * the shared fixture, places boxes in it, and reads the outcome from transforms, velocities or an
 * event log. Time advances in two ways: physics->step takes exactly one step, for checks that
 * count steps, while runSeconds goes through the world's frame loop. Callback tests attach
 * listener components that record or throw, and must run some steps before they look at the log.
 * The last test combines nested bodies, meshes and forces in one large pile.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/media/camera.h"
#include "platform/system/device.h"
#include "platform/core/log.h"
#include "platform/media/physics.h"
#include "platform/core/random.h"
#include "platform/media/render.h"
#include "physics_fixture.h"
#include "platform/core/world.h"

namespace vk {
namespace {

// Compares each component separately, so a failure shows which axis is off. The tolerance is per
// axis, not on the distance between the points.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

using test::PhysicsFixture;

// ---- Ray casts

TEST_F(PhysicsFixture, RaycastReportsTheNearestColliderAlongTheRay) {
    BoxCollider& far = box("far", {0, 0, 20});
    BoxCollider& near = box("near", {0, 0, 5});
    // This box spans x from 2.5 to 3.5, so a ray along x = 0 passes it although its depth lies
    // between the other two.
    box("aside", {3, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(physics->raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.collider, &near);
    // The near box is centred at 5 and is 1 deep, so its front face is at 4.5 and the normal
    // points back toward the ray's start.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    expectNear(hit.point, {0, 0, 4.5f});
    expectNear(hit.normal, {0, 0, -1});
    EXPECT_EQ(&hit.transform(), &near.transform());

    auto all = physics->raycastAll({{0, 0, 0}, {0, 0, 1}});
    ASSERT_EQ(all.size(), 2u);
    // Indexing relies on the hits being ordered from near to far.
    EXPECT_EQ(all[1].collider, &far);

    // Limits: a maximum distance, a disabled collider, the ray's start inside.
    EXPECT_FALSE(physics->raycast({{0, 0, 0}, {0, 0, 1}}, hit, 4.0f));
    // The limit of 4.0 above falls short of the face at 4.5. With the near collider switched off,
    // the same unlimited ray has to go on to the far one.
    near.setEnabled(false);
    ASSERT_TRUE(physics->raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.collider, &far);
    near.setEnabled(true);
    ASSERT_TRUE(physics->raycast({{0, 0, 5}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.collider, &far) << "a collider holding the origin is not hit";
    // Pointing away hits nothing; a direction that is not unit length still measures in units.
    EXPECT_FALSE(physics->raycast({{0, 0, 0}, {0, 0, -1}}, hit));
    // With a direction of length 10 the distance must still be 4.5; counting in multiples of the
    // direction would give 0.45.
    ASSERT_TRUE(physics->raycast({{0, 0, 0}, {0, 0, 10}}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

TEST_F(PhysicsFixture, RaycastHitsRotatedScaledBoxesAndTriggersByChoice) {
    BoxCollider& lever = box("accCollider", {0, 0, 10}, {2, 0.5f, 1}, true);
    lever.transform().setRotation(Quat::euler(0, 0, 90));  // stands upright
    // Scale acts on the box's own x, which the turn has made vertical: 2 * 2 = 4 tall, from y = -2
    // to 2. Its width is the own y of 0.5, from x = -0.25 to 0.25. The rays at 1.9, 2.1 and 0.3
    // below probe just inside and just outside these edges.
    lever.transform().setLocalScale({2, 1, 1});            // 4 tall now
    RaycastHit hit;
    EXPECT_TRUE(physics->raycast({{0, 1.9f, 0}, {0, 0, 1}}, hit));
    EXPECT_FALSE(physics->raycast({{0, 2.1f, 0}, {0, 0, 1}}, hit));
    EXPECT_FALSE(physics->raycast({{0.3f, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_FALSE(physics->raycast({{0, 0, 0}, {0, 0, 1}}, hit, 100, Physics::Triggers::Ignore));
    // The global flag decides for casts that don't name a trigger mode; the explicit Collide two
    // lines on overrides it.
    physics->queriesHitTriggers = false;
    EXPECT_FALSE(physics->raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_TRUE(physics->raycast({{0, 0, 0}, {0, 0, 1}}, hit, 100, Physics::Triggers::Collide));
    // An inactive object's collider is out of the world.
    physics->queriesHitTriggers = true;
    // The global flag is on again by now, so the miss comes from the inactive object and not from
    // the box being a trigger.
    lever.gameObject().setActive(false);
    EXPECT_FALSE(physics->raycast({{0, 0, 0}, {0, 0, 1}}, hit));
}

TEST_F(PhysicsFixture, ScreenPointRayFromAnOrthographicHudCameraFindsTheLever) {
    auto device = std::make_shared<HeadlessDevice>();
    // The screen size sets the camera's aspect: 1280 / 720 * 6 gives the width of 10.67, so both
    // levers, 2 units either side of the camera, are in view.
    device->setScreen(1280, 720, 160);
    world.setService<Device>(device);
    auto& camObj = world.create("Camera_HUD");
    camObj.transform().setPosition({100, 0, -10});
    Camera& hud = camObj.addComponent<Camera>();
    hud.orthographic = true;
    hud.orthographicSize = 3;  // 6 units tall, 10.67 wide
    BoxCollider& acc = box("accCollider", {102, -1, 0}, {1, 2, 0.1f});
    BoxCollider& brake = box("brakeCollider", {98, -1, 0}, {1, 2, 0.1f});

    // Targets are given as world points and projected by the same camera, so the test exercises
    // the way to the screen and back without fixed pixel positions.
    auto screenOf = [&](Vec3 p) {
        Vec3 s = hud.worldToScreenPoint(p);
        return Vec2(s.x, s.y);
    };
    RaycastHit hit;
    ASSERT_TRUE(physics->raycastFromScreen(hud, screenOf({102, -1, 0}), hit));
    EXPECT_EQ(hit.collider, &acc);
    ASSERT_TRUE(physics->raycastFromScreen(hud, screenOf({98, -1.5f, 0}), hit));
    EXPECT_EQ(hit.collider, &brake);
    // This point is between the levers in x and above their tops at y = 0.
    EXPECT_FALSE(physics->raycastFromScreen(hud, screenOf({100, 2, 0}), hit));

    // A widget over the lever takes the touch: no 3D hit under it.
    const int owner = 0;
    // At 120 pixels per unit the lever at x = 102 is at pixel 640 + 240 = 880 and is blocked,
    // while the one at 98 is at 400 and stays reachable. The owner's address is the key for
    // removal; its value plays no part.
    physics->addScreenBlocker([](Vec2 p) { return p.x > 640; }, &owner);
    EXPECT_FALSE(physics->raycastFromScreen(hud, screenOf({102, -1, 0}), hit));
    EXPECT_TRUE(physics->raycastFromScreen(hud, screenOf({98, -1, 0}), hit));
    physics->removeScreenBlockers(&owner);
    EXPECT_TRUE(physics->raycastFromScreen(hud, screenOf({102, -1, 0}), hit));
}

TEST_F(PhysicsFixture, LayerMasksChooseWhatRaysAndCamerasHit) {
    // The head-up camera sees only the head-up layer; the main camera everything else.
    constexpr int kHud = 8;
    auto device = std::make_shared<HeadlessDevice>();
    device->setScreen(1280, 720, 160);
    world.setService<Device>(device);
    auto& camObj = world.create("Camera_HUD");
    camObj.transform().setPosition({0, 0, -10});
    Camera& hud = camObj.addComponent<Camera>();
    hud.orthographic = true;
    hud.cullingMask = LayerMask::of(kHud);
    BoxCollider& lever = box("lever", {0, 0, 0}, {1, 1, 0.1f});
    lever.gameObject().setLayer(kHud);
    BoxCollider& wall = box("wall", {0, 0, 5}, {4, 4, 0.1f});   // behind the lever, on the default layer
    BoxCollider& ghost = box("ghost", {0, 0, -5}, {4, 4, 0.1f});  // in front, never hit by default
    // The ghost is nearest to the camera, so any cast that includes its layer reports it instead
    // of the lever behind.
    ghost.gameObject().setLayer(kIgnoreRaycastLayer);
    Vec2 centre{640, 360};

    // One ray passes through all three boxes, in the order ghost, lever, wall. Only the mask
    // differs from row to row, so the expected collider is the first one that the mask lets
    // through.
    struct Row {
        const char* what;
        LayerMask layers;
        const Collider* expected;
    } rows[] = {
        {"default layers skip Ignore Raycast", Physics::kDefaultRaycastLayers, &lever},
        {"everything includes it", LayerMask::everything(), &ghost},
        {"default layer only", LayerMask::of(kDefaultLayer), &wall},
        {"nothing", LayerMask::nothing(), nullptr},
    };
    Ray ray{{0, 0, -10}, {0, 0, 1}};
    for (const Row& r : rows) {
        RaycastHit hit;
        bool any = physics->raycast(ray, hit, std::numeric_limits<float>::infinity(), Physics::Triggers::UseGlobal,
                                    r.layers);
        // The hit is read only after a successful cast; a miss is compared as null.
        EXPECT_EQ(any ? hit.collider : nullptr, r.expected) << r.what;
    }
    // Of the three boxes just the wall is on the default layer, so the full list has one entry.
    EXPECT_EQ(physics->raycastAll(ray, 100, Physics::Triggers::UseGlobal, LayerMask::of(kDefaultLayer)).size(), 1u);

    // Screen rays keep to the camera's own mask: the head-up camera finds the
    // lever, and with the lever moved off its layer it finds nothing.
    RaycastHit hit;
    ASSERT_TRUE(physics->raycastFromScreen(hud, centre, hit));
    EXPECT_EQ(hit.collider, &lever);
    lever.gameObject().setLayer(kDefaultLayer);
    EXPECT_FALSE(physics->raycastFromScreen(hud, centre, hit));
    // The ghost is nearer and its layer is now in the camera's mask, yet the lever is expected: a
    // screen ray also leaves out the Ignore Raycast layer.
    hud.cullingMask = LayerMask::everything();
    ASSERT_TRUE(physics->raycastFromScreen(hud, centre, hit));
    EXPECT_EQ(hit.collider, &lever);

    // A blocker told the camera can let that camera's own rays through.
    const int owner = 0;
    physics->addScreenBlocker([&](Vec2, const Camera* c) { return c != &hud; }, &owner);
    EXPECT_TRUE(physics->raycastFromScreen(hud, centre, hit));
    // Asked without a camera, the blocker compares something other than this camera and reports
    // the point as taken, even though the camera's own ray went through.
    EXPECT_TRUE(physics->screenPointBlocked(centre));
    // Removed before the test body ends, because the key is the address of a local variable.
    physics->removeScreenBlockers(&owner);
}

// ---- Callbacks

struct Recorder : Component, PhysicsListener {
    VK_COMPONENT(Recorder)
public:
    std::vector<std::string> events;
    void onTriggerEnter(Collider& o) override { events.push_back("trigger enter " + o.name()); }
    void onTriggerStay(Collider& o) override {
        // Stay is reported again and again while an overlap lasts. Repeats are folded into one
        // entry so that the log doesn't depend on the number of steps; two overlapping partners
        // taking turns would still add entries.
        if (events.empty() || events.back() != "trigger stay " + o.name()) events.push_back("trigger stay " + o.name());
    }
    void onTriggerExit(Collider& o) override { events.push_back("trigger exit " + o.name()); }
    // The name recorded is that of the other object in the contact, as in the trigger entries.
    void onCollisionEnter(const Collision& c) override { events.push_back("collision enter " + c.gameObject().name()); }
    void onCollisionExit(const Collision& c) override { events.push_back("collision exit " + c.gameObject().name()); }
};

TEST_F(PhysicsFixture, TriggerEnterStayExitReachBothSides) {
    BoxCollider& zone = box("zone", {0, 0, 0}, {2, 2, 2}, true);
    auto& zoneLog = zone.gameObject().addComponent<Recorder>();
    BoxCollider& mover = box("mover", {5, 0, 0});
    auto& body = mover.gameObject().addComponent<Rigidbody>();
    // A kinematic body doesn't fall, so the mover stays where the test puts it between the runs.
    body.isKinematic = true;
    auto& moverLog = mover.gameObject().addComponent<Recorder>();

    runSeconds(0.1f);
    EXPECT_TRUE(zoneLog.events.empty());
    // The zone spans -1 to 1 and the mover now spans 0 to 1, so they overlap. At x = 5 it is well
    // clear on either side of this visit.
    mover.transform().setPosition({0.5f, 0, 0});
    runSeconds(0.1f);
    mover.transform().setPosition({5, 0, 0});
    runSeconds(0.1f);
    std::vector<std::string> zoneExpected{"trigger enter mover", "trigger stay mover", "trigger exit mover"};
    std::vector<std::string> moverExpected{"trigger enter zone", "trigger stay zone", "trigger exit zone"};
    EXPECT_EQ(zoneLog.events, zoneExpected);
    EXPECT_EQ(moverLog.events, moverExpected);

    // Without a rigid body on either side, no trigger callbacks.
    BoxCollider& statue = box("statue", {0, 0, 0});
    (void)statue;
    // The mover is back at x = 5 by now, so anything logged after this clear could only come from
    // the statue, which sits in the zone but has no body.
    zoneLog.events.clear();
    runSeconds(0.1f);
    EXPECT_TRUE(zoneLog.events.empty());

    // Disabling a side ends the pair with an exit.
    mover.transform().setPosition({0, 0, 0});
    runSeconds(0.1f);
    // Drops the enter and stay of this new overlap, leaving the exit as the one event to compare.
    zoneLog.events.clear();
    // Only the collider is switched off; the object and its body stay active and in place, so the
    // exit can't come from movement.
    mover.setEnabled(false);
    runSeconds(0.05f);
    EXPECT_EQ(zoneLog.events, std::vector<std::string>{"trigger exit mover"});
}

struct Thrower : Component, PhysicsListener {
    VK_COMPONENT(Thrower)
public:
    int calls = 0;
    // Counts before throwing, so the call is on record even though it never returns normally.
    void onTriggerEnter(Collider&) override {
        ++calls;
        throw std::runtime_error("boom");
    }
};

TEST_F(PhysicsFixture, ACallbackThatThrowsIsLoggedAndTheStepGoesOn) {
    BoxCollider& zone = box("zone", {0, 0, 0}, {2, 2, 2}, true);
    // The throwing listener is added ahead of the recorder on the same object. The recorder must
    // still get its enter, so the exception may not cut short the delivery to the others.
    auto& t = zone.gameObject().addComponent<Thrower>();
    auto& log = zone.gameObject().addComponent<Recorder>();
    BoxCollider& mover = box("mover", {0, 0, 0});
    mover.gameObject().addComponent<Rigidbody>().isKinematic = true;
    // The capture has to exist before the steps run, or the logged message would be missed.
    LogCapture capture;
    runSeconds(0.05f);
    // The overlap lasts for the whole run, but the enter is delivered once; throwing doesn't cause
    // another try on the next step.
    EXPECT_EQ(t.calls, 1);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), "trigger enter mover");
    EXPECT_TRUE(capture.contains("boom"));
}

// ---- Rigid bodies

TEST_F(PhysicsFixture, FreeFallFollowsGravityAtTheFixedStep) {
    auto& g = world.create("stone");
    g.transform().setPosition({0, 100, 0});
    auto& rb = g.addComponent<Rigidbody>();
    // 50 fixed steps of 0.02 s.
    for (int i = 0; i < 50; ++i) physics->step(0.02f);
    // One second of gravity gives -9.81. The position formula subtracts 9.81 * 0.0004 * 1275,
    // about 5.003, where the exact curve would give 4.905. The tolerance of 0.001 tells the two
    // apart, so changing the integration order breaks this test.
    EXPECT_NEAR(rb.velocity().y, -9.81f, 1e-3f);
    // Semi-implicit Euler: y = 100 - g dt² n(n+1)/2.
    EXPECT_NEAR(g.transform().position().y, 100 - 9.81f * 0.0004f * 50 * 51 / 2, 1e-3f);

    // Without gravity a body keeps its velocity.
    auto& h = world.create("floating");
    auto& rb2 = h.addComponent<Rigidbody>();
    rb2.useGravity = false;
    rb2.setVelocity({1, 0, 0});
    for (int i = 0; i < 50; ++i) physics->step(0.02f);
    expectNear(h.transform().position(), {1, 0, 0});

    // The world's frame loop drives the steps.
    auto& k = world.create("dropped");
    k.transform().setPosition({0, 50, 0});
    auto& rb3 = k.addComponent<Rigidbody>();
    world.runSeconds(1.0f);
    // The tolerance is wider because the frame loop may be one step off after a second: a step of
    // 0.02 s changes the speed by 0.196.
    EXPECT_NEAR(rb3.velocity().y, -9.81f, 0.25f);
}

TEST_F(PhysicsFixture, ForceModesAndFrozenRotation) {
    // These bodies all sit at the origin, but they have no colliders and so can't push each other.
    // With gravity off, each velocity comes from the forces given below.
    auto make = [&](const char* name) -> Rigidbody& {
        auto& g = world.create(name);
        auto& rb = g.addComponent<Rigidbody>();
        rb.mass = 100;
        rb.useGravity = false;
        return rb;
    };
    Rigidbody& impulse = make("impulse");
    // An impulse is divided by mass alone: 500 / 100 = 5.
    impulse.addForce({0, 500, 0}, ForceMode::Impulse);
    Rigidbody& force = make("force");
    // The default mode also multiplies by the step: 500 / 100 * 0.02 = 0.1.
    force.addForce({0, 500, 0});  // over one step
    Rigidbody& frozen = make("frozen");
    frozen.setFreezeRotation(true);
    frozen.addTorque({10, 0, 0}, ForceMode::Impulse);
    // Freezing rotation must not hold back linear motion: 300 / 100 = 3 along x, while the torque
    // above has no effect.
    frozen.addForce({300, 0, 0}, ForceMode::Impulse);
    Rigidbody& spinning = make("spinning");
    spinning.addTorque({0, 10, 0}, ForceMode::Impulse);
    Rigidbody& pinned = make("pinned");
    pinned.constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ;
    // VelocityChange ignores the mass of 100, so the free y axis gets the full 5 and the two
    // frozen axes stay at 0.
    pinned.addForce({5, 5, 5}, ForceMode::VelocityChange);

    physics->step(0.02f);
    expectNear(impulse.velocity(), {0, 5, 0});
    expectNear(force.velocity(), {0, 0.1f, 0});
    expectNear(frozen.velocity(), {3, 0, 0});
    expectNear(frozen.angularVelocity(), {});
    EXPECT_EQ(frozen.transform().rotation(), Quat{});
    EXPECT_GT(spinning.angularVelocity().y, 0);
    EXPECT_GT(angleBetween(spinning.transform().rotation(), Quat{}), 0);
    expectNear(pinned.velocity(), {0, 5, 0});
    // Forces are used up by the step that applied them.
    physics->step(0.02f);
    // Still 0.1 after a second step; a force kept from one step to the next would have made it
    // 0.2.
    expectNear(force.velocity(), {0, 0.1f, 0});
    EXPECT_TRUE(frozen.freezeRotation());
    frozen.setFreezeRotation(false);
    // Freezing rotation is held in the same constraint flags, so releasing it leaves none set on
    // this body.
    EXPECT_EQ(frozen.constraints, RigidbodyConstraints::None);
}

TEST_F(PhysicsFixture, TorqueTurnsTheWayAngleAxisDoes) {
    auto& g = world.create("wheel");
    auto& rb = g.addComponent<Rigidbody>();
    rb.useGravity = false;
    // With drag the spin would slow down and end short of the quarter turn.
    rb.angularDrag = 0;
    rb.setAngularVelocity({0, kPi / 2, 0});  // a quarter turn per second about y
    // 50 steps of 0.02 s make one second, so pi / 2 radians per second ends at 90 degrees. The
    // comparison with angleAxis fixes the direction of turning too.
    for (int i = 0; i < 50; ++i) physics->step(0.02f);
    Quat expected = Quat::angleAxis(90, Vec3::up());
    EXPECT_LT(angleBetween(g.transform().rotation(), expected), 0.01f);
}

TEST_F(PhysicsFixture, BodiesFallOntoTheGroundAndRestThere) {
    BoxCollider& ground = box("ground", {0, -0.5f, 0}, {100, 1, 100});
    (void)ground;
    auto& crate = world.create("crate");
    crate.transform().setPosition({0, 3, 0});
    crate.addComponent<BoxCollider>();
    auto& rb = crate.addComponent<Rigidbody>();
    auto& log = crate.addComponent<Recorder>();
    // A tumbling part thrown sideways with a spin, as a crash does.
    auto& part = world.create("part");
    // Placed 5 units to the side and tilted, so it lands on a corner or edge away from the crate
    // and has to tip over before it can rest.
    part.transform().setPosition({5, 4, 0});
    part.transform().setRotation(Quat::euler(30, 20, 10));
    part.addComponent<BoxCollider>().size = {2, 0.5f, 1};
    auto& partBody = part.addComponent<Rigidbody>();
    partBody.addForce(Vec3::up() * 50);
    partBody.addForce(Vec3::right() * 30);
    partBody.addTorque(Vec3::right() * 10);

    world.runSeconds(6.0f);
    // The ground's top is at 0 and the crate is 1 high, so its centre comes to rest at 0.5.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(rb.velocity().length(), 0.05f);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), "collision enter ground");
    // The part lies flat on one of its faces, on the ground.
    Bounds b = part.getComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(b.min().y, 0, 0.03f);
    EXPECT_LT(partBody.velocity().length(), 0.05f);
    // The part measures 2 by 0.5 by 1. Lying flat, its top is at one of these three heights,
    // depending on the face it landed on; balanced on an edge it would match none of them.
    float highest = b.max().y;
    EXPECT_TRUE(std::fabs(highest - 0.5f) < 0.05f || std::fabs(highest - 1) < 0.05f || std::fabs(highest - 2) < 0.05f)
        << highest;
}

TEST_F(PhysicsFixture, GroundPlaneHoldsBodiesWithoutAGroundCollider) {
    // The plane stands in for a ground box. A body 2 high rests with its centre one unit above it,
    // at 2 + 1 = 3.
    physics->groundHeight = 2.0f;
    auto& g = world.create("box");
    g.transform().setPosition({0, 10, 0});
    g.addComponent<BoxCollider>().size = {1, 2, 1};
    g.addComponent<Rigidbody>();
    world.runSeconds(4.0f);
    EXPECT_NEAR(g.transform().position().y, 3.0f, 0.02f);
}

TEST_F(PhysicsFixture, ColliderAddedToAMeshTakesItsBox) {
    auto& g = world.create("body");
    // The mesh has to be on the object before the collider, because the collider takes over size
    // and centre when it is added. The object without a mesh at the end gets a unit cube instead.
    auto& f = g.addComponent<MeshFilter>();
    f.size = {3, 2, 10};
    f.center = {0, 1, 0};
    g.addComponent<MeshRenderer>();
    auto& c = g.addComponent<BoxCollider>();
    expectNear(c.size, {3, 2, 10});
    expectNear(c.center, {0, 1, 0});
    auto& plain = world.create("plain").addComponent<BoxCollider>();
    expectNear(plain.size, {1, 1, 1});
}

TEST_F(PhysicsFixture, PlacingABodyFromCodeIsTakenOver) {
    auto& g = world.create("car");
    auto& rb = g.addComponent<Rigidbody>();
    rb.useGravity = false;
    // This first step lets physics take up the body at the origin. If it then kept its own pose
    // over the transform's, the next step would pull the object back from 1000.
    physics->step(0.02f);
    g.transform().setPosition({1000, 1000, 1000});
    physics->step(0.02f);
    expectNear(g.transform().position(), {1000, 1000, 1000});

    // A body under a moving parent keeps its own place in the world.
    auto& parent = world.create("parent");
    auto& child = world.create("child", &parent.transform());
    auto& childBody = child.addComponent<Rigidbody>();
    childBody.useGravity = false;
    auto& parentBody = parent.addComponent<Rigidbody>();
    parentBody.useGravity = false;
    parentBody.setVelocity({10, 0, 0});
    // Ten steps of 0.02 s at 10 units per second move the parent by 2. Through the hierarchy that
    // would carry the child along, so physics has to hold the child's world position at 0.
    for (int i = 0; i < 10; ++i) physics->step(0.02f);
    expectNear(parent.transform().position(), {2, 0, 0});
    expectNear(child.transform().position(), {0, 0, 0});
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

// A train's parts all made loose at once, as the crash effect does: bodies
// with meshes nested inside other bodies' boxes, thrown up and sideways.
TEST_F(PhysicsFixture, ACrashedTrainsPartsSettleOnTheGround) {
    box("ground", {0, -0.5f, 0}, {400, 1, 400});
    auto& train = world.create("train");
    // A fixed seed gives the same throws on every run, so a failure can be repeated.
    Random draw(7);
    for (int car = 0; car < 6; ++car) {
        auto& body = world.create("car" + std::to_string(car), &train.transform());
        // Cars are 10 long and 10.5 apart, leaving gaps of 0.5. Half their height of 3 is 1.5, so
        // they start standing on the ground.
        body.transform().setLocalPosition({0, 1.5f, car * 10.5f});
        body.addComponent<MeshFilter>().size = {3, 3, 10};
        body.addComponent<MeshRenderer>();
        for (int part = 0; part < 3; ++part) {
            auto& p = world.create("part", &body.transform());
            // A part is 0.3 high and centred 1.6 above the car's centre, so its underside at 1.45
            // is already 0.05 inside the car's top at 1.5. The overlap at the start is deliberate
            // input for the solver.
            p.transform().setLocalPosition({0, 1.6f, part * 3.0f - 3});
            p.addComponent<MeshFilter>().size = {0.5f, 0.3f, 1};
            p.addComponent<MeshRenderer>();
        }
    }
    std::vector<Rigidbody*> bodies;
    // The search covers the whole tree under the train, so cars and their parts become separate
    // bodies although they stay parent and child.
    for (MeshRenderer* r : train.getComponentsInChildren<MeshRenderer>()) {
        r->gameObject().addComponent<BoxCollider>();
        auto& rb = r->gameObject().addComponent<Rigidbody>();
        rb.addForce(Vec3::up() * 50);
        Vec3 side = draw.range(1, 3) == 1 ? Vec3::right() : Vec3::left();
        rb.addForce(side * 30);
        rb.addTorque(side * 10);
        bodies.push_back(&rb);
    }
    // Six cars and 6 * 3 parts give 24. The check guards the loop below, which would pass on an
    // empty list.
    ASSERT_EQ(bodies.size(), 24u);
    world.runSeconds(12.0f);
    for (Rigidbody* rb : bodies) {
        Bounds b = rb->getComponent<BoxCollider>()->bounds();
        SCOPED_TRACE(rb->name());
        // Checked first and as an assertion, since comparing positions that are not finite would
        // say nothing useful.
        ASSERT_TRUE(std::isfinite(b.center.x) && std::isfinite(b.center.y) && std::isfinite(b.center.z));
        EXPECT_GT(b.min().y, -0.05f) << "nothing sinks through the ground";
        // The bound leaves room for a part that comes to rest on top of a car lying on its base,
        // whose roof is at 3.
        EXPECT_LT(b.min().y, 4.0f) << "everything came down";
        EXPECT_LT(rb->velocity().length(), 0.2f);
    }
}

}  // namespace
}  // namespace vk
