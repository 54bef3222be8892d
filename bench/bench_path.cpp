// Cost of one train's path search on k passing loops in series between two
// stations (2^k candidate paths). Reports per search: the time of the frames
// it spans, the number of frames, the branches (forks and the first branch),
// the candidates found and the worst single frame (median over searches, and
// the maximum seen); with the branch cap and without it. The "single" cases
// hold every route but the one through the last loop (the last one forked),
// and report whether the search reserved that free route.
//
//   ./bench_path                      (Release build for figures)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "support/path_fixture.h"
#include "track/track_manager.h"

using namespace vk;
using namespace vk::testing;

namespace {

void BM_PathSearch(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const bool capped = state.range(1) != 0;
    const bool single = state.range(2) != 0;
    PassingLoops loops(k, single);
    if (!loops.net.settle()) {
        state.SkipWithError("network did not settle");
        return;
    }
    if (single) loops.hold();
    TrainPathFinder::branchCap = capped ? TrainPathFinder::kDefaultBranchCap : 0;
    World& world = loops.net.world;
    TrainPathFinder& f = *loops.train.finder;
    double worst = 0, frames = 0, searches = 0;
    std::vector<double> searchWorst;  // the worst frame of each search
    int branches = 0;
    size_t candidates = 0;
    bool freeRoute = false;
    for (auto _ : state) {
        // Release the previous search's path and let the pass it asks for end.
        if (f.selected_path) loops.net.manager->unsubscribeAll(*loops.train.controller);
        while (loops.net.manager->isRefreshing) world.step();

        double total = 0, mine = 0;
        f.findAllPaths();
        int n = 0;
        while (f.runningSearches() > 0) {
            auto t0 = std::chrono::steady_clock::now();
            world.step();
            double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            total += dt;
            worst = std::max(worst, dt);
            mine = std::max(mine, dt);
            ++n;
        }
        state.SetIterationTime(total);
        searchWorst.push_back(mine);
        frames += n;
        searches += 1;
        branches = f.lastSearchBranches() + 1;
        candidates = f.paths.size();
        freeRoute = f.selected_path && !f.dependantTrain.get();
    }
    state.counters["frames"] = frames / std::max(1.0, searches);
    state.counters["branches"] = branches;
    state.counters["candidates"] = static_cast<double>(candidates);
    if (single) state.counters["free_route_found"] = freeRoute ? 1 : 0;
    // The median over searches of each search's worst frame is the figure to
    // read on a shared machine; the maximum includes the scheduler's pauses.
    std::sort(searchWorst.begin(), searchWorst.end());
    state.counters["worst_frame_ms"] = searchWorst.empty() ? 0 : searchWorst[searchWorst.size() / 2] * 1000.0;
    state.counters["worst_frame_max_ms"] = worst * 1000.0;
    TrainPathFinder::branchCap = TrainPathFinder::kDefaultBranchCap;
}

void loopArgs(benchmark::internal::Benchmark* b) {
    for (int k = 2; k <= 12; ++k) b->Args({k, 1, 0});
    for (int k = 2; k <= 12; ++k) b->Args({k, 0, 0});
    b->Args({9, 1, 1});
    b->Args({9, 0, 1});
}

}  // namespace

BENCHMARK(BM_PathSearch)->Apply(loopArgs)->ArgNames({"k", "capped", "single"})->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
