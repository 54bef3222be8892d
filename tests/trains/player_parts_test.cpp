// The small parts of the player's train: the run score, the door leaves and
// the engine's power step.

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "trains/door_script.h"
#include "trains/engine_power_calculation.h"
#include "trains/score_manager.h"

namespace vk {
namespace {

TEST(RunScore, CountsEpisodesComfortAndMissedStations) {
    World w;
    auto& sm = w.create("ScoreManager").addComponent<ScoreManager>();
    // A value other than the full score, so that the 100 expected below can come only from Init().
    sm.comfort = 3;
    sm.Init();
    EXPECT_EQ(sm.comfort, 100);
    EXPECT_EQ(sm.missedStationID, ScoreManager::kNoStation);

    // Two unbroken runs of true, three and two calls long, cost one penalty each rather than one
    // per call. The false between them is what makes the second run a new episode.
    for (bool b : {true, true, true, false, true, true}) sm.PenaliseForSpeed(b);
    EXPECT_EQ(sm.speedPenalty, 2);
    EXPECT_EQ(sm.speedPenaltyCheck, 2);

    // Each charge takes 2 points, so 50 of them use up the 100 and the 51st has to leave the score
    // at 0 instead of going negative.
    for (int i = 0; i < 51; ++i) sm.PenaliseForComfort();
    EXPECT_EQ(sm.comfort, 0);

    // Only a change of station counts: 5, 7 and 5 again give three, while the repeated 5 at the
    // start is not charged twice. The score compares with the last missed station, not with a list
    // of all of them.
    for (int id : {5, 5, 7, 5}) sm.PenaliseForStationMissed(id);
    EXPECT_EQ(sm.stationMissedPenalty, 3);
}

TEST(RunScore, StopAccuracyFallsLinearlyToZeroAndNeverBelow) {
    // The score follows 100 * (1 - |d| / 30): 7.5 units off gives 75, and 15 to either side gives
    // 50. At 29.9 about 0.33 is left, which becomes 0, and 15000 shows that the result is held at
    // zero.
    struct Case { float d; int want; } cases[] = {
        {0, 100}, {-0, 100}, {15, 50}, {-15, 50}, {29.9f, 0}, {7.5f, 75}, {30, 0}, {15000, 0}};
    for (auto& c : cases) EXPECT_EQ(ScoreManager::stopAccuracy(c.d), c.want) << c.d;
}

class DoorLeaves : public ::testing::Test {
protected:
    // The angle and both flags are set before the step that starts the component, so the leaf
    // starts with its final setup. Earlier leaves stay in the same world and are stepped along
    // with the new one.
    DoorScript& leaf(bool clockwise, bool right, float z) {
        GameObject& o = w.create("leaf");
        o.transform().setLocalEulerAngles({0, 0, z});
        auto& d = o.addComponent<DoorScript>();
        d.clockwise = clockwise;
        d.right = right;
        w.step();  // starts it: speed 2
        return d;
    }
    float z(const DoorScript& d) const { return d.transform().localEulerAngles().z; }
    World w;
};

TEST_F(DoorLeaves, RightClockwiseOpensTwoDegreesAFrameToExactly270) {
    DoorScript& d = leaf(true, true, 180);
    EXPECT_EQ(d.speed, 2);
    d.OpenDoor();
    // OpenDoor() takes the first two degrees itself, before a frame has run. The 90 degrees need
    // 45 moves, so the 60 frames below also show that the leaf stays at its end angle.
    EXPECT_NEAR(z(d), 182, 1e-3);
    w.step();
    EXPECT_NEAR(z(d), 184, 1e-3);
    w.runFrames(60);
    EXPECT_NEAR(z(d), 270, 1e-3);
    d.CloseDoor();
    w.runFrames(60);
    EXPECT_NEAR(z(d), 180, 1e-3);
}

TEST_F(DoorLeaves, EveryLeafSwingsBetweenItsClosedAndOpenAngles) {
    struct Case { bool clockwise, right; float closed, open; } cases[] = {
        {true, true, 180, 270}, {true, false, 0, 90}, {false, true, 180, 90}, {false, false, 0, 270}};
    for (auto& c : cases) {
        DoorScript& d = leaf(c.clockwise, c.right, c.closed);
        EXPECT_EQ(d.closedAngle(), c.closed);
        EXPECT_EQ(d.openAngle(), c.open);
        d.OpenDoor();
        w.runFrames(60);
        // The stored angle may lie outside 0 to 360, so it is wrapped before comparing.
        EXPECT_NEAR(std::fmod(z(d) + 360, 360), c.open, 1e-3) << c.clockwise << c.right;
        d.CloseDoor();
        w.runFrames(60);
        float back = std::fmod(z(d) + 360, 360);
        // A leaf closing to 0 may end a hair below it and wrap to about 359.9995. Taking 360 off
        // turns that into -0.0005, which is within the tolerance.
        EXPECT_NEAR(back > 359 ? back - 360 : back, c.closed, 1e-3) << c.clockwise << c.right;
    }
}

TEST_F(DoorLeaves, LeftAnticlockwiseJumpsTo358AndAnOpenLeafEndsAtOnce) {
    DoorScript& d = leaf(false, false, 0);
    d.OpenDoor();
    // This leaf goes from 0 down to 270, so it starts from the other side of the wrap and its
    // angle can then simply fall.
    EXPECT_NEAR(z(d), 356, 1e-3);  // 358, then the first step
    DoorScript& open = leaf(true, true, 270);
    open.OpenDoor();
    EXPECT_NEAR(z(open), 270, 1e-3);
}

TEST(EnginePower, PowerIsTruncatedAndScaledByThrottle) {
    World w;
    auto& p = w.create("EnginePower").addComponent<EnginePowerCalculation>();
    p.top_speed = 100;
    p.max_power = 200;
    // The new speed is speed + trunc(f * max_power * throttle) / 100 * seconds, with f read at
    // speed / top_speed. At 10 km/h f is 0.95, and 0.95 * 200 * 0.004 = 0.76 is cut to 0.
    p.power_curve = AnimationCurve::linear({{0, 1}, {1, 0.5f}});
    // f(0) = 1: 200 hundredths at full throttle over 0.5 s.
    EXPECT_FLOAT_EQ(p.calculateSpeed(0, 1, 0.5f), 1.0f);
    // f(0.5) = 0.75; 0.75 * 200 * 0.3 = 45.
    EXPECT_FLOAT_EQ(p.calculateSpeed(50, 0.3f, 1), 50.45f);
    // A product below 1 gives no power.
    EXPECT_FLOAT_EQ(p.calculateSpeed(10, 0.004f, 1), 10);
    // Beyond the curve's last key the factor holds (400 km/h is ratio 4).
    EXPECT_FLOAT_EQ(p.calculateSpeed(400, 1, 1), 401);
}

TEST(EnginePower, TheBuiltInEngineOutrunsTheLineSpeed) {
    World w;
    GameObject* engine = w.instantiateTemplate("Engines/MumbaiEMU");
    ASSERT_NE(engine, nullptr);
    GameObject* power = engine->findChild("EnginePower");
    ASSERT_NE(power, nullptr);
    auto* p = power->getComponent<EnginePowerCalculation>();
    ASSERT_NE(p, nullptr);
    // Full throttle against the drag of 2% of the speed a second.
    float v = 0, at80 = -1;
    const float dt = 1.0f / 60;
    // Ten minutes of 1/60 s steps, long enough for power and drag to balance. At 100 km/h the drag
    // takes 2 km/h a second, so the final speed tells how much power the curve leaves there.
    for (int i = 0; i < 60 * 600; ++i) {
        v = p->calculateSpeed(v, 1, dt);
        v -= 0.02f * v * dt;
        if (at80 < 0 && v >= 80) at80 = i * dt;
    }
    EXPECT_GT(v, 90);
    EXPECT_LT(v, 110);
    EXPECT_GT(at80, 30);  // a suburban train, not a sports car
    EXPECT_LT(at80, 120);
}

}  // namespace
}  // namespace vk
