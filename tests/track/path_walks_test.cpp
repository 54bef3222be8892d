// The walks between two points that no part of a run calls: the scene path
// finder's loop and item-by-item walks, its distance helpers, and the train
// path finder's item-by-item branch.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.h"
#include "support/path_fixture.h"
#include "track/connecting_track.h"
#include "track/track_item.h"

namespace vk::testing {
namespace {

using Names = std::vector<std::string>;

Names namesOf(const PathType& p) {
    Names out;
    for (auto& r : p.path) out.push_back(r ? r->name() : "<gone>");
    return out;
}

class PathWalks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net.settle()); }
    PathFinder& pf() { return *net.walker; }
    float crossoverLink() const { return net.net.crossover->spline->length(); }
    float swappedLink() const { return net.net.swapped->spline->length(); }

    PathNetwork net;
};

TEST_F(PathWalks, LoopWalkFindsEveryPlatformOfTheStationThroughTheSwitches) {
    // Forward from 1A: through the swapped switch back along B to 2B, and
    // straight on along A to 2A (the fork runs first).
    EXPECT_TRUE(pf().FindIfPathExists(&net.item("Platform 1A"), Direction::forward, 2));
    ASSERT_EQ(pf().paths.size(), 2u);
    EXPECT_EQ(namesOf(*pf().paths[0]),
              (Names{"Platform 1A", "CP000", "CP002", "Platform 1B", "Signal B1", "CP002", "Platform 2B"}));
    EXPECT_EQ(namesOf(*pf().paths[1]), (Names{"Platform 1A", "CP000", "Platform 2A"}));
    EXPECT_NEAR(pf().getDistance(&net.item("Platform 1A")), 200 + swappedLink() + 150 + 100 + 140 + 160, 1e-3);

    // Nothing ahead of 2A: false, and the earlier paths are gone.
    EXPECT_FALSE(pf().FindIfPathExists(&net.item("Platform 2A"), Direction::forward, 1));
    EXPECT_TRUE(pf().paths.empty());
    EXPECT_EQ(pf().getDistance(&net.item("Platform 2A")), 0);
}

TEST_F(PathWalks, LoopWalkToAnItem) {
    pf().paths.clear();
    pf().FindPathInLoop(&net.item("Signal B1"), nullptr, &net.item("Speed Limit A"), Direction::forward);
    // Over the crossover, and straight on round through the swapped switch.
    ASSERT_EQ(pf().paths.size(), 2u);
    EXPECT_EQ(namesOf(*pf().paths[0]), (Names{"Speed Limit A", "Signal A1", "CP000", "CP002", "Signal B1"}));
    EXPECT_EQ(pf().paths[1]->size(), 8u);
    EXPECT_NEAR(pf().getDistance(&net.item("Speed Limit A")), 100 + crossoverLink() + 140, 1e-3);
}

TEST_F(PathWalks, ItemWalkGoesStraightFirstAndMeasuresTheDistance) {
    // Forward from Signal A1 the straight way to 1A comes first.
    EXPECT_FLOAT_EQ(pf().FindDistanceBetween(&net.item("Signal A1"), &net.item("Platform 1A"), 0), 350);
    ASSERT_EQ(pf().paths.size(), 2u);
    EXPECT_EQ(namesOf(*pf().paths[0]), (Names{"Signal A1", "CP000", "Platform 1A"}));
    EXPECT_EQ(pf().paths[1]->last(), &net.item("Platform 1A"));  // round through both switches

    // From 1A to Signal A1 the forward walk finds the way round through both
    // switches, so the backward one is not tried.
    EXPECT_NEAR(pf().FindDistanceBetween(&net.item("Platform 1A"), &net.item("Signal A1"), 0),
                200 + swappedLink() + 150 + 100 + 140 + crossoverLink() + 50, 1e-3);
    // Nothing lies ahead of 2A: the backward walk finds the board.
    EXPECT_FLOAT_EQ(pf().FindDistanceBetween(&net.item("Platform 2A"), &net.item("Speed Limit A"), 0), 800);
    EXPECT_EQ(pf().FindDistanceBetween(&net.item("Platform 2A"), nullptr, 0), 0);

    EXPECT_TRUE(pf().FindIfPathExists(&net.item("Platform 1A"), Direction::forward, &net.item("Platform 2B")));
    EXPECT_FALSE(pf().FindIfPathExists(&net.item("Platform 2A"), Direction::forward, &net.item("Signal A1")));
}

TEST_F(PathWalks, ItemWalkToAStation) {
    pf().paths.clear();
    pf().FindPath(2, nullptr, &net.item("Platform 1B"), Direction::backward);
    ASSERT_EQ(pf().paths.size(), 1u);
    EXPECT_EQ(namesOf(*pf().paths[0]), (Names{"Platform 1B", "Signal B1", "CP002", "Platform 2B"}));
}

TEST(PathWalksOnALoop, EndWhereTheyComeRoundAgain) {
    NetworkBuilder b;
    Spline& ring = b.track("Ring", 0, 0, 1000);
    b.junction("Round", ring, 900, Direction::forward, ring, 100, Direction::backward, Vec3{-50, 0, 500});
    TrackItem& board = b.item("Board", TrackItemType::speedlimit, ring, 50);
    ASSERT_TRUE(b.settle());
    EXPECT_FALSE(b.walker->FindIfPathExists(&board, Direction::forward, 7));
    EXPECT_EQ(b.walker->FindDistanceBetween(&board, &board, 0), 0);
    b.walker->paths.clear();
    b.walker->FindPath(7, nullptr, &board, Direction::forward);
    EXPECT_TRUE(b.walker->paths.empty());
}

TEST_F(PathWalks, TrainItemByItemBranch) {
    TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
    x.controller->isLog = true;
    LogCapture logs;
    x.finder->FindPath(2, nullptr, x.item, Direction::forward);
    ASSERT_EQ(x.finder->paths.size(), 2u);
    // The fork at the crossover leads round through the swapped switch to 2B
    // first; the straight walk reaches 2A.
    EXPECT_EQ(x.finder->paths[0]->last(), &net.item("Platform 2B"));
    EXPECT_EQ(x.finder->paths[1]->last(), &net.item("Platform 2A"));
    EXPECT_EQ(x.finder->paths[1]->item(0), x.item);
    EXPECT_TRUE(x.finder->paths[1]->isFullyFound);
    EXPECT_TRUE(logs.contains("station found in path finding Platform 2A"));
    EXPECT_FALSE(x.finder->FindIfPathExists(&net.item("Platform 1A"), Direction::forward));
}

}  // namespace
}  // namespace vk::testing
