// Physics at its edges: sleeping bodies woken by what moves or vanishes,
// triggers and walls passed within one step, and scale under rotated parents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/media/physics.h"
#include "platform/media/render.h"
#include "physics_fixture.h"

namespace vk {
namespace {

// Moves its object along x by `speed` units per second at each fixed step.
class Pusher : public Component {
    VK_COMPONENT(Pusher)
public:
    float speed = 0;
    void fixedUpdate() override {
        Vec3 p = transform().position();
        // The pusher is moved through its transform, not by a velocity, so physics has to notice
        // the new place by itself. At speed 2 and a step of 1/60 s it advances 1/30 unit a step.
        transform().setPosition(p + Vec3{speed * world().time().fixedDeltaTime, 0, 0});
    }
};
VK_REGISTER_COMPONENT(Pusher)

class TriggerLog : public Component, public PhysicsListener {
    VK_COMPONENT(TriggerLog)
public:
    std::vector<std::string> events;
    void onTriggerEnter(Collider& o) override { events.push_back("enter " + o.name()); }
    void onTriggerExit(Collider& o) override { events.push_back("exit " + o.name()); }
};
VK_REGISTER_COMPONENT(TriggerLog)

struct PhysicsEdges : test::PhysicsFixture {
    void SetUp() override {
        PhysicsFixture::SetUp();
        // The step length is fixed here because the speeds in the tests are chosen against it: 600
        // units per second is 10 units a step.
        world.time().fixedDeltaTime = 1.0f / 60;
    }
    // Adds a new Rigidbody to the collider's object, so call it once per object. The returned
    // reference lets a caller go on to set a velocity.
    Rigidbody& body(BoxCollider& c, bool kinematic = false, bool gravity = true) {
        auto& rb = c.gameObject().addComponent<Rigidbody>();
        rb.isKinematic = kinematic;
        rb.useGravity = gravity;
        return rb;
    }
};

TEST_F(PhysicsEdges, AKinematicPusherWakesAndPushesASleepingCrate) {
    box("ground", {0, -0.5f, 0}, {100, 1, 100});
    // The crate starts in contact: its bottom is at 0.5 - 0.5 = 0, the ground's top at -0.5 + 0.5
    // = 0. The 1.5 s are there for it to fall asleep, which the assertion below needs as its
    // starting point.
    BoxCollider& crate = box("crate", {0, 0.5f, 0});
    Rigidbody& crateBody = body(crate);
    world.runSeconds(1.5f);
    ASSERT_TRUE(crateBody.isSleeping());

    // The pusher's front face starts at -2.5 and the crate's near face is at -0.5, so at 2 units
    // per second they meet after about one second, when the crate is asleep.
    BoxCollider& pusher = box("pusher", {-3, 0.5f, 0}, {1, 1, 3});
    body(pusher, true, false);
    pusher.gameObject().addComponent<Pusher>().speed = 2;
    world.runSeconds(4.0f);  // the pusher ends at x = 5

    // Fails only for a crate that is asleep and still near its start. With the pusher's centre at
    // 5, a crate touching it has its centre at 6; the 0.9 below leaves 0.1 for overlap.
    EXPECT_FALSE(crateBody.isSleeping() && crate.transform().position().x < 1);
    // The crate is ahead of the pusher, not inside or behind it.
    EXPECT_GT(crate.transform().position().x, pusher.transform().position().x + 0.9f);
}

TEST_F(PhysicsEdges, TakingAwayTheSupportWakesWhatRestsOnIt) {
    enum class Removal { DisableCollider, DeactivateObject, DestroyObject };
    // Each way of removal gets its own world, so every case begins with a table in place and a
    // crate that has gone to sleep on it.
    for (Removal how : {Removal::DisableCollider, Removal::DeactivateObject, Removal::DestroyObject}) {
        World w;
        Physics& p = Physics::install(w);
        (void)p;
        auto& tableObj = w.create("table");
        tableObj.transform().setPosition({0, 2, 0});
        auto& table = tableObj.addComponent<BoxCollider>();
        table.size = {4, 0.2f, 4};
        auto& crateObj = w.create("crate");
        // The table's top is at 2 + 0.1 = 2.1 and the crate's bottom at 2.6 - 0.5 = 2.1, so the
        // crate rests from the start.
        crateObj.transform().setPosition({0, 2.6f, 0});
        crateObj.addComponent<BoxCollider>();
        auto& crate = crateObj.addComponent<Rigidbody>();
        w.runSeconds(1.5f);
        ASSERT_TRUE(crate.isSleeping()) << static_cast<int>(how);
        float restY = crateObj.transform().position().y;

        if (how == Removal::DisableCollider) table.setEnabled(false);
        if (how == Removal::DeactivateObject) tableObj.setActive(false);
        if (how == Removal::DestroyObject) w.destroy(tableObj);
        w.runSeconds(0.5f);
        // Half a second of free fall is about 1.2 units, so a drop of 0.5 leaves room for a late
        // wake-up, while a crate left asleep stays at restY and fails.
        EXPECT_LT(crateObj.transform().position().y, restY - 0.5f) << static_cast<int>(how);
    }
}

TEST_F(PhysicsEdges, ATriggerPassedWithinOneStepIsEnteredAndLeft) {
    BoxCollider& gate = box("gate", {0, 0, 0}, {0.2f, 4, 4}, true);
    auto& log = gate.gameObject().addComponent<TriggerLog>();

    // Fast: 10 units a step against a gate 0.2 units thick.
    BoxCollider& bullet = box("bullet", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
    // One step carries the bullet from x = -5 to x = 5. It overlaps the gate at neither end, so a
    // test of end positions alone would miss it. Gravity is off to keep the path straight.
    body(bullet, false, false).setVelocity({600, 0, 0});
    world.runSeconds(0.1f);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter bullet", "exit bullet"}));
    world.destroy(bullet.gameObject());
    // These steps run before the log is cleared, so anything the bullet's removal reports is not
    // counted against the token.
    world.runSeconds(0.05f);

    // Placed from code on the far side between two steps.
    log.events.clear();
    BoxCollider& token = box("token", {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
    body(token, true, false);
    // The token has to be stepped at x = -3 first; that gives physics a known starting place for
    // the crossing that follows.
    world.runSeconds(0.05f);
    token.transform().setPosition({3, 0, 0});
    world.runSeconds(0.05f);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter token", "exit token"}));

    // Beside the gate, no crossing.
    log.events.clear();
    // The gate reaches to z = 2. The first move stays at x = 3 and the second crosses x = 0 at z =
    // 10, so neither path touches it.
    token.transform().setPosition({3, 0, 10});
    world.runSeconds(0.05f);
    token.transform().setPosition({-3, 0, 10});
    world.runSeconds(0.05f);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(PhysicsEdges, AFastBodyStopsAtAThinWall) {
    struct Case {
        float speed;
        float wallThickness;
    };
    // The bodies cover about 1.67, 6.67 and 0.5 units a step. From -4, the first goes from -0.67
    // to 1.0 and the second from -4 to 2.67, both clearing the wall between two step ends. The
    // third is slow enough to be found inside its wall.
    for (Case c : {Case{100, 0.2f}, Case{400, 0.05f}, Case{30, 1.0f}}) {
        World w;
        Physics::install(w);
        w.time().fixedDeltaTime = 1.0f / 60;
        auto& wall = w.create("wall");
        wall.addComponent<BoxCollider>().size = {c.wallThickness, 10, 10};
        auto& ball = w.create("ball");
        ball.transform().setPosition({-4, 0, 0});
        ball.addComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        auto& rb = ball.addComponent<Rigidbody>();
        rb.useGravity = false;
        rb.setVelocity({c.speed, 0, 0});
        w.runSeconds(1.0f);
        // The centre is compared with the wall's near face. A ball resting against the 0.2 wall
        // has its centre near -0.35, so the check tolerates some overlap, and a ball that bounced
        // back passes too.
        EXPECT_LT(ball.transform().position().x, -c.wallThickness / 2) << c.speed << " through " << c.wallThickness;
    }
}

TEST_F(PhysicsEdges, ARotatedChildUnderAStretchedParentGetsItsOwnAxesScale) {
    auto& parent = world.create("parent");
    parent.transform().setLocalScale({2, 1, 1});
    auto& child = world.create("child", &parent.transform());
    child.transform().setLocalRotation(Quat::euler(0, 90, 0));
    child.transform().setLocalScale({1, 3, 1});
    Vec3 s = child.transform().lossyScale();
    // The child's x lies along the parent's z (not stretched), its z along the parent's x.
    EXPECT_NEAR(s.x, 1, 1e-4f);
    // The child's own 3 along y is untouched by a turn about y, while z takes the parent's 2 times
    // its own 1.
    EXPECT_NEAR(s.y, 3, 1e-4f);
    EXPECT_NEAR(s.z, 2, 1e-4f);

    // The collider and the mesh's bounds follow: 2 wide along world x.
    auto& c = child.addComponent<BoxCollider>();
    c.size = {1, 1, 1};
    // Bounds are measured along the world's axes, so the child's z extent of 2 shows up as x and
    // its x extent of 1 as z.
    Bounds b = c.bounds();
    EXPECT_NEAR(b.size.x, 2, 1e-3f);
    EXPECT_NEAR(b.size.y, 3, 1e-3f);
    EXPECT_NEAR(b.size.z, 1, 1e-3f);

    // Uniform parents and unrotated children keep the plain product.
    auto& uniform = world.create("uniform");
    uniform.transform().setLocalScale({2, 2, 2});
    auto& turned = world.create("turned", &uniform.transform());
    turned.transform().setLocalRotation(Quat::euler(30, 60, 10));
    turned.transform().setLocalScale({1, -1, 0.5f});
    // The products are 2 * 1, 2 * -1 and 2 * 0.5. The negative y has to keep its sign, which a
    // scale taken from axis lengths alone would lose.
    Vec3 u = turned.transform().lossyScale();
    EXPECT_NEAR(u.x, 2, 1e-5f);
    EXPECT_NEAR(u.y, -2, 1e-5f);
    EXPECT_NEAR(u.z, 1, 1e-5f);
}

}  // namespace
}  // namespace vk
