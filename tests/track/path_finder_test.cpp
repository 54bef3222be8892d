// Path search, reservation, signal setting, release and queries on the shared
// network fixture.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/spline/spline.h"
#include "scene/game.h"
#include "support/path_fixture.h"
#include "track/connecting_track.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"

namespace vk::testing {
namespace {

using Names = std::vector<std::string>;

Names targetNames(const PlatformController& pc) {
    Names out;
    for (auto& t : pc.possible_targets) out.push_back(t->name());
    return out;
}

bool holds(const TrackItem& item, const TrackItem* train) {
    for (auto& h : item.subscribed)
        if (h.get() == train) return true;
    return false;
}

class PathFinding : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net.settle()); }

    // Finishes every search of the train.
    void search(TestTrain& t) {
        t.finder->findAllPaths();
        runSearch(world, *t.finder);
    }
    TrackItem& crossoverEnd(int e) { return *net.net.crossover->connectedTrackItems[e]; }
    TrackItem& swappedEnd(int e) { return *net.net.swapped->connectedTrackItems[e]; }
    SignalState stateOf(const std::string& signal) { return net.signal(net.item(signal)).state(); }

    PathNetwork net;
    World& world = net.world;
};

TEST_F(PathFinding, PlatformsKnowTheirDirectTargetsAndReachableStations) {
    EXPECT_EQ(targetNames(net.platform("Platform 1A")), (Names{"Platform 1B", "Platform 2A"}));
    EXPECT_EQ(net.platform("Platform 1A").possible_targets_ids, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(targetNames(net.platform("Platform 1B")), (Names{"Platform 2B"}));
    EXPECT_EQ(net.platform("Platform 1B").possible_targets_ids, (std::vector<int32_t>{2}));
    EXPECT_TRUE(net.platform("Platform 2A").possible_targets.empty());
    EXPECT_TRUE(net.platform("Platform 2B").possible_targets_ids.empty());
}

TEST_F(PathFinding, SearchReservesAPartialPathThenExtendsItToTheDestination) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
    int found = 0;
    x.finder->pathFoundEvent.subscribe([&] { ++found; });

    search(x);
    EXPECT_EQ(x.pathNames(), (Names{"Speed Limit A", "Signal A1", "CP000", "Platform 1A"}));
    EXPECT_EQ(x.finder->state, PathFinderState::half_path);
    EXPECT_EQ(x.finder->train_state, PathFinderStatus::running);
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(x.finder->isFindingPath);
    // Reserved: the signal and the platform hold the train, the crossover is
    // held straight.
    EXPECT_TRUE(holds(net.item("Signal A1"), x.item));
    EXPECT_TRUE(holds(net.item("Platform 1A"), x.item));
    ASSERT_EQ(net.net.crossover->subscription.size(), 1u);
    EXPECT_FALSE(net.net.crossover->subscription[0].switched);
    EXPECT_FALSE(net.net.crossover->switchTracks);
    // A clear path with one signal shows it yellow.
    EXPECT_EQ(stateOf("Signal A1"), SignalState::Yellow);

    search(x);
    EXPECT_EQ(x.pathNames(),
              (Names{"Speed Limit A", "Signal A1", "CP000", "Platform 1A", "CP000", "Platform 2A"}));
    EXPECT_EQ(x.finder->state, PathFinderState::full_path);
    EXPECT_EQ(found, 2);
    ASSERT_EQ(net.net.swapped->subscription.size(), 1u);
    EXPECT_FALSE(net.net.swapped->switchTracks);

    // A full path is not searched again until it is released.
    x.finder->findAllPaths();
    EXPECT_EQ(x.finder->runningSearches(), 0u);
}

TEST_F(PathFinding, NoSearchWithoutTargetOrWhileReversing) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, -1);
    x.finder->findAllPaths();
    EXPECT_EQ(x.finder->runningSearches(), 0u);
    x.controller->target_station = 2;
    x.controller->isReverse = true;
    x.finder->findAllPaths();
    EXPECT_EQ(x.finder->runningSearches(), 0u);
    EXPECT_FALSE(x.finder->isFindingPath);
}

