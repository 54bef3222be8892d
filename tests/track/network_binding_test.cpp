// Binding the network, item registration, and the registry's lookups.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "support/network_fixture.h"
#include "track/spline_walker_distance.h"
#include "trains/train_controller.h"

namespace vk {
namespace {

using testing::NetworkFixture;

TEST(NetworkBinding, BindsOneSecondAfterStartWithEveryTrackInChildOrder) {
    NetworkFixture net;
    // Stops just short of the one-second mark, where neither the binding nor the registration of
    // an item may have happened yet.
    net.world.runSeconds(0.9f);
    EXPECT_FALSE(GameController::trackManager);
    for (TrackItem* item : net.fixedItems) EXPECT_FALSE(item->isInitialized) << item->name();

    ASSERT_TRUE(net.settle());
    EXPECT_EQ(GameController::trackManager.get(), net.manager);
    ASSERT_EQ(net.manager->tracks.size(), 2u);
    EXPECT_EQ(net.manager->tracks[0].get(), net.trackA);
    EXPECT_EQ(net.manager->tracks[1].get(), net.trackB);
    EXPECT_EQ(net.gameController->mainspline.get(), net.mainSplines);
}

TEST(NetworkBinding, WaitingItemsRegisterAtTheirFirstPollAfterTheBinding) {
    NetworkFixture net;
    // The limit of 200 frames turns a network that never binds into a failed assertion instead of
    // an endless loop.
    int frames = 0;
    while (!GameController::trackManager && frames++ < 200) net.world.step();
    ASSERT_TRUE(GameController::trackManager);
    // The loop above ends on the very frame that bound the network; one more frame gives each
    // waiting item its next poll.
    net.world.step();
    for (TrackItem* item : net.fixedItems) EXPECT_TRUE(item->isInitialized) << item->name();
}

TEST(NetworkBinding, FixedItemsRegisterSortedWithTheirAlignedDistance) {
    NetworkFixture net;
    ASSERT_TRUE(net.settle());
    // Sorted by distance, not by creation. CP000 appears twice because the names of crossover ends
    // repeat, so a name alone does not identify an item here.
    EXPECT_EQ(net.namesOn(*net.trackA),
              (std::vector<std::string>{"Speed Limit A", "Signal A1", "CP000", "Platform 1A", "CP000", "Platform 2A"}));
    EXPECT_EQ(net.namesOn(*net.trackB),
              (std::vector<std::string>{"Platform 2B", "CP002", "Signal B1", "Platform 1B", "CP002", "Buffer Stop B"}));
    EXPECT_EQ(net.signalB1->connected_track.get(), net.splineB);
    EXPECT_FLOAT_EQ(net.signalB1->track_position, NetworkFixture::kSignalB1);
}

TEST(NetworkBinding, TrainPointTakesSplineAndDistanceFromItsWalker) {
    NetworkFixture net;
    TrackItem& train = net.addTrainPoint("Local 1", *net.splineA, 320);
    ASSERT_TRUE(net.settle());
    net.world.step();
    ASSERT_TRUE(train.isInitialized);
    EXPECT_EQ(train.connected_track.get(), net.splineA);
    EXPECT_FLOAT_EQ(train.track_position, 320);
    // Between the crossover end (200) and the platform (500).
    EXPECT_EQ(train.adjacent_track_items[0]->name(), "CP000");
    EXPECT_EQ(train.adjacent_track_items[1]->name(), "Platform 1A");
}

TEST(NetworkBinding, ItemOnNoMainTrackIsRegisteredNowhere) {
    NetworkFixture net;
    GameObject& loose = net.world.create("Loose Spline");
    // This spline is not one of the network's main tracks, so no track's item list can take the
    // rider.
    Spline& looseSpline = loose.addComponent<Spline>();
    TrackItem& rider = net.addTrainPoint("On a connecting spline", looseSpline, 3);
    ASSERT_TRUE(net.settle());
    net.world.step();
    // isInitialized therefore means that the item has finished waiting for the network, not that
    // it sits in a track's list.
    EXPECT_TRUE(rider.isInitialized);
    for (const TrackType* t : {net.trackA, net.trackB})
        for (auto& r : t->track_items) EXPECT_NE(r.get(), &rider);
}

// A downloaded route builds its objects over several frames: a network that
// is not there at the binding is reported, then bound when it arrives.
TEST(NetworkBinding, LateNetworkIsReportedAndBoundWhenItArrives) {
    // Created before the fixture so that messages from the fixture's own set-up are captured too.
    LogCapture log;
    NetworkFixture net;
    net.trackManagerObject->setActive(false);  // not found by name while inactive
    // Long enough for the first binding attempt at one second to fail, but too short for the delay
    // to be reported as an error, which the zero error count below confirms.
    net.world.runSeconds(1.5f);
    EXPECT_FALSE(GameController::trackManager);
    EXPECT_TRUE(log.contains("Track network not bound yet (no scene object \"TrackManager\")"));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);

