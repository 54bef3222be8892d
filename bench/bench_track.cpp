// Item insertion and removal on a 200-item track: the work a moving bogie
// point does each time it passes an item, and filling a track from scratch.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/core/world.h"
#include "track/track_item.h"
#include "track/track_type.h"

namespace {

using namespace vk;

constexpr int kItems = 200;
constexpr float kLength = 5000;

std::vector<TrackItem*> makeItems(World& world, int n, std::mt19937& rng) {
    std::uniform_real_distribution<float> at(0, kLength);
    std::vector<TrackItem*> items;
    for (int i = 0; i < n; ++i) {
        auto& t = world.create("item").addComponent<TrackItem>();
        t.track_position = at(rng);
        items.push_back(&t);
    }
    return items;
}

// One point re-sorting itself as it runs the length of a track of 200 items.
void BM_MovingPointReinsert(benchmark::State& state) {
    World world;
    std::mt19937 rng(1);
    TrackType& track = world.create("Track").addComponent<TrackType>();
    for (TrackItem* t : makeItems(world, kItems, rng)) track.AddTrackItem(*t);
    TrackItem& point = world.create("point").addComponent<TrackItem>();
    point.trackItemType = TrackItemType::Train;
    track.AddTrackItem(point);
    float at = 0;
    for (auto _ : state) {
        track.removeItem(point);
        at += 25.0f;  // about one item passed per step
        if (at > kLength) at -= kLength;
        point.track_position = at;
        track.AddTrackItem(point);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("remove + insert of one point among 200 items");
}
BENCHMARK(BM_MovingPointReinsert);

// Filling a track with 200 items in random order, then emptying it.
void BM_FillAndEmpty200(benchmark::State& state) {
    World world;
    std::mt19937 rng(2);
    TrackType& track = world.create("Track").addComponent<TrackType>();
    std::vector<TrackItem*> items = makeItems(world, kItems, rng);
    for (auto _ : state) {
        for (TrackItem* t : items) track.AddTrackItem(*t);
        for (TrackItem* t : items) track.removeItem(*t);
    }
    state.SetItemsProcessed(state.iterations() * kItems * 2);
    state.SetLabel("200 insertions and 200 removals");
}
BENCHMARK(BM_FillAndEmpty200);

}  // namespace

BENCHMARK_MAIN();