TEST_F(PathFinding, ExtensionContinuesInTheDirectionTheHalfPathEndsIn) {
    // With the destination platform 2A held, the only free candidate turns
    // through the swapped switch onto B, where the path runs backward.
    TestTrain y = net.addTrain("Y", *net.net.splineB, 950, Direction::backward, 1);
    net.item("Platform 2A").subscribe(y.item, nullptr);
    TestTrain x = net.addTrain("X", *net.net.splineA, 600, Direction::forward, 2);

    search(x);
    EXPECT_EQ(x.pathNames(), (Names{"CP000", "CP002", "Platform 1B"}));
    EXPECT_EQ(x.finder->state, PathFinderState::half_path);
    EXPECT_EQ(x.finder->selected_path->directions.back()->direction, Direction::backward);
    EXPECT_TRUE(net.net.swapped->switchTracks);

    // The train still faces forward on A; the extension searches backward on B.
    search(x);
    EXPECT_EQ(x.pathNames(), (Names{"CP000", "CP002", "Platform 1B", "Signal B1", "CP002", "Platform 2B"}));
    EXPECT_EQ(x.finder->state, PathFinderState::full_path);

    // Crossing the entry end of a switch the path turns through keeps it
    // held; crossing the exit end releases it.
    x.finder->track_item_crossed(&swappedEnd(0), x.item);
    EXPECT_EQ(net.net.swapped->subscription.size(), 1u);
    x.finder->track_item_crossed(&swappedEnd(1), x.item);
    EXPECT_TRUE(net.net.swapped->subscription.empty());
    EXPECT_EQ(x.pathNames(), (Names{"Platform 1B", "Signal B1", "CP002", "Platform 2B"}));
}

TEST_F(PathFinding, ItemsAreReleasedAsTheTrainPassesThem) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
    search(x);
    std::vector<std::string> inPath, crossed;
    x.finder->trackItemCrossedInPath.subscribe([&](TrackItem* i) { inPath.push_back(i->name()); });
    x.finder->trackItemCrossed.subscribe([&](TrackItem* i) { crossed.push_back(i->name()); });

    x.finder->track_item_crossed(&net.item("Speed Limit A"), x.item);
    EXPECT_TRUE(net.net.manager->isRefreshing);  // a re-pathing pass was requested
    x.finder->track_item_crossed(&net.item("Signal A1"), x.item);
    EXPECT_FALSE(holds(net.item("Signal A1"), x.item));
    EXPECT_EQ(stateOf("Signal A1"), SignalState::Red);
    x.finder->track_item_crossed(&crossoverEnd(0), x.item);
    EXPECT_TRUE(net.net.crossover->subscription.empty());
    // Not in the path: only announced.
    x.finder->track_item_crossed(&net.item("Platform 2B"), x.item);

    EXPECT_EQ(inPath, (Names{"Speed Limit A", "Signal A1", "CP000"}));
    EXPECT_EQ(crossed, (Names{"Speed Limit A", "Signal A1", "CP000", "Platform 2B"}));
    EXPECT_EQ(x.pathNames(), (Names{"Platform 1A"}));
    EXPECT_FALSE(x.finder->isPossibilitiesFound);

    // Crossing an item another train holds first is reported and still releases.
    TestTrain y = net.addTrain("Y", *net.net.splineB, 950, Direction::backward, 1);
    auto& subs = net.item("Platform 1A").subscribed;
    subs.insert(subs.begin(), Ref<TrackItem>(y.item));
    LogCapture logs;
    x.finder->track_item_crossed(&net.item("Platform 1A"), x.item);
    EXPECT_TRUE(logs.contains("not the first to subscribe, yet crossed first  item_name:Platform 1A"));
    EXPECT_FALSE(holds(net.item("Platform 1A"), x.item));
    EXPECT_TRUE(holds(net.item("Platform 1A"), y.item));
    EXPECT_TRUE(x.finder->selected_path->empty());

    // Without a path a crossing is misuse, logged as an error record.
    logs.clear();
    y.finder->track_item_crossed(&net.item("Signal B1"), y.item);
    EXPECT_TRUE(logs.contains("trainYNo path while crossing the track item"));
    EXPECT_EQ(logs.count(LogLevel::Exception), 1u);
}

