// Spline package and walker throughput: conversions, moves and walker steps
// on a 5,000-unit curved track.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/spline/spline.h"
#include "platform/core/world.h"
#include "track/spline_walker_distance.h"

using namespace vk;

namespace {

// A widening spiral of about 5,000 units, control points about 25 units apart.
std::vector<Vec3> spiral() {
    std::vector<Vec3> pts;
    double angle = 0;
    for (int i = 0; i <= 212; ++i) {
        double r = 300.0 + 2.0 * i;
        pts.push_back({static_cast<float>(r * std::cos(angle)), 12.0f * std::sin(i * 0.13f),
                       static_cast<float>(r * std::sin(angle))});
        // An arc of 25 needs an angle of 25 / r: about 0.083 rad at r = 300, but 0.035 at the last
        // radius, 724. A fixed angle would spread the points further apart as the spiral widens.
        angle += 25.0 / r;
    }
    return pts;
}

const SplineCurve& curve() {
    // Built on the first call and then shared, read-only. The benchmarks fetch it outside their
    // timed loops, so the build does not count in their figures.
    static const SplineCurve c = SplineCurve::through(spiral());
    return c;
}

void BM_CurveBuild(benchmark::State& state) {
    // The points are made once, outside the loop, so the time covers building the curve, reading
    // its length and destroying it.
    auto pts = spiral();
    for (auto _ : state) {
        SplineCurve c = SplineCurve::through(pts);
        benchmark::DoNotOptimize(c.length());
    }
    state.counters["table_samples"] = double(curve().tableSize());
}
BENCHMARK(BM_CurveBuild);

void BM_DistanceToTF(benchmark::State& state) {
    const SplineCurve& c = curve();
    // The argument picks the variant: 0 exact, 1 fast. Both run the same loop, including the test
    // of this flag, so their times compare directly.
    const bool fast = state.range(0) != 0;
    double d = 0, L = c.length();
    for (auto _ : state) {
        benchmark::DoNotOptimize(fast ? c.distanceToTFFast(d) : c.distanceToTF(d));
        d += 7.31;
        // Subtracting the length keeps d between 0 and L while the lookups move along the whole
        // curve. With L = 5000, for example, 4998 steps to 5005.31 and wraps to 5.31.
        if (d > L) d -= L;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(fast ? "fast" : "exact");
}
BENCHMARK(BM_DistanceToTF)->Arg(0)->Arg(1);

void BM_CurveMove(benchmark::State& state) {
    const SplineCurve& c = curve();
    const bool fast = state.range(0) != 0;
    double tf = 0.3;
    int dir = 1;
    for (auto _ : state) {
        Vec3 p = fast ? c.moveFast(tf, dir, 0.42, SplineClamping::PingPong)
                      : c.move(tf, dir, 0.42, SplineClamping::PingPong);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(fast ? "fast" : "exact");
}
BENCHMARK(BM_CurveMove)->Arg(0)->Arg(1);

// One walker step as the train movers call it (conversion, move, position,
// distance back, orientation), over a train's worth of walkers.
void BM_WalkerStep(benchmark::State& state) {
    const bool fast = state.range(0) != 0;
    World w;
    GameObject& track = w.create("track");
    auto& spline = track.addComponent<Spline>();
    // The control points are child objects of the track, created in curve order.
    for (const Vec3& p : spiral()) w.create("CP", &track.transform()).transform().setLocalPosition(p);
    std::vector<SplineWalkerDistance*> walkers;
    for (int i = 0; i < 40; ++i) {
        auto& wk = w.create("point").addComponent<SplineWalkerDistance>();
        wk.Spline = &spline;
        // The 40 walkers start 20 units apart, from 100 to 880, so they work on different
        // stretches of the spline.
        wk.InitialDistance = 100.0f + 20.0f * i;
        wk.Clamping = SplineClamping::PingPong;
        wk.FastInterpolation = fast;
        walkers.push_back(&wk);
    }
    w.step();
    w.step();
    // The speed is set only after the two set-up frames, so those do not run at 25. The timed loop
    // then calls doUpdate() directly and leaves out the rest of a world frame.
    for (auto* wk : walkers) wk->Speed = 25.0f;  // about 120 km/h
    for (auto _ : state)
        for (auto* wk : walkers) wk->doUpdate();
    // One iteration moves all 40 walkers, so the reported rate is per walker step, not per pass.
    state.SetItemsProcessed(state.iterations() * int64_t(walkers.size()));
    state.SetLabel(fast ? "fast" : "exact");
}
BENCHMARK(BM_WalkerStep)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
