// The train and coach movers on the shared network: switches taken with every
// point on the right spline, crossings reported to the path finder, the
// leaving frame's step, reversing, a buffer stop, inactive and disabled movers.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>

#include "support/train_fixture.h"
#include "track/spline_walker_distance.h"
#include "track/train_path_finder.h"
#include "trains/speed_limit_controller.h"

namespace vk::testing {
namespace {

SplineWalkerDistance& walkerOf(TrackItem* p) { return *p->getComponent<SplineWalkerDistance>(); }

class TrainMoverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net.settle()); }

    // Counts every crossing the train's path finder announces, by item name.
    void recordCrossings(TrainController& mover) {
        mover.pathFinder->trackItemCrossed.subscribe([this](TrackItem* item) {
            crossings[item ? item->gameObject().parent() && item->name().rfind("CP", 0) == 0
                                 ? item->gameObject().parent()->name() + "/" + item->name()
                                 : item->name()
                           : std::string("<none>")]++;
        });
    }

    TrainFixture net;
    std::map<std::string, int> crossings;
};

struct SwitchCase {
    const char* name;
    size_t platform;           // where the train is built
    bool reverseFirst;         // reverse in place before leaving (runs the other way)
    bool reauthorCrossover;    // the crossover admits backward at CP000, forward at its far end
    const char* sw;            // the switch taken
    Spline* NetworkFixture::*exitTrack;
    float exitAt;              // the exit item's distance on its track
    Direction exitDirection;   // every point's direction once past
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SwitchCrossing : public TrainMoverTest, public ::testing::WithParamInterface<SwitchCase> {};

// A train of an engine and two coaches takes a switch: every point follows it
// onto the connecting spline and off onto the other track, keeps its car
// spacing, steps the right way in the very frame it leaves, and each switch
// end is announced twice (by the front point and by the last point's release).
TEST_P(SwitchCrossing, EveryPointFollowsTheSwitchAndTheEndsAreReportedTwice) {
    const SwitchCase& c = GetParam();
    ConnectingTrack* sw = std::string(c.sw) == "Swapped Switch" ? net.swapped : net.crossover;
    if (c.reauthorCrossover) {
        // Enter at CP000 travelling backward, leave at the far end still backward:
        // the connecting spline runs against the train's sense on both tracks.
        net.crossover->directionCompatible = {Direction::backward, Direction::forward};
    }
    sw->switchTracks = true;
    BuiltTrain t = net.build(c.platform, 2);
    if (c.reverseFirst) net.builder->SwappingTrainOnepoint(*t.front->getComponent<TrackItem>());
    recordCrossings(*t.mover);
    auto points = t.points();
    Spline* exitTrack = net.*c.exitTrack;

    struct Seen { bool onConnecting = false; bool left = false; float lastDistance = 0; };
    std::vector<Seen> seen(points.size());
    t.driver->kmh = 60;
    bool ok = net.runUntil(
        [&] {
            for (size_t i = 0; i < points.size(); ++i) {
                SplineWalkerDistance& w = walkerOf(points[i]);
                if (w.Spline.get() == sw->spline.get()) seen[i].onConnecting = true;
                if (seen[i].onConnecting && w.Spline.get() == exitTrack) {
                    const float d = w.mDistance;
                    if (!seen[i].left) {
                        // The leaving frame: placed at the exit and stepped away from it.
                        EXPECT_TRUE(c.exitDirection == Direction::forward ? d >= c.exitAt - 0.05f : d <= c.exitAt + 0.05f)
                            << "point " << i << " stepped back toward the switch: " << d;
                    } else {
                        EXPECT_TRUE(c.exitDirection == Direction::forward ? d > seen[i].lastDistance
                                                                          : d < seen[i].lastDistance)
                            << "point " << i;
                    }
                    seen[i].left = true;
                    seen[i].lastDistance = d;
                }
                // Two points on one spline keep their car's length between them,
                // less what a point loses clamped at a connecting spline's end
                // (up to a frame's step; the drivers' re-spacing restores it).
                SplineWalkerDistance* ahead = i > 0 ? &walkerOf(points[i - 1]) : nullptr;
                if (ahead && ahead->Spline.get() == w.Spline.get()) {
                    EXPECT_NEAR(std::fabs(ahead->mDistance - w.mDistance), 22.0f, 0.6f)
                        << "between points " << i - 1 << " and " << i;
                }
            }
            // Done when the last point is 30 units past the exit.
            return seen.back().left && std::fabs(seen.back().lastDistance - c.exitAt) > 30;
        },
        60);
    ASSERT_TRUE(ok);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_TRUE(seen[i].onConnecting) << i;
        EXPECT_EQ(points[i]->getDirection(), c.exitDirection) << i;
        EXPECT_EQ(points[i]->connected_track.get(), exitTrack) << i;
    }
    EXPECT_FALSE(t.mover->checkIfConnectingSpline());
    EXPECT_EQ(crossings[std::string(c.sw) + "/CP000"], 2);
    EXPECT_EQ(crossings[std::string(c.sw) + "/CP002"], 2);
    // The track lists hold every point exactly once, sorted.
    TrackType* exitType = net.manager->trackOf(exitTrack);
    for (TrackItem* p : points) EXPECT_EQ(std::count_if(exitType->track_items.begin(), exitType->track_items.end(),
                                                        [&](auto& r) { return r.get() == p; }),
                                          1);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchCrossing,
    ::testing::Values(
        SwitchCase{"Swapped", 0, false, false, "Swapped Switch", &NetworkFixture::splineB, NetworkFixture::kSwappedB,
                   Direction::backward},
        SwitchCase{"CrossoverBackward", 1, false, false, "Crossover", &NetworkFixture::splineA,
                   NetworkFixture::kCrossoverA, Direction::backward},
        SwitchCase{"AgainstTheConnectingSense", 0, true, true, "Crossover", &NetworkFixture::splineB,
                   NetworkFixture::kCrossoverB, Direction::backward}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrainMoverTest, ItemsPassedStraightOnAreReportedOnceAndSwitchEndsTwice) {
    // Built at 1A facing forward, running on A toward its end: the swapped
    // switch is not set, so the train passes its CP000 straight on.
    BuiltTrain t = net.build(0, 2);
    recordCrossings(*t.mover);
    t.driver->kmh = 80;
    auto points = t.points();
    ASSERT_TRUE(net.runUntil([&] { return walkerOf(points.back()).mDistance > NetworkFixture::kPlatform2A + 5; }, 60));
    EXPECT_EQ(crossings["Swapped Switch/CP000"], 2);
    EXPECT_EQ(crossings["Platform 2A"], 1);
    for (TrackItem* p : points) EXPECT_EQ(p->connected_track.get(), net.splineA);
}

TEST_F(TrainMoverTest, ReversingTrainReleasesASwitchEndWithItsFrontPointOnly) {
    BuiltTrain t = net.build(0, 2);
    recordCrossings(*t.mover);
    t.mover->reverseTrain();
    EXPECT_TRUE(t.mover->isReverse);
    EXPECT_EQ(t.mover->direction, Direction::backward);
    for (TrackItem* p : t.points()) EXPECT_EQ(p->getDirection(), Direction::backward);
    // Running backward from 1A the train passes the crossover's CP000 straight
    // on (it is entered only in forward travel), the signal and the board.
    t.driver->kmh = 80;
    ASSERT_TRUE(net.runUntil([&] { return t.mover->current_position < NetworkFixture::kSpeedBoard - 5; }, 60));
    EXPECT_EQ(crossings["Crossover/CP000"], 1);
    EXPECT_EQ(crossings["Signal A1"], 1);
    EXPECT_EQ(crossings["Speed Limit A"], 1);
}

TEST_F(TrainMoverTest, FrontPointSeesTheBufferStopAheadAndStopsAtTheTrackEnd) {
    // Built at 1B (facing backward) and turned round in place: the train then
    // heads forward on B toward the buffer stop.
    BuiltTrain t = net.build(1, 1);
    net.builder->SwappingTrainOnepoint(*t.front->getComponent<TrackItem>());
    recordCrossings(*t.mover);
    t.driver->kmh = 60;
    net.world.runFrames(2);
    TrackItem* board = nullptr;
    ASSERT_TRUE(net.runUntil([&] {
        if (t.mover->is_item_exist[index(TrackItemType::speedlimit)]) board = t.mover->track_item[1].get();
        return t.mover->current_position > NetworkFixture::kBufferStop;
    }, 60));
    EXPECT_EQ(board, net.bufferStop);
    EXPECT_EQ(net.bufferStop->getComponent<SpeedLimitController>()->speedlimit[0], SpeedLimitController::kBufferStop);
    net.world.runSeconds(5);
    EXPECT_EQ(crossings["Buffer Stop B"], 1);
    EXPECT_FALSE(t.mover->is_item_exist[1]);
    EXPECT_NEAR(t.mover->mysplinewalkerdistance->mDistance, NetworkFixture::kLength, 1e-3f);
}

TEST_F(TrainMoverTest, TrainWithoutCarsReleasesBothEndsAndDerailsWhenTheSwitchTurnsUnderIt) {
    // A lone front point (no chain) on A before the crossover, the switch set.
    TrackItem& front = net.addTrainPoint("lone", *net.splineA, NetworkFixture::kCrossoverA - 10, Direction::forward);
    auto& driver = front.gameObject().addComponent<TestTrainDriver>();
    net.world.step();
    auto& mover = *front.getComponent<TrainController>();
    recordCrossings(mover);
    int derailed = 0;
    mover.trainDerail.subscribe([&](TrackItem* item) {
        EXPECT_EQ(item, nullptr);
        ++derailed;
    });
    net.crossover->switchTracks = true;
    driver.kmh = 60;
    ASSERT_TRUE(net.runUntil([&] { return mover.is_connecting_spline; }, 10));
    EXPECT_EQ(crossings["Crossover/CP000"], 1);
    // The switch is thrown back while the train is on it: it still leaves at
    // the far end, and says it derailed.
    net.crossover->switchTracks = false;
    ASSERT_TRUE(net.runUntil([&] { return !mover.is_connecting_spline; }, 20));
    EXPECT_EQ(derailed, 1);
    EXPECT_EQ(crossings["Crossover/CP002"], 1);
    EXPECT_EQ(mover.current_track.get(), net.splineB);
    EXPECT_FALSE(mover.connectingTrack);
}

// Items passed in the same frame as a switch end, or a second item of one
// kind passed in one step, are met on the next frame, although by then they
// lie behind the front point: every board or signal passed is released.
TEST_F(TrainMoverTest, ItemsPassedInOneStepBeyondWhatOneVisitMeetsAreMetOnTheNextFrames) {
    TrackItem& board = net.addItem("Extra Board", TrackItemType::speedlimit, *net.splineA, NetworkFixture::kCrossoverA + 1);
    board.gameObject().addComponent<SpeedLimitController>();
    TrackItem& front = net.addTrainPoint("lone", *net.splineA, NetworkFixture::kCrossoverA - 10, Direction::forward);
    front.gameObject().addComponent<TestTrainDriver>();
    ASSERT_TRUE(net.runUntil([&] { return board.isInitialized; }, 3));
    net.world.runFrames(2);
    auto& mover = *front.getComponent<TrainController>();
    ASSERT_EQ(mover.track_item[index(TrackItemType::speedlimit)].get(), &board);
    std::vector<std::string> order;
    mover.pathFinder->trackItemCrossed.subscribe([&](TrackItem* item) { order.push_back(item ? item->name() : "<none>"); });

    // One big step carries the front point past the switch end and the board.
    mover.mysplinewalkerdistance->mDistance = NetworkFixture::kCrossoverA + 5;
    net.world.step();
    EXPECT_EQ(order, (std::vector<std::string>{"CP000"}));
    EXPECT_TRUE(mover.is_item_exist[index(TrackItemType::speedlimit)]);
    net.world.step();
    EXPECT_EQ(order, (std::vector<std::string>{"CP000", "Extra Board"}));
    EXPECT_FALSE(mover.is_item_exist[index(TrackItemType::speedlimit)]);
    // The front point now lies after both in its track's list.
    auto names = net.namesOn(*net.trackA);
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_GT(at("lone"), at("Extra Board"));

    // Two boards of one kind passed in one step are met one frame apart.
    net.addItem("Board 1", TrackItemType::speedlimit, *net.splineA, 300).gameObject().addComponent<SpeedLimitController>();
    net.addItem("Board 2", TrackItemType::speedlimit, *net.splineA, 300.5f).gameObject().addComponent<SpeedLimitController>();
    net.world.runFrames(3);
    mover.mysplinewalkerdistance->mDistance = 299;
    net.world.runFrames(2);
    ASSERT_EQ(mover.track_item[index(TrackItemType::speedlimit)]->name(), "Board 1");
    order.clear();
    mover.mysplinewalkerdistance->mDistance = 301;
    net.world.runFrames(3);
    EXPECT_EQ(order, (std::vector<std::string>{"Board 1", "Board 2"}));
    EXPECT_FALSE(mover.is_item_exist[index(TrackItemType::speedlimit)]);
}

// A slow frame carries the last car point past a board and the switch end
// just beyond it in one step: it still takes the switch after the rest of the
// train and releases the end.
TEST_F(TrainMoverTest, CarPointPassingTwoItemsInOneStepStillTakesTheSwitch) {
    net.addItem("Extra Board B", TrackItemType::speedlimit, *net.splineB, NetworkFixture::kCrossoverB + 0.5f)
        .gameObject()
        .addComponent<SpeedLimitController>();
    net.crossover->switchTracks = true;
    BuiltTrain t = net.build(1, 1);  // on B facing backward, toward the crossover's CP002
    recordCrossings(*t.mover);
    TrackItem* last = t.points().back();
    t.driver->kmh = 60;
    ASSERT_TRUE(net.runUntil([&] { return walkerOf(last).mDistance < NetworkFixture::kCrossoverB + 3; }, 60));
    walkerOf(last).mDistance = NetworkFixture::kCrossoverB - 0.5f;
    ASSERT_TRUE(net.runUntil([&] { return walkerOf(last).Spline.get() == net.splineA; }, 20));
    EXPECT_EQ(crossings["Crossover/CP002"], 2);
    EXPECT_EQ(crossings["Crossover/CP000"], 2);
    for (TrackItem* p : t.points()) EXPECT_EQ(p->connected_track.get(), net.splineA);
}

// A slow frame carries a lone front point past a board and, just beyond it,
// the switch end it enters: the board is still met.
TEST_F(TrainMoverTest, ItemPassedJustBeforeASwitchEnteredInOneStepIsStillMet) {
    TrackItem& board = net.addItem("Board Before", TrackItemType::speedlimit, *net.splineA, NetworkFixture::kCrossoverA - 0.5f);
    board.gameObject().addComponent<SpeedLimitController>();
    TrackItem& beyond = net.addItem("Stop Beyond", TrackItemType::station, *net.splineA, NetworkFixture::kCrossoverA + 1);
    net.crossover->switchTracks = true;
    TrackItem& front = net.addTrainPoint("lone", *net.splineA, NetworkFixture::kCrossoverA - 10, Direction::forward);
    front.gameObject().addComponent<TestTrainDriver>();
    ASSERT_TRUE(net.runUntil([&] { return board.isInitialized && beyond.isInitialized; }, 3));
    net.world.runFrames(2);
    auto& mover = *front.getComponent<TrainController>();
    ASSERT_EQ(mover.track_item[index(TrackItemType::speedlimit)].get(), &board);
    std::vector<std::string> order;
    mover.pathFinder->trackItemCrossed.subscribe([&](TrackItem* item) { order.push_back(item ? item->name() : "<none>"); });
    mover.mysplinewalkerdistance->mDistance = NetworkFixture::kCrossoverA + 2;
    net.world.step();
    EXPECT_TRUE(mover.is_connecting_spline);
    // The platform item beyond the switch end was not passed: the train turned off before it.
    EXPECT_EQ(order, (std::vector<std::string>{"CP000", "Board Before"}));
}

TEST_F(TrainMoverTest, InactiveTrainMovesItsCarPointsByDistanceOnly) {
    BuiltTrain t = net.build(0, 2);
    auto points = t.points();
    const Vec3 parked = points[2]->transform().position();
    const float before = walkerOf(points[2]).mDistance;
    t.driver->active = false;
    t.driver->kmh = 60;
    net.world.runSeconds(2);
    const float travelled = walkerOf(points[0]).mDistance - (NetworkFixture::kPlatform1A + 2);
    EXPECT_GT(travelled, 20);
    EXPECT_NEAR(walkerOf(points[2]).mDistance - before, travelled, 0.05f);
    EXPECT_EQ(points[2]->transform().position(), parked);
    t.driver->active = true;
    net.world.step();
    EXPECT_NE(points[2]->transform().position(), parked);
}

TEST_F(TrainMoverTest, DisabledMoversDoNotMove) {
    BuiltTrain t = net.build(0, 2);
    auto points = t.points();
    t.driver->kmh = 60;
    net.world.runFrames(10);
    std::vector<float> at;
    for (TrackItem* p : points) at.push_back(walkerOf(p).mDistance);
    t.mover->setEnabled(false);
    net.world.runFrames(30);
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(walkerOf(points[i]).mDistance, at[i]) << i;
    // A disabled car point stays put while the rest of the train moves on.
    t.mover->setEnabled(true);
    points[2]->getComponent<CompartmentController>()->setEnabled(false);
    net.world.runFrames(30);
    EXPECT_GT(walkerOf(points[0]).mDistance, at[0]);
    EXPECT_EQ(walkerOf(points[2]).mDistance, at[2]);
}

TEST_F(TrainMoverTest, NextItemSlotsHoldTheNearestItemAheadOfEachKind) {
    BuiltTrain t = net.build(1, 0);  // on B facing backward at 498
    net.world.runFrames(2);
    EXPECT_EQ(t.mover->track_item[index(TrackItemType::Signal)].get(), net.signalB1);
    EXPECT_EQ(t.mover->track_item[index(TrackItemType::trackchange)]->gameObject().parent(), &net.crossover->gameObject());
    EXPECT_EQ(t.mover->track_item[index(TrackItemType::station)].get(), net.platforms[3]);
    EXPECT_FALSE(t.mover->is_item_exist[index(TrackItemType::speedlimit)]);
    t.mover->FlushNextTrackItems();
    for (bool e : t.mover->is_item_exist) EXPECT_FALSE(e);
}

}  // namespace
}  // namespace vk::testing