class PathSignals : public PathFinding {
protected:
    void SetUp() override {
        net.addSignal("Signal A2", *net.net.splineA, 250, Direction::forward);
        net.addSignal("Signal A3", *net.net.splineA, 300, Direction::forward);
        PathFinding::SetUp();
    }
};

TEST_F(PathSignals, GreenUpToTheObstacleThenYellowAndRed) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
    search(x);
    ASSERT_EQ(x.pathNames(),
              (Names{"Speed Limit A", "Signal A1", "CP000", "Signal A2", "Signal A3", "Platform 1A"}));
    EXPECT_EQ(stateOf("Signal A1"), SignalState::Green);
    EXPECT_EQ(stateOf("Signal A2"), SignalState::Green);
    EXPECT_EQ(stateOf("Signal A3"), SignalState::Yellow);
    EXPECT_FALSE(x.finder->dependantTrain);

    // Another train holds the platform first: red before it, yellow before that.
    TestTrain y = net.addTrain("Y", *net.net.splineB, 950, Direction::backward, 1);
    auto& subs = net.item("Platform 1A").subscribed;
    subs.insert(subs.begin(), Ref<TrackItem>(y.item));
    x.finder->refreshPath();
    EXPECT_EQ(stateOf("Signal A1"), SignalState::Green);
    EXPECT_EQ(stateOf("Signal A2"), SignalState::Yellow);
    EXPECT_EQ(stateOf("Signal A3"), SignalState::Red);
    EXPECT_EQ(x.finder->dependantTrain.get(), y.controller);
    EXPECT_EQ(x.finder->train_state, PathFinderStatus::running);

    // A car of that train standing right beyond the first signal: no signal
    // can be cleared, the first stays red and the train is stopped.
    addCarPoint(world, y, "Y car", *net.net.splineA, 160, Direction::forward);
    world.step();
    world.step();
    x.finder->refreshPath();
    EXPECT_EQ(stateOf("Signal A1"), SignalState::Red);
    EXPECT_EQ(x.finder->train_state, PathFinderStatus::train_stop);
    EXPECT_EQ(x.finder->dependantTrain.get(), y.controller);
    EXPECT_EQ(x.finder->reason, "Y");
}

TEST_F(PathFinding, ALaterHolderNeverTurnsRedASignalAnotherTrainHoldsFirst) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
    search(x);
    ASSERT_EQ(stateOf("Signal A1"), SignalState::Yellow);

    // A train behind reserves the same signal and refreshes its path.
    TestTrain y = net.addTrain("Y", *net.net.splineA, 20, Direction::forward, 2);
    auto path = std::make_shared<PathType>();
    path->Add(&net.item("Signal A1"), Direction::forward);
    path->Add(&crossoverEnd(0), Direction::forward);
    y.finder->getPermissionForPath(*path);
    EXPECT_EQ(stateOf("Signal A1"), SignalState::Yellow);
    ASSERT_EQ(net.item("Signal A1").subscribed.size(), 2u);
    EXPECT_EQ(net.item("Signal A1").subscribed[0].get(), x.item);
    y.finder->selected_path = path;
    y.finder->state = PathFinderState::full_path;
    y.finder->refreshPath();
    EXPECT_EQ(stateOf("Signal A1"), SignalState::Yellow);
    EXPECT_EQ(y.finder->dependantTrain.get(), x.controller);

    // Nor does a pathless train whose next signal it is.
    TestTrain w = net.addTrain("W", *net.net.splineA, 10, Direction::forward, 2);
    w.controller->track_item[index(TrackItemType::Signal)] = &net.item("Signal A1");
    w.controller->is_item_exist[index(TrackItemType::Signal)] = true;
    w.finder->setNextSignalToRed(false);
    EXPECT_EQ(stateOf("Signal A1"), SignalState::Yellow);

    // Once the first holder has passed, the next holder's refresh sets it.
    x.finder->track_item_crossed(&net.item("Speed Limit A"), x.item);
    x.finder->track_item_crossed(&net.item("Signal A1"), x.item);
    y.finder->refreshPath();  // the crossover is still held by X: A1 is the last signal before it
    EXPECT_EQ(stateOf("Signal A1"), SignalState::Red);
    w.finder->setNextSignalToRed(false);  // unheld-by-others signals may be set red
    EXPECT_EQ(stateOf("Signal A1"), SignalState::Red);
}

