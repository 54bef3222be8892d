/*
 * Moves walkers along splines by hand and compares the distance they store with the position they
 * reach. Splines are built from child control points, walker fields are filled in, and a world
 * frame then starts the components; after that the tests call doUpdate() themselves, because a
 * walker does not step on its own. Fields that starting up would change, such as a negative speed,
 * are therefore written after that first frame. Further tests lay one spline parallel to another,
 * shape its heights, and load splines, walkers and boards from scene text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/spline/spline.h"
#include "platform/core/world.h"
#include "track/spline_item_placement.h"
#include "track/spline_walker_distance.h"

using namespace vk;

namespace {

// Creates the control points as children "CP0", "CP1" and so on, in the order given, with
// positions local to the spline's object. The spline is not usable on return: it initialises in a
// later world frame.
Spline& makeSpline(World& w, const std::vector<Vec3>& points, const char* name = "track") {
    GameObject& g = w.create(name);
    auto& s = g.addComponent<Spline>();
    int i = 0;
    for (const Vec3& p : points) w.create("CP" + std::to_string(i++), &g.transform()).transform().setLocalPosition(p);
    return s;
}

// 100 units along +z with uneven control points.
const std::vector<Vec3> kStraight{{0, 0, 0}, {0, 0, 7}, {0, 0, 40}, {0, 0, 52}, {0, 0, 100}};

// The world must stay declared before the spline, whose initialiser creates objects in it.
struct WalkerTest : ::testing::Test {
    World w;
    Spline& spline = makeSpline(w, kStraight);

    // Only fills in the fields. The walker takes its place on the spline when the world next runs
    // a frame, so tests call w.step() before they move it.
    SplineWalkerDistance& walker(float initial, float speed, SplineClamping mode = SplineClamping::Clamp,
                                 bool fast = false) {
        auto& wk = w.create("point").addComponent<SplineWalkerDistance>();
        wk.Spline = &spline;
        wk.InitialDistance = initial;
        wk.Speed = speed;
        wk.Clamping = mode;
        wk.FastInterpolation = fast;
        return wk;
    }
    // Steps the walker as a mover does, with one unit of time per step, so
    // Speed is the distance of each step.
    void steps(SplineWalkerDistance& wk, int n) {
        // Written on each call, so the duration left by a world frame run in between does not
        // matter.
        w.time().deltaTime = 1.0f;
        for (int i = 0; i < n; ++i) wk.doUpdate();
    }
};

}  // namespace

TEST_F(WalkerTest, StartsAtItsInitialDistanceOnceTheSplineIsInitialised) {
    // As the train builder does: copy the point, then give it spline and distance.
    GameObject& g = w.create("point");
    auto& wk = g.addComponent<SplineWalkerDistance>();
    wk.Spline = &spline;
    wk.InitialDistance = 40;
    wk.Speed = -3;
    wk.UpdateIn = SplineWalkerUpdate::Update;
    // A spline that starts after the walker: the walker waits for it.
    spline.gameObject().setActive(false);
    w.step();
    EXPECT_FALSE(spline.initialised());
    // The walker takes over its initial distance when it starts, even though the spline is not
    // ready; only the placement waits.
    EXPECT_EQ(wk.mDistance, 40.0f);
    EXPECT_EQ(wk.Speed, 3.0f);  // authored negative speed made positive
    EXPECT_EQ(wk.UpdateIn, SplineWalkerUpdate::None);
    EXPECT_EQ(g.transform().position(), Vec3{});  // still waiting
    wk.doUpdate();  // spline not initialised: nothing
    EXPECT_EQ(wk.mDistance, 40.0f);
    w.runFrames(3);
    EXPECT_EQ(g.transform().position(), Vec3{});  // no time-out, still waiting
    spline.gameObject().setActive(true);
    // Two frames allow for the spline starting in the first and the waiting walker being placed in
    // the second.
    w.step();
    w.step();
    EXPECT_TRUE(spline.initialised());
    EXPECT_LT(distance(g.transform().position(), Vec3{0, 0, 40}), 1e-3f);
    EXPECT_LT(angleBetween(g.transform().forward(), Vec3::forward()), 0.01f);
    EXPECT_EQ(wk.mDistance, 40.0f);
}

TEST_F(WalkerTest, WithoutSplineNeverMovesNorFails) {
    GameObject& g = w.create("lonely");
    g.transform().setPosition({1, 2, 3});
    auto& wk = g.addComponent<SplineWalkerDistance>();
    wk.Speed = 10;
    w.runFrames(3);
    steps(wk, 5);
    // Called directly as well, since placing must cope with a missing spline just as stepping
    // does.
    wk.InitPosAndRot();
    EXPECT_EQ(g.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(wk.mDistance, 0.0f);
}

TEST_F(WalkerTest, NeverStepsByItselfWhateverItsAuthoredPhase) {
    for (auto phase : {SplineWalkerUpdate::Update, SplineWalkerUpdate::LateUpdate, SplineWalkerUpdate::FixedUpdate}) {
        GameObject& g = w.create("authored");
        auto& wk = g.addComponent<SplineWalkerDistance>();
        wk.Spline = &spline;
        wk.InitialDistance = 10;
        wk.Speed = 5;
        wk.UpdateIn = phase;
        // A walker that obeyed its phase would show here: ten frames of 1/60 s at 5 units/s add
        // about 0.83 to the distance.
        w.runFrames(10);
        EXPECT_EQ(wk.UpdateIn, SplineWalkerUpdate::None);
        EXPECT_EQ(wk.mDistance, 10.0f);
        EXPECT_LT(distance(g.transform().position(), Vec3{0, 0, 10}), 1e-3f);
    }
}

TEST_F(WalkerTest, StepsBySpeedTimesFrameDuration) {
    auto& wk = walker(10, 6);
    w.step();
    w.step();
    wk.doUpdate();  // a 1/60 s frame at 6 units/s
    // 6 units/s for 1/60 s gives 0.1, on top of the initial 10.
    EXPECT_NEAR(wk.mDistance, 10.1f, 1e-4f);
    EXPECT_NEAR(wk.transform().position().z, 10.1f, 1e-4f);

    // A negative speed written by a mover runs backward while Forward stays set.
    wk.Speed = -2;
    steps(wk, 3);
    // Three steps of -2 from 10.1 end at 4.1. Dir() reports Forward and not the sign of the speed,
    // so it stays 1.
    EXPECT_NEAR(wk.mDistance, 4.1f, 1e-3f);
    EXPECT_TRUE(wk.Forward);
    EXPECT_EQ(wk.Dir(), 1);
    // Forward false reverses the sense of a positive speed.
    wk.setDir(-1);
    wk.Speed = 1;
    steps(wk, 1);
    // Direction and speed multiply: -1 times 1 takes 4.1 to 3.1.
    EXPECT_NEAR(wk.mDistance, 3.1f, 1e-3f);
    EXPECT_FALSE(wk.Forward);
}

// One step of speed units from the distance from, on the 100-unit track, with the distance and the
// Forward flag expected afterwards.
struct EndCase {
    const char* name;
    SplineClamping mode;
    float from, speed;
    bool forward;
    float expectDistance;
    bool expectForward;
};

TEST_F(WalkerTest, MovesPastTheEndsFollowClamping) {
    // A step from 96 by 10 aims at 106: clamped to 100, looped to 106 - 100 = 6, bounced to 200 -
    // 106 = 94. From 4 backward it aims at -6, giving 0, 94 and 6. A bounce flips Forward and
    // leaves the speed alone, so with speed -10 Forward turns false and the product of the two
    // becomes positive.
    const EndCase cases[] = {
        {"clamp at end", SplineClamping::Clamp, 96, 10, true, 100, true},
        {"clamp at start", SplineClamping::Clamp, 4, 10, false, 0, false},
        {"clamp at start, negative speed", SplineClamping::Clamp, 4, -10, true, 0, true},
        {"loop past end", SplineClamping::Loop, 96, 10, true, 6, true},
        {"loop past start", SplineClamping::Loop, 4, 10, false, 94, false},
        {"pingpong at end", SplineClamping::PingPong, 96, 10, true, 94, false},
        {"pingpong at start", SplineClamping::PingPong, 4, 10, false, 6, true},
        {"pingpong at start, negative speed", SplineClamping::PingPong, 4, -10, true, 6, false},
    };
    for (const auto& k : cases) {
        for (bool fast : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (fast ? " (fast)" : " (exact)"));
            auto& wk = walker(k.from, 0, k.mode, fast);
            w.step();
            // Set after the first frame, because a walker makes a negative speed positive when it
            // starts and the negative cases would be lost. The speed of 0 until then keeps it at
            // k.from.
            wk.Speed = k.speed;
            wk.Forward = k.forward;
            steps(wk, 1);
            EXPECT_NEAR(wk.mDistance, k.expectDistance, 1e-3f);
            EXPECT_EQ(wk.Forward, k.expectForward);
            EXPECT_NEAR(wk.transform().position().z, k.expectDistance, 1e-3f);
            // The next step carries the sense on: a clamped walker stays put,
            // a bounced one keeps going away from the end it bounced off.
            float before = wk.mDistance;
            steps(wk, 1);
            float moved = wk.mDistance - before;
            if (k.mode == SplineClamping::Clamp) {
                EXPECT_NEAR(moved, 0.0f, 1e-3f);
            } else if (k.mode == SplineClamping::PingPong) {
                // Bounced off the end, 94 goes on to 84; bounced off the start, 6 goes on to 16.
                // The threshold of 50 merely tells the two ends apart.
                EXPECT_NEAR(moved, k.expectDistance > 50 ? -10.0f : 10.0f, 1e-3f);
            }
        }
    }
}

TEST_F(WalkerTest, ADistanceWrittenBetweenStepsIsWhereTheNextStepStarts) {
    auto& wk = walker(10, 2);
    w.step();
    steps(wk, 1);
    EXPECT_NEAR(wk.Distance(), 12.0f, 1e-3f);
    // Going through the setter and writing mDistance directly, as below, have the same effect: the
    // next step adds to the stored value, here 70 + 2.
    wk.setDistance(70);
    steps(wk, 1);
    EXPECT_NEAR(wk.mDistance, 72.0f, 1e-3f);
    EXPECT_NEAR(wk.transform().position().z, 72.0f, 1e-3f);
    // Onto another spline between two steps.
    Spline& other = makeSpline(w, {{5, 0, 0}, {5, 0, 30}}, "other");
    wk.Spline = &other;
    // Spline and distance change together between two steps; a distance only has meaning on the
    // spline it was measured on.
    wk.mDistance = 20;
    steps(wk, 1);  // the new spline has not started yet: no step
    EXPECT_EQ(wk.mDistance, 20.0f);
    w.step();
    steps(wk, 1);
    EXPECT_LT(distance(wk.transform().position(), Vec3{5, 0, 22}), 1e-3f);
}

TEST_F(WalkerTest, StandingStillDoesNotCreepOnACurve) {
    Spline& curve = makeSpline(w, {{0, 0, 0}, {10, 0, 40}, {40, 2, 70}, {90, 0, 80}, {150, -3, 60}}, "curve");
    for (bool fast : {false, true}) {
        auto& wk = walker(0, 0, SplineClamping::Clamp, fast);
        wk.Spline = &curve;
        w.step();
        for (float start : {17.3f, 101.9f}) {
            wk.mDistance = start;
            // The speed is 0, so the distance must not move. Deriving it anew from the curve in
            // each step would pile up rounding: 1e-4 over 20000 steps leaves 5e-9 per step.
            steps(wk, 20000);
            EXPECT_NEAR(wk.mDistance, start, 1e-4f) << (fast ? "fast " : "exact ") << start;
        }
    }
}

TEST_F(WalkerTest, OrientationFollowsTheCurveWhenAsked) {
    Spline& curve = makeSpline(w, {{0, 0, 0}, {0, 0, 30}, {30, 0, 60}, {60, 0, 60}}, "curve");
    auto& wk = walker(0, 0);
    wk.Spline = &curve;
    w.step();
    // Twelve steps of 5 cover 60 units. The control points alone are about 102 apart along the
    // path, so the walker stays clear of the end, where clamping would stop it.
    wk.Speed = 5;
    for (int i = 0; i < 12; ++i) {
        steps(wk, 1);
        double tf = curve.distanceToTF(wk.mDistance);
        EXPECT_LT(angleBetween(wk.transform().forward(), curve.tangent(tf)), 0.05f) << i;
    }
    // The walker moves on through the bend, but its rotation must stay exactly as it was, hence
    // the comparison without tolerance.
    wk.SetOrientation = false;
    Quat held = wk.transform().rotation();
    steps(wk, 3);
    EXPECT_EQ(wk.transform().rotation(), held);
}

TEST(SplineWalkerRegistry, FieldsAreRegisteredUnderTheirNames) {
    const ComponentInfo* info = ComponentRegistry::global().find("SplineWalkerDistance");
    ASSERT_NE(info, nullptr);
    // Scene data addresses fields by these names, as the loading test below does, so renaming one
    // would break authored scenes.
    for (const char* f : {"Spline", "Clamping", "SetOrientation", "FastInterpolation", "InitialDistance", "Speed",
                          "Forward", "UpdateIn"})
        EXPECT_NE(info->field(f), nullptr) << f;
}

// ---- The parallel-spline authoring aid

namespace {
// The source has five control points and the result four, so every result point has a counterpart.
// The result starts as a short line, far from where the aid should put it.
struct PlacementTest : ::testing::Test {
    World w;
    Spline& source = makeSpline(w, {{0, 0, 0}, {0, 0, 40}, {30, 0, 80}, {80, 0, 100}, {140, 0, 100}}, "source");
    Spline& result = makeSpline(w, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, "result");
    SplineItemPlacement& aid = w.create("aid").addComponent<SplineItemPlacement>();
    PlacementTest() {
        aid.sourceSpline = &source;
        aid.resultSpline = &result;
    }
};
}  // namespace

TEST_F(PlacementTest, LaysTheResultParallelToTheSource) {
    LogCapture log;
    aid.ofset = 5;
    w.step();
    aid.setObjects();
    // The aid finishes its work over the following frames, so the result is checked only after
    // they have run.
    w.runFrames(3);
    for (size_t i = 0; i < result.controlPointCount(); ++i) {
        Vec3 src = source.controlPoint(i).position();
        Vec3 res = result.controlPoint(i).position();
        // Up cross tangent points to the right of travel: (0,1,0) x (0,0,1) = (1,0,0), which puts
        // the first point at (5,0,0) for an offset of 5.
        Vec3 side = cross(Vec3::up(), source.tangent(source.distanceToTF(source.controlPointDistance(i))));
        EXPECT_LT(distance(res, src + side.normalized() * 5.0f), 1e-3f) << i;
    }
    EXPECT_LT(distance(result.controlPoint(0).position(), Vec3{5, 0, 0}), 1e-3f);  // right of +z is +x
    EXPECT_LT(distance(result.point(0), Vec3{5, 0, 0}), 1e-3f);  // refreshed at once
    EXPECT_TRUE(log.contains("different Splines assigned"));
    EXPECT_EQ(w.find("temp"), nullptr);
}

TEST_F(PlacementTest, RefusesASourceWithFewerControlPoints) {
    LogCapture log;
    // Two more children give the result six control points against the source's five, so the last
    // one would have no counterpart.
    w.create("CP4", &result.transform());
    w.create("CP5", &result.transform());
    aid.setObjects();
    w.runFrames(2);
    // The refusal comes before anything is moved: the point keeps its authored position and no
    // temporary object stays behind.
    EXPECT_EQ(result.controlPoint(1).localPosition(), (Vec3{0, 0, 1}));
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_EQ(w.find("temp"), nullptr);
}

TEST_F(PlacementTest, ShapesHeightsAsARamp) {
    for (int i = 0; i < 4; ++i) w.create("CPx", &result.transform());  // 8 children
    LogCapture log;
    // Up to startPoint the height is minHeight, from endPoint on it is maxHeight, and between them
    // it grows by perHeight: index 3 gets 2 + 1 = 3 and index 4 gets 4.
    aid.minHeight = 2;
    aid.maxHeight = 10;
    aid.startPoint = 2;
    aid.endPoint = 5;
    aid.setHeight();
    w.runFrames(2);
    const float expect[] = {2, 2, 2, 3, 4, 10, 10, 10};  // perHeight (10 - 2) / 8 = 1
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(result.controlPoint(i).localPosition().y, expect[i]) << i;
    EXPECT_EQ(result.controlPoint(1).localPosition().z, 1.0f);  // other coordinates kept
    EXPECT_TRUE(log.contains("perHeight: 1"));
}

// ---- Authored data: a route's spline, a bogie point and a board

TEST(SplineData, SplinesWalkersAndAlignsLoadFromAScene) {
    World w;
    // The walker refers to the spline by the id of its object and the board by the id of the
    // component; both forms must resolve to the same Spline.
    const char* text = R"({"format": "velkira-scene", "version": 1, "objects": [
      {"id": "sp", "name": "Track 1", "position": [10, 0, 0],
       "components": [{"type": "Spline", "id": "spc"}],
       "children": [{"name": "CP000", "position": [0, 0, 0]}, {"name": "CP001", "position": [0, 0, 60]},
                    {"name": "CP002", "position": [0, 0, 100]}]},
      {"name": "EnginePoint",
       "components": [{"type": "SplineWalkerDistance", "fields": {"Spline": {"ref": "sp"}, "Clamping": "PingPong",
                       "InitialDistance": 30, "Speed": -4, "FastInterpolation": true, "UpdateIn": "Update"}}]},
      {"name": "Board",
       "components": [{"type": "SplineAlign", "fields": {"spline": {"ref": "spc"}, "distance": 75}}]}]})";
    auto roots = Loader::readScene(w, text, "inline");
    ASSERT_EQ(roots.size(), 3u);
    // The loaded roots do not belong to the world until they are adopted, and the move hands over
    // ownership. References between them must survive this.
    GameObject& track = w.adopt(std::move(roots[0]));
    GameObject& point = w.adopt(std::move(roots[1]));
    GameObject& board = w.adopt(std::move(roots[2]));
    w.runFrames(2);
    auto* wk = point.getComponent<SplineWalkerDistance>();
    ASSERT_NE(wk, nullptr);
    EXPECT_EQ(wk->Spline.get(), track.getComponent<Spline>());
    EXPECT_EQ(wk->Clamping, SplineClamping::PingPong);
    EXPECT_TRUE(wk->FastInterpolation);
    EXPECT_EQ(wk->UpdateIn, SplineWalkerUpdate::None);
    EXPECT_EQ(wk->Speed, 4.0f);
    // The control points are local to the track object at x = 10, so distance 30 lies at (10, 0,
    // 30) in the world.
    EXPECT_LT(distance(point.transform().position(), Vec3{10, 0, 30}), 1e-3f);
    EXPECT_LT(distance(board.transform().position(), Vec3{10, 0, 75}), 1e-3f);
    EXPECT_NEAR(track.getComponent<Spline>()->length(), 100.0f, 1e-3f);

    const char* bad = R"({"format": "velkira-scene", "version": 1, "objects": [{"name": "p",
       "components": [{"type": "SplineWalkerDistance", "fields": {"Clamping": "Bounce"}}]}]})";
    // An unknown enum name stops the load with an error instead of falling back to a default mode.
    EXPECT_THROW(Loader::readScene(w, bad, "bad.json"), LoadError);
}
