// The crash effect: the C key, what is switched off and what is thrown.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/media/input.h"
#include "platform/media/input_script.h"
#include "platform/core/log.h"
#include "platform/media/physics.h"
#include "platform/media/render.h"
#include "scene/game.h"
#include "support/network_fixture.h"
#include "track/spline_walker_distance.h"
#include "trains/crash_manager.h"
#include "trains/train_controller.h"

namespace vk {
namespace {

using testing::NetworkFixture;

// Exercises the crash effect on a train point of the shared network, placed under a container with
// meshed parts and one child without a mesh. SetUp installs physics and input in the world before
// the crash manager is made from its template, then steps once so that a test starts from a
// running scene. A test reaches the effect either by a C key press, which finds the train through
// Game::player, or by calling CrashEffect directly. Game::player outlives the fixture's world, so
// TearDown resets it.
class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        Physics::install(net.world);
        input = &installInput(net.world);
        ASSERT_TRUE(net.settle());
        container = &net.world.create("trainPlayer");
        front = &net.addTrainPoint("player", *net.splineA, 300);
        front->transform().setParent(&container->transform());
        for (int i = 0; i < kParts; ++i) {
            GameObject& part = net.world.create("part" + std::to_string(i), &container->transform());
            // The parts stand 5 units apart behind the front point: part 0 at z 300, part 23 at
            // 185.
            part.transform().setPosition({0, 1, 300.0f - 5 * i});
            part.addComponent<MeshFilter>();
            part.addComponent<MeshRenderer>();
        }
        plain = &net.world.create("no mesh", &container->transform());
        GameObject* made = net.world.instantiateTemplate("CrashManager");
        ASSERT_NE(made, nullptr);
        crash = made->getComponent<CrashManager>();
        ASSERT_NE(crash, nullptr);
        net.world.step();
    }
    void TearDown() override { Game::player.reset(); }

    // The test expects parts on both sides. With even, independent draws, all 24 would land on one
    // side about once in 8 million runs; a small count would make that check fail now and then.
    static constexpr int kParts = 24;
    NetworkFixture net;
    Input* input = nullptr;
    GameObject* container = nullptr;
    TrackItem* front = nullptr;
    GameObject* plain = nullptr;
    CrashManager* crash = nullptr;
};

TEST_F(CrashTest, KeyCCrashesThePlayersTrain) {
    Game::player = &front->gameObject();
    // Pressed before the step and released after it, so a single step sees the key go down.
    input->pressKey(Key::C);
    net.world.step();
    input->releaseKey(Key::C);

    EXPECT_FALSE(front->getComponent<TrainController>()->enabled());
    EXPECT_FALSE(front->getComponent<SplineWalkerDistance>()->enabled());
    EXPECT_FALSE(front->enabled());
    // The train keeps its place in the track list.
    auto names = net.namesOn(*net.trackA);
    EXPECT_NE(std::find(names.begin(), names.end(), "player"), names.end());
    EXPECT_EQ(plain->getComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(plain->getComponent<BoxCollider>(), nullptr);

    // Long enough for the throw to show as velocity, short enough that the parts are still rising
    // when the upward speed is checked.
    net.world.runFrames(3);
    int left = 0, right = 0;
    for (auto* r : container->getComponentsInChildren<MeshRenderer>()) {
        auto* body = r->getComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_NE(r->getComponent<BoxCollider>(), nullptr);
        EXPECT_GT(body->velocity().y, 0.0f) << r->name();  // thrown up, still rising
        (body->velocity().x > 0 ? right : left)++;
        EXPECT_NE(body->angularVelocity().x, 0.0f);
    }
    // The side is drawn for every part.
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST_F(CrashTest, ExistingBodiesAreReplaced) {
    auto& old = net.world.create("with body", &container->transform());
    old.addComponent<MeshFilter>();
    old.addComponent<MeshRenderer>();
    // Gravity off marks the old body: the check for gravity on further down could not pass if this
    // one were kept.
    old.addComponent<Rigidbody>().useGravity = false;
    net.world.step();
    crash->CrashEffect(&front->gameObject());
    net.world.step();
    auto bodies = old.getComponents<Rigidbody>();
    // Exactly one: two would mean the new body was added beside the old one.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(bodies[0]->useGravity);
}

TEST_F(CrashTest, KeyBeforeThePlayersTrainExistsDoesNothing) {
    Game::player.reset();
    // Capturing starts before the key press, so an exception logged during the step is counted.
    LogCapture logs;
    input->pressKey(Key::C);
    net.world.step();
    EXPECT_EQ(logs.count(LogLevel::Exception), 0u);
    EXPECT_TRUE(front->getComponent<TrainController>()->enabled());
    for (auto* r : container->getComponentsInChildren<MeshRenderer>()) EXPECT_EQ(r->getComponent<Rigidbody>(), nullptr);
}

}  // namespace
}  // namespace vk