    net.trackManagerObject->setActive(true);
    ASSERT_TRUE(net.settle());
    EXPECT_EQ(GameController::trackManager.get(), net.manager);
    EXPECT_TRUE(log.contains("Track network bound"));
}

TEST(NetworkBinding, NetworkThatNeverBindsIsAnErrorNotASilentHang) {
    LogCapture log;
    NetworkFixture net;
    net.world.destroyImmediate(*net.mainSplines);
    // One second until the first attempt, then the whole error delay, then a second to spare so
    // the report has surely been made.
    net.world.runSeconds(1.0f + GameController::kBindingErrorSeconds + 1.0f);
    EXPECT_FALSE(GameController::trackManager);
    EXPECT_TRUE(log.contains("Track network still not bound after"));
    EXPECT_TRUE(log.contains("no scene object \"main Splines\""));
    // The waiting items report once between them, not once each.
    size_t itemReports = 0;
    // Counts by a word from the items' message, so rewording that message would break this check.
    for (auto& r : log.records())
        if (r.text.find("waited") != std::string::npos) ++itemReports;
    EXPECT_EQ(itemReports, 1u);
}

TEST(NetworkBinding, ItemsWithoutAnyNetworkControllerAreReported) {
    LogCapture log;
    NetworkFixture net;
    // With the controller gone nothing tries to bind, so the report has to come from the items'
    // own waiting time.
    net.world.destroyImmediate(net.gameController->gameObject());
    net.world.runSeconds(TrackItem::kBindingWarnSeconds + 1.0f);
    EXPECT_TRUE(log.contains("for the track network"));
    for (TrackItem* item : net.fixedItems) EXPECT_FALSE(item->isInitialized);
}

TEST(NetworkBinding, DestroyedItemLeavesItsTrack) {
    NetworkFixture net;
    ASSERT_TRUE(net.settle());
    net.world.destroyImmediate(net.signalA1->gameObject());
    EXPECT_EQ(net.namesOn(*net.trackA),
              (std::vector<std::string>{"Speed Limit A", "CP000", "Platform 1A", "CP000", "Platform 2A"}));
    // Neighbour 1 is the next item up the track. It pointed at Signal A1 and has to be relinked in
    // the same call, as no frame runs between the destruction and this check.
    EXPECT_EQ(net.speedBoard->adjacent_track_items[1]->name(), "CP000");
}

TEST(TrackManager, NextFixedItemIsStrictAndSkipsTrains) {
    NetworkFixture net;
    // Placed at 170, between the signal at 150 and CP000 at 200, so the train would be the forward
    // answer from 150 if trains counted.
    net.addTrainPoint("Local 1", *net.splineA, 170);
    ASSERT_TRUE(net.settle());
    net.world.step();
    TrackManager& m = *net.manager;
    EXPECT_EQ(m.getNextItem(net.splineA, 150, Direction::forward)->name(), "CP000");  // not the signal at 150, not the train
    EXPECT_EQ(m.getNextItem(net.splineA, 150, Direction::backward)->name(), "Speed Limit A");
    // Past the last item, before the first one and without a track, the answer is null, so callers
    // have to test it before use.
    EXPECT_EQ(m.getNextItem(net.splineA, 900, Direction::forward), nullptr);
    EXPECT_EQ(m.getNextItem(net.splineA, 100, Direction::backward), nullptr);
    EXPECT_EQ(m.getNextItem(nullptr, 100, Direction::forward), nullptr);
}

TEST(TrackManager, TrainsAreListedInTheOrderTheyJoin) {
    NetworkFixture net;
    auto* a = net.addTrainPoint("A", *net.splineA, 10).gameObject().getComponent<TrainController>();
    auto* b = net.addTrainPoint("B", *net.splineB, 10).gameObject().getComponent<TrainController>();
    // B joins first although A was created first, which tells joining order apart from creation
    // order.
    net.manager->AddTrain(*b);
    net.manager->AddTrain(*a);
    ASSERT_EQ(net.manager->train_list.size(), 2u);
    EXPECT_EQ(net.manager->train_list[0].get(), b);
    EXPECT_EQ(net.manager->train_list[1].get(), a);
}

TEST(StationStatusData, TextForm) {
    StationStatusData d;
    d.total_platforms = 5;
    d.available_platforms = 2;
    // Compared to the letter, including the missing space after each colon and the double space in
    // the middle.
    EXPECT_EQ(d.ToString(), "Total Platforms :5  available platforms:2");
    // Integer halving drops the remainder: 5 becomes 2.
    d.half();
    EXPECT_EQ(d.total_platforms, 2);
}

}  // namespace
}  // namespace vk
