// Engine core figures: a frame over many objects, and sequence resumes.
#include <benchmark/benchmark.h>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace {

class EmptyUpdate : public vk::Component {
    VK_COMPONENT(EmptyUpdate)
public:
    void update() override {}
};

// A component with no per-frame hook, like most of a scene's (mesh filters,
// renderers, track items).
class Inert : public vk::Component {
    VK_COMPONENT(Inert)
};

class Looper : public vk::Component {
    VK_COMPONENT(Looper)
public:
    int64_t resumes = 0;
    vk::Co loop() {
        for (;;) {
            co_await vk::nextFrame();
            ++resumes;
        }
    }
};

// One frame of 10,000 objects, each with one component whose update is empty.
void BM_FrameWithObjects(benchmark::State& state) {
    vk::log::setLevel(vk::LogLevel::Error);
    vk::World world;
    for (int64_t i = 0; i < state.range(0); ++i) world.create("object").addComponent<EmptyUpdate>();
    world.step();  // starts
    for (auto _ : state) world.step();
    state.SetLabel("per frame");
}
BENCHMARK(BM_FrameWithObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame of 10,000 objects of which 1 % have an (empty) update; the rest
// carry a component with no per-frame hook. The frame should cost what the
// hundred updates cost, not what the scene's size does.
void BM_FrameWithObjectsFewUpdating(benchmark::State& state) {
    vk::log::setLevel(vk::LogLevel::Error);
    vk::World world;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto& g = world.create("object");
        if (i % 100 == 0)
            g.addComponent<EmptyUpdate>();
        else
            g.addComponent<Inert>();
    }
    world.step();  // starts
    for (auto _ : state) world.step();
    state.SetLabel("per frame, 1 % updating");
}
BENCHMARK(BM_FrameWithObjectsFewUpdating)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Sequences waiting one frame at a time; the rate counter is resumes per second.
void BM_SequenceResumes(benchmark::State& state) {
    vk::World world;
    auto& host = world.create("host").addComponent<Looper>();
    for (int64_t i = 0; i < state.range(0); ++i) host.startSequence(host.loop());
    world.step();
    int64_t before = host.resumes;
    for (auto _ : state) world.step();
    state.counters["resumes"] = benchmark::Counter(static_cast<double>(host.resumes - before),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SequenceResumes)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Reading and building the built-in route's scene (what an asynchronous load
// spends in its build frame), then the swap with every creation hook.
void BM_LoadTrackset0(benchmark::State& state) {
    vk::log::setLevel(vk::LogLevel::Error);
    vk::World world;
    for (auto _ : state) {
        world.loadScene("Trackset0");
        benchmark::DoNotOptimize(world.activeScene().roots().size());
    }
}
BENCHMARK(BM_LoadTrackset0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
