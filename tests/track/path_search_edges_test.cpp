// Edge cases of the search on the shared network: where a branch counts a
// platform, ends, or walks on; a search that finds nothing; a full path run
// to its end; a crossing during the search phase.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "support/path_fixture.h"
#include "track/signal_controller.h"
#include "track/spline_walker_distance.h"
#include "track/track_item.h"

namespace vk::testing {
namespace {

using Names = std::vector<std::string>;

class SearchEdges : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net.settle()); }
    int search(TestTrain& t) {
        t.finder->findAllPaths();
        return runSearch(world, *t.finder);
    }
    PathNetwork net;
    World& world = net.world;
};

TEST_F(SearchEdges, TrainRightBehindItsDestinationGetsThatPlatformAlone) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 850, Direction::forward, 2);
    search(x);
    EXPECT_EQ(x.pathNames(), (Names{"Platform 2A"}));
    EXPECT_EQ(x.finder->state, PathFinderState::full_path);
}

TEST_F(SearchEdges, IntermediatePlatformTooCloseIsWalkedPast) {
    // 1A is the second item of the path (train, platform): the walk goes on
    // past it; the destination straight ahead beats the partial path found
    // round the swapped switch, which turns once.
    TestTrain x = net.addTrain("X", *net.net.splineA, 450, Direction::forward, 2);
    search(x);
    EXPECT_EQ(x.pathNames(), (Names{"Platform 1A", "CP000", "Platform 2A"}));
    EXPECT_EQ(x.finder->state, PathFinderState::full_path);
}

TEST_F(SearchEdges, NothingFoundIsLoggedAndTheCandidatesAreScoredAgainWithoutAWalk) {
    // Forward on B the platforms face the other way and the way round the
    // swapped switch meets Signal A1 against it.
    TestTrain x = net.addTrain("X", *net.net.splineB, 50, Direction::forward, 1);
    x.controller->isLog = true;
    LogCapture logs;
    const int walked = search(x);
    EXPECT_TRUE(logs.contains("path finding done"));
    EXPECT_TRUE(logs.contains("number of paths shortlisted:0"));
    EXPECT_TRUE(logs.contains("route not selected"));
    EXPECT_FALSE(x.finder->selected_path);
    EXPECT_EQ(x.finder->state, PathFinderState::no_path);
    EXPECT_TRUE(x.finder->isPossibilitiesFound);
    EXPECT_FALSE(x.finder->isFindingPath);

    logs.clear();
    const int reused = search(x);
    EXPECT_FALSE(logs.contains("path finding done"));  // no walk this time
    EXPECT_TRUE(logs.contains("route not selected"));
    EXPECT_LT(reused, walked);

    // A crossing makes the candidates stale: the next search walks again.
    x.finder->track_item_crossed(&net.item("Platform 2B"), x.item);
    EXPECT_FALSE(x.finder->isPossibilitiesFound);
    logs.clear();
    search(x);
    EXPECT_TRUE(logs.contains("path finding done"));
}

TEST_F(SearchEdges, AFullPathRunToItsEndIsNotSearchedAgainUntilReleased) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 850, Direction::forward, 2);
    search(x);
    x.finder->track_item_crossed(&net.item("Platform 2A"), x.item);
    ASSERT_TRUE(x.finder->selected_path);
    EXPECT_TRUE(x.finder->selected_path->empty());
    x.finder->findAllPaths();
    EXPECT_EQ(x.finder->runningSearches(), 0u);

    // Released, it searches afresh (the point has not moved in this test).
    net.net.manager->unsubscribeAll(*x.controller);
    search(x);
    EXPECT_EQ(x.pathNames(), (Names{"Platform 2A"}));
}

TEST_F(SearchEdges, CrossingDuringTheSearchPhaseLeavesNothingReserved) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
    x.finder->findAllPaths();
    world.step();  // launched: the branch waits at the crossover
    ASSERT_TRUE(x.finder->isFindingPath);
    x.finder->track_item_crossed(&net.item("Speed Limit A"), x.item);
    EXPECT_FALSE(x.finder->isFindingPath);
    EXPECT_EQ(x.finder->runningSearches(), 0u);
    for (int i = 0; i < 20; ++i) world.step();
    EXPECT_FALSE(x.finder->selected_path);
    EXPECT_TRUE(net.item("Signal A1").subscribed.empty());
    EXPECT_TRUE(net.net.crossover->subscription.empty());

    search(x);
    EXPECT_EQ(x.pathNames(), (Names{"Speed Limit A", "Signal A1", "CP000", "Platform 1A"}));
}

// The train's holdings are released while its search still walks, and the
// train moves on past the crossover and 1A: the candidates walked from its
// old place must not be published for the next search to reserve unchecked.
TEST_F(SearchEdges, CandidatesOfASearchWhoseHoldingsWereReleasedMeanwhileAreNeverReused) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
    x.controller->isLog = true;
    x.finder->findAllPaths();
    world.step();  // launched: the branch waits at the crossover
    ASSERT_TRUE(x.finder->isFindingPath);
    net.net.manager->unsubscribeAll(*x.controller);
    net.net.manager->removeTrackItem(*x.item);
    x.item->getComponent<SplineWalkerDistance>()->setDistance(600);
    x.item->track_position = 600;
    x.controller->current_position = 600;
    net.net.manager->AddTrackItem(*x.item);
    runSearch(world, *x.finder);
    EXPECT_FALSE(x.finder->selected_path);
    EXPECT_FALSE(x.finder->isPossibilitiesFound);
    EXPECT_TRUE(x.finder->paths.empty());

    LogCapture logs;
    search(x);
    EXPECT_TRUE(logs.contains("path finding done"));  // walked afresh
    EXPECT_EQ(x.pathNames(), (Names{"CP000", "Platform 2A"}));
    EXPECT_TRUE(net.item("Signal A1").subscribed.empty());
    EXPECT_TRUE(net.net.crossover->subscription.empty());
}

}  // namespace
}  // namespace vk::testing
