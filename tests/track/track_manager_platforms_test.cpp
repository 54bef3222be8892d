// The track manager's platform registry and station lookups.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "support/path_fixture.h"
#include "track/track_item.h"
#include "track/track_manager.h"

namespace vk::testing {
namespace {

TEST(TrackManagerPlatforms, NotInitialisedWhileNoPlatformHasRegistered) {
    NetworkBuilder b;
    EXPECT_FALSE(b.manager->checkIfAllPlatformsInitialized());
    Spline& t = b.track("T", 0, 0, 100);
    b.platform("P", t, 50, 1, Direction::forward);
    EXPECT_FALSE(b.manager->checkIfAllPlatformsInitialized());
    ASSERT_TRUE(b.settle());
    EXPECT_TRUE(b.manager->checkIfAllPlatformsInitialized());
}

TEST(TrackManagerPlatforms, StationLookupSkipsOccupiedAndForeignPlatforms) {
    PathNetwork net;
    ASSERT_TRUE(net.settle());
    TrackManager& tm = *net.net.manager;
    // Station 1 toward station 2: both platforms lead there.
    std::vector<TrackItem*> found = tm.getStation(1, 2, PlatformType::passenger);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->name(), "Platform 1A");
    EXPECT_EQ(found[1]->name(), "Platform 1B");

    // A train's point beside 1A takes it out; a goods-only 1B is no passenger platform.
    net.addTrain("X", *net.net.splineA, 490, Direction::forward, 2);
    net.platform("Platform 1B").platformType = PlatformType::goods;
    LogCapture logs;
    EXPECT_TRUE(tm.getStation(1, 2, PlatformType::passenger).empty());
    EXPECT_TRUE(logs.contains("No Route"));
    // `both` serves either kind.
    net.platform("Platform 1B").platformType = PlatformType::both;
    EXPECT_EQ(tm.getStation(1, 2, PlatformType::goods).size(), 1u);
    // Nothing leads from station 2 anywhere.
    EXPECT_TRUE(tm.getStation(2, 1, PlatformType::passenger).empty());

    // By platform id: occupancy and type do not matter, the destination does.
    EXPECT_EQ(tm.getStation(1, 2, 1), &net.item("Platform 1A"));
    EXPECT_EQ(tm.getStation(1, 3, 1), nullptr);
    EXPECT_EQ(tm.getPlatformIDs(1), (std::vector<int>{1, 2}));
}

TEST(TrackManagerPlatforms, StationDataCountsPlatformsWithTwoFreeItems) {
    NetworkBuilder b;
    Spline& t = b.track("T", 0, 0, 1000);
    // Platform 1 has two items, platform 2 two items of which one is held.
    b.platform("P1 front", t, 100, 4, Direction::forward);
    b.platform("P1 back", t, 200, 4, Direction::forward);
    PlatformController& p2 = b.platform("P2 front", t, 300, 4, Direction::forward);
    b.platform("P2 back", t, 400, 4, Direction::forward).platform_id = 2;
    p2.platform_id = 2;
    TestTrain x = b.train("X", t, 900, Direction::forward, 1);
    ASSERT_TRUE(b.settle());
    p2.getComponent<TrackItem>()->subscribe(x.item, nullptr);
    StationStatusData d = b.manager->getStationData(4);
    EXPECT_EQ(d.total_platforms, 2);
    EXPECT_EQ(d.available_platforms, 1);
    EXPECT_EQ(d.ToString(), "Total Platforms :2  available platforms:1");
}

}  // namespace
}  // namespace vk::testing
