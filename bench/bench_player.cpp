// The player's train's own frame work between stations on the built-in
// route: the speed model with its read-out, the watch of the items ahead
// with its read-outs (and the timed checks, which run between frames); the
// mover's step is run but not timed. The train is driven by the run
// fixture's autopilot from Dadar toward Kurla.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "scene/game.h"
#include "support/run_fixture.h"
#include "trains/acc_brake_controls.h"
#include "trains/player_train_manager.h"
#include "trains/train_controller.h"

namespace {

using namespace vk;
using Clock = std::chrono::steady_clock;

void BM_PlayerFrameBetweenStations(benchmark::State& state) {
    log::setLevel(LogLevel::Off);
    testing::RunOptions o;
    o.seed = 3;
    o.step = 1.0f / 60;  // 3000 frames: 50 s, well short of the next station
    o.journey = {StationEnum::Dadar, StationEnum::Kurla};
    testing::RunFixture run(o);
    if (!run.start()) {
        state.SkipWithError(run.failure.c_str());
        return;
    }
    PlayerTrainManager& p = run.player();
    // Past the first stop and under way.
    run.runUntil([&] {
        run.levers().accCounterTranslation = run.autopilotThrottle();
        return p.StationChangeActivitiesCheck && PlayerTrainManager::speed > 30;
    }, 120);
    // The frame from here on is run by hand so that only the train's own
    // work is timed.
    p.setEnabled(false);
    TrainController& tc = run.mover();
    double worst = 0;
    long frames = 0;
    for (auto _ : state) {
        run.levers().accCounterTranslation = run.autopilotThrottle();
        auto t0 = Clock::now();
        p.ApplySpeeds();
        auto t1 = Clock::now();
        tc.MyUpdate(true);
        auto t2 = Clock::now();
        if (p.StationChangeActivitiesCheck) p.CheckForTrackItems();
        auto t3 = Clock::now();
        double s = std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
        worst = std::max(worst, s);
        state.SetIterationTime(s);
        ++frames;
        run.world().step();  // sequences, signals, path finders; the disabled supervisor is skipped
        if (!p.StationChangeActivitiesCheck || run.endCode) {
            state.SkipWithError("reached the station before the iterations ended");
            break;
        }
    }
    state.counters["worst_us"] = worst * 1e6;
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_PlayerFrameBetweenStations)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
