// Search bounds and robustness: loops in the network, the branch cap,
// overlapping searches, abandoned searches and the refresh timer.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/log.h"
#include "scene/game.h"
#include "support/path_fixture.h"
#include "track/connecting_track.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"

namespace vk::testing {
namespace {

using Names = std::vector<std::string>;

// Each candidate as "switch/end" or item names, in list order.
std::vector<Names> candidateNames(const TrainPathFinder& f) {
    std::vector<Names> out;
    for (auto& p : f.paths) {
        Names n;
        for (auto& r : p->path) {
            if (!r) { n.push_back("<gone>"); continue; }
            GameObject* parent = r->gameObject().parent();
            n.push_back(parent ? parent->name() + "/" + r->name() : r->name());
        }
        out.push_back(n);
    }
    return out;
}

// A ring: a switch leads from the far end of one track back to its start,
// so a forward walk comes round for ever unless something ends it.
struct Ring {
    explicit Ring(bool withPlatforms) {
        ring = &net.track("Ring", 0, 0, 1000);
        net.junction("Round", *ring, 900, Direction::forward, *ring, 100, Direction::backward, Vec3{-50, 0, 500});
        if (withPlatforms) {
            p1 = &net.platform("P1", *ring, 50, 1, Direction::forward);
            p2 = &net.platform("P2", *ring, 500, 2, Direction::forward);
        }
    }
    NetworkBuilder net;
    Spline* ring = nullptr;
    PlatformController* p1 = nullptr;
    PlatformController* p2 = nullptr;
};

TEST(PathSearchLimits, PlatformWalksEndOnALoop) {
    Ring r(true);
    ASSERT_TRUE(r.net.settle());
    ASSERT_EQ(r.p2->possible_targets.size(), 1u);
    EXPECT_EQ(r.p2->possible_targets[0].get(), r.p2);  // round the ring to itself
    EXPECT_EQ(r.p2->possible_targets_ids, (std::vector<int32_t>{2}));
    EXPECT_EQ(r.p1->possible_targets_ids, (std::vector<int32_t>{2}));
}

TEST(PathSearchLimits, SearchBranchEndsWhereItComesRoundAgain) {
    Ring r(false);
    TestTrain t = r.net.train("T", *r.ring, 600, Direction::forward, 7);
    ASSERT_TRUE(r.net.settle());
    LogCapture logs;
    t.finder->findAllPaths();
    int frames = runSearch(r.net.world, *t.finder);
    EXPECT_LT(frames, 20);
    EXPECT_EQ(t.finder->runningSearches(), 0u);
    EXPECT_EQ(t.finder->lastSearchBranches(), 1);
    EXPECT_TRUE(t.finder->paths.empty());
    EXPECT_FALSE(t.finder->selected_path);
    // The platform walk from the same place ends too.
    EXPECT_TRUE(r.net.walker->getAllPossibleStations(t.item, Direction::forward, false).empty());
}

struct SearchResult {
    std::vector<Names> candidates;
    Names reserved;
    int forks = 0;
    bool capped = false;
    int turns = -1;  // switches the reserved path turns through
};

SearchResult searchLoops(int k, int cap) {
    PassingLoops loops(k);
    EXPECT_TRUE(loops.net.settle());
    TrainPathFinder::branchCap = cap;
    TrainPathFinder& f = *loops.train.finder;
    f.findAllPaths();
    runSearch(loops.net.world, f, 2000);
    SearchResult r{candidateNames(f), loops.train.pathNames(), f.lastSearchBranches(), f.lastSearchCapped()};
    if (f.selected_path && f.selected_path->path_details) r.turns = f.selected_path->path_details->track_changes;
    TrainPathFinder::branchCap = TrainPathFinder::kDefaultBranchCap;
    return r;
}

TEST(PathSearchLimits, CapLeavesSmallNetworksUntouchedAndBoundsLargeOnes) {
    for (int k : {2, 4, 6, 8, 10}) {
        SearchResult capped = searchLoops(k, TrainPathFinder::kDefaultBranchCap);
        SearchResult free = searchLoops(k, 0);
        EXPECT_FALSE(capped.capped) << k;
        EXPECT_EQ(capped.forks, 2 * ((1 << k) - 1)) << k;
        EXPECT_EQ(capped.candidates.size(), static_cast<size_t>(1 << k)) << k;
        EXPECT_EQ(capped.candidates, free.candidates) << k;
        EXPECT_EQ(capped.reserved, free.reserved) << k;
        EXPECT_EQ(capped.turns, 0) << k;
    }
    // A tight cap on a larger network still finds the straight route.
    SearchResult tight = searchLoops(8, 16);
    EXPECT_TRUE(tight.capped);
    EXPECT_EQ(tight.forks, 16);
    ASSERT_FALSE(tight.reserved.empty());
    EXPECT_EQ(tight.reserved.back(), "End");
    EXPECT_EQ(tight.turns, 0);
}

// Nine loops in series, every route held by another train but the one
// straight past the first eight loops and through the ninth: the last route
// the search forks. A cap of 512 forks lost it and the AI train took a held
// one; the search keeps it, as the uncapped search does.
TEST(PathSearchLimits, TheOnlyFreeRouteThroughTheLastOfNineLoopsIsFound) {
    struct Outcome {
        Names reserved;  // "switch/end" or item names
        bool capped = false;
        std::string dependant;
    };
    auto run = [](int cap) {
        PassingLoops loops(9, true);
        EXPECT_TRUE(loops.net.settle());
        loops.hold();
        TrainPathFinder::branchCap = cap;
        TrainPathFinder& f = *loops.train.finder;
        f.findAllPaths();
        runSearch(loops.net.world, f, 4000);
        Outcome o;
        o.capped = f.lastSearchCapped();
        if (f.selected_path)
            for (auto& r : f.selected_path->path) {
                GameObject* parent = r ? r->gameObject().parent() : nullptr;
                o.reserved.push_back(!r ? "<gone>" : parent ? parent->name() + "/" + r->name() : r->name());
            }
        if (TrainController* d = f.dependantTrain.get()) o.dependant = d->name();
        TrainPathFinder::branchCap = TrainPathFinder::kDefaultBranchCap;
        return o;
    };
    auto through = [](const Names& path, const std::string& what) {
        return std::any_of(path.begin(), path.end(), [&](const std::string& n) { return n.rfind(what, 0) == 0; });
    };
    const Outcome kept = run(TrainPathFinder::kDefaultBranchCap);
    const Outcome free = run(0);
    EXPECT_FALSE(kept.capped);
    EXPECT_EQ(kept.reserved, free.reserved);
    ASSERT_FALSE(kept.reserved.empty());
    EXPECT_EQ(kept.reserved.back(), "End");
    // A loop taken puts the end of its way out that lies on the loop in the path.
    auto takes = [&](const Names& path, int loop) { return through(path, "Out" + std::to_string(loop) + "/CP000"); };
    EXPECT_TRUE(takes(kept.reserved, 9));
    for (int i = 1; i <= 8; ++i) EXPECT_FALSE(takes(kept.reserved, i)) << i;
    EXPECT_FALSE(through(kept.reserved, "Hold"));
    EXPECT_EQ(kept.dependant, "");

    const Outcome old = run(512);
    EXPECT_TRUE(old.capped);
    EXPECT_TRUE(through(old.reserved, "Hold"));
    EXPECT_EQ(old.dependant, "Blocker");
}

TEST(PathSearchLimits, OverlappingSearchesOfOneTrainKeepTheirOwnState) {
    PassingLoops loops(3);
    ASSERT_TRUE(loops.net.settle());
    TrainPathFinder& f = *loops.train.finder;
    World& world = loops.net.world;

    f.findAllPaths();
    // Step to the gap after the first search's walk, where a new search may begin.
    int guard = 0;
    while (!(f.runningSearches() == 1 && !f.isFindingPath && f.isPossibilitiesFound) && guard++ < 200) world.step();
    ASSERT_LT(guard, 200);
    f.findAllPaths(loops.net.manager);  // a second search, run by the track manager
    EXPECT_EQ(f.runningSearches(), 2u);
    // While the second one walks, a third request is refused.
    for (int i = 0; i < 3; ++i) world.step();
    f.findAllPaths();
    EXPECT_LE(f.runningSearches(), 2u);
    runSearch(world, f, 600);
    EXPECT_EQ(f.runningSearches(), 0u);
    EXPECT_FALSE(f.isFindingPath);
    ASSERT_TRUE(f.selected_path);
    EXPECT_EQ(f.state, PathFinderState::full_path);
    EXPECT_EQ(f.selected_path->last()->name(), "End");
    // Every switch holds the train at most once.
    for (auto* sw : loops.net.world.findComponents<ConnectingTrack>()) EXPECT_LE(sw->subscription.size(), 1u);
}

TEST(PathSearchLimits, CrossingAbandonsTheSearchNotTheRefreshTimer) {
    PassingLoops loops(4);
    ASSERT_TRUE(loops.net.settle());
    TrainPathFinder& f = *loops.train.finder;
    World& world = loops.net.world;
    Game::isInitialised = true;
    world.step();
    world.step();
    ASSERT_TRUE(f.timerRunning());

    for (Component* owner : {static_cast<Component*>(&f), static_cast<Component*>(loops.net.manager)}) {
        f.findAllPaths(owner);
        world.step();
        world.step();
        ASSERT_EQ(f.runningSearches(), 1u);
        ASSERT_TRUE(f.isFindingPath);
        f.track_item_crossed(loops.train.item->adjacent_track_items[1].get(), loops.train.item);
        EXPECT_EQ(f.runningSearches(), 0u);
        EXPECT_FALSE(f.isFindingPath);
        EXPECT_TRUE(f.timerRunning());
        for (int i = 0; i < 30; ++i) world.step();
        EXPECT_FALSE(f.selected_path);  // nothing of the stopped search reserves later
        EXPECT_TRUE(f.paths.empty());
    }
}

TEST(PathSearchLimits, RefreshTimerOutlivesAFailingTurn) {
    PassingLoops loops(1);
    ASSERT_TRUE(loops.net.settle());
    TrainPathFinder& f = *loops.train.finder;
    World& world = loops.net.world;
    f.findAllPaths();
    runSearch(world, f);
    ASSERT_TRUE(f.selected_path);
    Game::isInitialised = true;
    world.step();
    world.step();
    ASSERT_TRUE(f.timerRunning());

    // A damaged path record makes signal setting fail.
    auto saved = f.selected_path->directions[0];
    f.selected_path->directions[0] = nullptr;
    LogCapture logs;
    f.refreshState = RefreshState::needs_refresh;
    world.runSeconds(7.0f);
    EXPECT_TRUE(logs.contains("refresh timer of Train"));
    EXPECT_TRUE(f.timerRunning());

    // Mended, the next turns work again.
    f.selected_path->directions[0] = saved;
    logs.clear();
    world.runSeconds(7.0f);
    EXPECT_FALSE(logs.contains("refresh timer of Train"));
    EXPECT_TRUE(f.timerRunning());
}

TEST(PathSearchLimits, TimerSearchesForAPathlessTrainOnlyWhenMarked) {
    PassingLoops loops(1);
    ASSERT_TRUE(loops.net.settle());
    TrainPathFinder& f = *loops.train.finder;
    World& world = loops.net.world;
    Game::isInitialised = true;
    world.runSeconds(3.0f);
    EXPECT_FALSE(f.selected_path);  // started recently_refreshed: the first turn does nothing
    world.runSeconds(5.0f);
    EXPECT_EQ(f.refreshState, RefreshState::not_refreshed);
    EXPECT_FALSE(f.selected_path);
    f.refreshState = RefreshState::needs_refresh;  // as the re-pathing pass marks it
    world.runSeconds(2.5f);
    EXPECT_TRUE(f.selected_path);
}

// When every train stands, no crossing requests a re-pathing pass; a pathless
// train left unmarked for long asks for one itself and is searched by it.
TEST(PathSearchLimits, LongUnmarkedPathlessTrainAsksForARepathingPass) {
    PassingLoops loops(1);
    ASSERT_TRUE(loops.net.settle());
    TrainPathFinder& f = *loops.train.finder;
    World& world = loops.net.world;
    Game::isInitialised = true;
    world.runSeconds(4.0f + TrainPathFinder::kPathlessRepass - 1.0f);
    EXPECT_FALSE(f.selected_path);
    EXPECT_EQ(f.refreshState, RefreshState::not_refreshed);
    EXPECT_FALSE(loops.net.manager->isRefreshing);
    world.runSeconds(TrainPathFinder::kPathlessPoll + 2.0f);
    EXPECT_TRUE(f.selected_path);
    EXPECT_TRUE(f.timerRunning());
}

}  // namespace
}  // namespace vk::testing