TEST_F(PathFinding, TwoTrainsCompetingForOneSwitch) {
    // X holds the crossover straight through its A end; Y passes it straight
    // through its B end: neither waits for the other.
    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
    search(x);
    TestTrain y = net.addTrain("Y", *net.net.splineB, 300, Direction::backward, 2);
    search(y);
    EXPECT_EQ(y.pathNames(), (Names{"CP002", "Platform 2B"}));
    EXPECT_EQ(net.net.crossover->subscription.size(), 2u);
    EXPECT_FALSE(y.finder->dependantTrain);

    // Z on the swapped switch: X (after the extension test's route) turns
    // through it first, Z passes straight and has to wait.
    TestTrain h = net.addTrain("H", *net.net.splineB, 990, Direction::backward, 1);
    net.item("Platform 2A").subscribe(h.item, nullptr);
    TestTrain t = net.addTrain("T", *net.net.splineA, 600, Direction::forward, 2);
    search(t);
    ASSERT_EQ(t.pathNames(), (Names{"CP000", "CP002", "Platform 1B"}));
    ASSERT_TRUE(net.net.swapped->switchTracks);

    TestTrain z = net.addTrain("Z", *net.net.splineB, 700, Direction::backward, 1);
    auto path = std::make_shared<PathType>();
    path->Add(&swappedEnd(1), Direction::backward);
    path->Add(&net.item("Platform 1B"), Direction::backward);
    z.finder->getPermissionForPath(*path);
    z.finder->selected_path = path;
    z.finder->state = PathFinderState::full_path;
    EXPECT_TRUE(net.net.swapped->switchTracks);  // the first holder keeps setting it
    z.finder->refreshPath();
    EXPECT_EQ(z.finder->dependantTrain.get(), t.controller);

    // T runs through the switch: it follows Z, who now waits for the platform only.
    t.finder->track_item_crossed(&swappedEnd(0), t.item);
    EXPECT_TRUE(net.net.swapped->switchTracks);
    t.finder->track_item_crossed(&swappedEnd(1), t.item);
    EXPECT_FALSE(net.net.swapped->switchTracks);
    z.finder->dependantTrain = nullptr;
    z.finder->refreshPath();
    EXPECT_EQ(z.finder->dependantTrain.get(), t.controller);  // Platform 1B is still T's
    t.finder->track_item_crossed(&net.item("Platform 1B"), t.item);
    z.finder->refreshPath();
    EXPECT_FALSE(z.finder->dependantTrain);
}

TEST_F(PathFinding, ReRouteReleasesEverything) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
    search(x);
    search(x);
    ASSERT_EQ(x.finder->state, PathFinderState::full_path);
    net.net.manager->unsubscribeAll(*x.controller);
    for (TrackItem* it : net.net.fixedItems) EXPECT_FALSE(holds(*it, x.item)) << it->name();
    EXPECT_TRUE(net.net.crossover->subscription.empty());
    EXPECT_TRUE(net.net.swapped->subscription.empty());
    EXPECT_EQ(stateOf("Signal A1"), SignalState::Red);
    EXPECT_FALSE(x.finder->selected_path);
    EXPECT_EQ(x.finder->state, PathFinderState::no_path);
    EXPECT_FALSE(x.finder->isPossibilitiesFound);
    EXPECT_TRUE(net.net.manager->isRefreshing);

    // The next search starts afresh from the train.
    search(x);
    EXPECT_EQ(x.pathNames(), (Names{"Speed Limit A", "Signal A1", "CP000", "Platform 1A"}));
}

