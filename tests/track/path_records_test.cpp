/*
 * Exercises the path record without running a search: a list of track items beside a list of
 * per-item info, where the same index must mean the same item in both. Copying, cloning and
 * removing trains each have to keep that pairing while sharing the info objects.
 */
#include <gtest/gtest.h>

#include "support/path_fixture.h"
#include "track/path_records.h"
#include "track/track_item.h"

namespace vk {
namespace {

TEST(PathRecords, RemoveTrainsKeepsItemsAndInfoAligned) {
    World world;
    auto make = [&](const char* n, TrackItemType t) {
        auto& it = world.create(n).addComponent<TrackItem>();
        it.trackItemType = t;
        return &it;
    };
    TrackItem* sig = make("sig", TrackItemType::Signal);
    TrackItem* eng = make("eng", TrackItemType::Train);
    TrackItem* car = make("car", TrackItemType::Compartment);
    TrackItem* st = make("st", TrackItemType::station);
    PathType p;
    p.Add(sig, Direction::forward);
    // Two adjacent entries to drop, so a removal loop that skips the element after an erased one
    // would leave the car behind.
    p.Add(eng, Direction::backward);
    p.Add(car, Direction::backward);
    p.Add(st, Direction::backward);
    // Marks the station's info so it can be recognised after it moves from index 3 to index 1.
    p.directions[3]->isCrossed = true;
    p.removeTrains();
    ASSERT_EQ(p.size(), 2u);
    ASSERT_EQ(p.directions.size(), 2u);
    EXPECT_EQ(p.item(0), sig);
    EXPECT_EQ(p.item(1), st);
    EXPECT_EQ(p.directions[0]->direction, Direction::forward);
    EXPECT_TRUE(p.directions[1]->isCrossed);
}

TEST(PathRecords, ForkSharesInfoButNotLists) {
    World world;
    auto& a = world.create("a").addComponent<TrackItem>();
    auto& b = world.create("b").addComponent<TrackItem>();
    PathType p;
    p.Add(&a, Direction::forward);
    p.isFullyFound = true;
    PathType fork(p);
    EXPECT_TRUE(fork.isFullyFound);
    EXPECT_FALSE(fork.path_details);
    // Written through the fork and read through the original: both lists point to one info object.
    fork.directions[0]->isCrossed = true;
    EXPECT_TRUE(p.directions[0]->isCrossed);
    fork.Add(&b, Direction::backward);
    EXPECT_EQ(p.size(), 1u);
    EXPECT_EQ(fork.size(), 2u);
}

TEST(PathRecords, CloneHoldsTheSameItemsAndInfoWithFreshFields) {
    World world;
    auto& a = world.create("a").addComponent<TrackItem>();
    auto& b = world.create("b").addComponent<TrackItem>();
    PathType p;
    p.Add(&a, Direction::forward);
    p.Add(&b, Direction::backward);
    p.isFullyFound = true;
    p.stations = {3};
    p.path_details = std::make_shared<PathDetails>();
    PathPtr c = PathType::Clone(p);
    // Unlike the copy constructor, which carries isFullyFound over, Clone leaves the flag,
    // stations and details at their defaults.
    ASSERT_EQ(c->size(), 2u);
    EXPECT_EQ(c->item(0), &a);
    EXPECT_EQ(c->item(1), &b);
    EXPECT_EQ(c->directions[1].get(), p.directions[1].get());
    EXPECT_FALSE(c->isFullyFound);
    EXPECT_TRUE(c->stations.empty());
    EXPECT_FALSE(c->path_details);
}

TEST(PathRecords, DetailsHelpers) {
    PathDetails d;
    d.setMaxSubs(5);
    // A lower value must not replace the maximum of 5.
    d.setMaxSubs(2);
    EXPECT_EQ(d.max_subscriptions, 5);
    // The repeated A is not adjacent to the first; the first occurrence stays and order is kept.
    d.trains = {"A", "B", "A", "C"};
    d.makeDisticnt();
    EXPECT_EQ(d.trains, (std::vector<std::string>{"A", "B", "C"}));
    d.AddTrain("B");
    EXPECT_EQ(d.trains.size(), 3u);
    EXPECT_EQ(d.path_state, PathSelectState::free);
}

}  // namespace
}  // namespace vk
