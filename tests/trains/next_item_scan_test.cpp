#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/world.h"
#include "track/track_item.h"
#include "track/track_type.h"
#include "trains/compartment_controller.h"

namespace vk {
namespace {

// The plain walk of the whole list a car point's scan must agree with: keep
// the first fixed item ahead, replace it only by a strictly nearer one.
size_t fullWalk(const std::vector<Ref<TrackItem>>& items, float at, Direction d) {
    size_t best = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        TrackItem* p = items[i].get();
        if (!p || p->isVehicle()) continue;
        const bool ahead = d == Direction::forward ? p->track_position > at : p->track_position < at;
        if (!ahead) continue;
        if (best == items.size()) {
            best = i;
        } else {
            const float b = items[best]->track_position;
            if (d == Direction::forward ? p->track_position < b : p->track_position > b) best = i;
        }
    }
    return best;
}

// A list as the track builds it: runs of equal distances, car points that
// have moved on since they were sorted in (one past a fixed item, one behind
// the start), an item at no real distance, and an empty stretch at each end.
TEST(NextItemScan, AgreesWithAFullWalkFromEveryStartingPlace) {
    World world;
    TrackType& track = world.create("track").addComponent<TrackType>();
    auto add = [&](const char* n, TrackItemType t, float at) {
        auto& it = world.create(n).addComponent<TrackItem>();
        it.trackItemType = t;
        it.track_position = at;
        track.sortAndInsertTrackItems(it);
        return &it;
    };
    add("a", TrackItemType::Signal, 10);
    add("b", TrackItemType::speedlimit, 20);
    add("c", TrackItemType::station, 20);
    TrackItem* car = add("car", TrackItemType::Compartment, 20);
    add("d", TrackItemType::trackchange, 20);
    add("e", TrackItemType::Signal, 30);
    TrackItem* eng = add("eng", TrackItemType::Train, 30);
    add("f", TrackItemType::speedlimit, std::numeric_limits<float>::quiet_NaN());
    add("g", TrackItemType::Signal, 40);
    add("h", TrackItemType::Signal, 40);
    add("i", TrackItemType::station, 50);
    car->track_position = 37;
    eng->track_position = -5;

    const auto& items = track.track_items;
    const float queries[] = {-1, 0, 10, 15, 19.99f, 20, 20.01f, 30, 35, 37, 40, 45, 50, 60,
                             std::numeric_limits<float>::quiet_NaN()};
    for (Direction d : {Direction::forward, Direction::backward})
        for (float at : queries)
            for (size_t from = 0; from <= items.size() + 1; ++from) {
                SCOPED_TRACE(testing::Message() << "sense " << static_cast<int>(d) << " at " << at << " from " << from);
                EXPECT_EQ(CompartmentController::nearestFixedAhead(items, from, at, d), fullWalk(items, at, d));
            }
    EXPECT_EQ(CompartmentController::nearestFixedAhead({}, 0, 5, Direction::forward), 0u);
}

}  // namespace
}  // namespace vk