TEST_F(PathFinding, QueriesAlongTheReservedPath) {
    TestTrain y = net.addTrain("Y", *net.net.splineB, 950, Direction::backward, 1);
    // Without a path every query answers none or 0.
    EXPECT_EQ(y.finder->getNextSignalItem(), nullptr);
    EXPECT_EQ(y.finder->getNextStationItem(), nullptr);
    EXPECT_EQ(y.finder->getNextTrackChangeItem(), nullptr);
    EXPECT_EQ(y.finder->getDistanceToStation(), 0);
    EXPECT_EQ(y.finder->getDistanceToSignal(), 0);
    EXPECT_EQ(y.finder->getDistanceToTrackChangeItem(), 0);

    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
    search(x);
    x.controller->current_track = net.net.splineA;
    x.controller->current_position = 50;
    EXPECT_EQ(x.finder->getNextSignalItem(), &net.item("Signal A1"));
    EXPECT_EQ(x.finder->getNextSpeedLimitItem(), &net.item("Speed Limit A"));
    EXPECT_EQ(x.finder->getNextStationItem(), &net.item("Platform 1A"));
    EXPECT_FLOAT_EQ(x.finder->getDistanceToSignal(), 100);
    EXPECT_FLOAT_EQ(x.finder->getDistanceToStation(), 450);
    EXPECT_FLOAT_EQ(x.finder->getDistanceToSpeedLimitItem(), 50);
    // The crossover is passed straight: no turnout ahead.
    x.controller->track_item[0] = &crossoverEnd(0);
    x.controller->is_item_exist[0] = true;
    EXPECT_EQ(x.finder->getNextTrackChangeItem(), nullptr);
    EXPECT_EQ(x.finder->getDistanceToTrackChangeItem(), 0);

    // Through the swapped switch: the connecting spline's length counts.
    net.item("Platform 2A").subscribe(y.item, nullptr);
    TestTrain t = net.addTrain("T", *net.net.splineA, 600, Direction::forward, 2);
    search(t);
    ASSERT_EQ(t.pathNames(), (Names{"CP000", "CP002", "Platform 1B"}));
    const float link = net.net.swapped->spline->length();
    ASSERT_GT(link, 0);
    t.controller->current_track = net.net.splineA;
    t.controller->current_position = 600;
    t.controller->track_item[0] = &swappedEnd(0);
    t.controller->is_item_exist[0] = true;
    EXPECT_NEAR(t.finder->getDistanceToStation(), 100 + link + 150, 1e-3);
    EXPECT_EQ(t.finder->getNextTrackChangeItem(), &swappedEnd(0));
    EXPECT_FLOAT_EQ(t.finder->getDistanceToTrackChangeItem(), 100);
    EXPECT_NEAR(t.finder->getDistanceToTrackChangeItem(&swappedEnd(1)), 100 + link, 1e-3);

    // The head has passed the entry end, the coaches not yet: rule B counts
    // from the first uncrossed item, rule A still from the crossed one.
    t.finder->itemCrossed(&swappedEnd(0));
    EXPECT_TRUE(t.finder->selected_path->directions[0]->isCrossed);
    EXPECT_NEAR(t.finder->getDistanceToTrackChangeItem(&swappedEnd(1)), link, 1e-3);
    EXPECT_NEAR(t.finder->getDistanceToStation(), 100 + link + 150, 1e-3);

    // On the connecting spline, 10 units in from the A end.
    t.controller->is_connecting_spline = true;
    t.controller->current_track = net.net.swapped->spline;
    t.controller->current_position = 10;
    EXPECT_NEAR(t.finder->getDistanceToStation(), 10 + link + 150, 1e-3);
    EXPECT_NEAR(t.finder->getDistanceToTrackChangeItem(&swappedEnd(1)), link - 10, 1e-3);
    EXPECT_EQ(t.finder->getDistanceToTrackChangeItem(&net.item("Platform 2A")), 0);  // not in the path
}

TEST_F(PathFinding, TurnoutQueryHandsAFailureToTheExceptionHook) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
    auto& stray = world.create("Stray End").addComponent<TrackItem>();
    stray.trackItemType = TrackItemType::trackchange;  // no switch on its parent
    x.finder->selected_path = std::make_shared<PathType>();
    x.finder->selected_path->Add(&stray, Direction::forward);
    LogCapture logs;
    EXPECT_EQ(x.finder->getNextTrackChangeItem(), nullptr);
    size_t hooked = 0;
    for (auto& r : logs.records())
        if (r.level == LogLevel::Exception && r.where == "FeatureManager.handleException") ++hooked;
    EXPECT_EQ(hooked, 1u);
}

}  // namespace
}  // namespace vk::testing
