// Train sound per frame: six nine-car trains with their sound controllers and
// the rail-sound objects of every compartment, the camera moving along them
// so the compartment choice (every 0.3 s) keeps switching compartments off
// and on. Measured as whole world frames against the same world without
// the sound, so the difference is what the sound costs; the trains stand
// (their movers are not run) so only the sound varies.

#include <benchmark/benchmark.h>

#include <memory>

#include "support/sound_fixture.h"

namespace vk::testing {
namespace {

constexpr int kTrains = 6;
constexpr int kCoaches = 8;

struct Scene {
    explicit Scene(bool sound) : net(std::make_unique<SoundFixture>()) {
        if (!net->settle()) return;
        for (int i = 0; i < kTrains; ++i) {
            const size_t platform = static_cast<size_t>(i % 4);
            if (sound) {
                auto t = net->soundTrain(platform, kCoaches, i == 0);
                t.train.driver->driving = false;
                t.sound->speed = 0.2f + 0.1f * static_cast<float>(i);
                t.sound->throttle = 0.5f;
                t.sound->braking = 0.2f;
                controllers.push_back(t.sound);
                fronts.push_back(t.train.front);
            } else {
                BuiltTrain b = net->build(platform, kCoaches);
                b.driver->driving = false;
                fronts.push_back(b.front);
            }
        }
        ok = true;
    }
    // One frame, the camera sweeping up and down platform 1A's train.
    void frame() {
        const float z = 300 + 200 * static_cast<float>((step % 600) < 300 ? step % 300 : 300 - step % 300) / 300;
        net->cameraAt({3, 3, z});
        ++step;
        net->world.step();
    }
    std::unique_ptr<SoundFixture> net;
    std::vector<TrainSoundManager*> controllers;
    std::vector<GameObject*> fronts;
    int step = 0;
    bool ok = false;
};

void runFrames(benchmark::State& state, bool sound) {
    Scene s(sound);
    if (!s.ok) {
        state.SkipWithError("the network did not settle");
        return;
    }
    for (int i = 0; i < 120; ++i) s.frame();  // past the first choices
    for (auto _ : state) s.frame();
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(sound ? "world frame: 6 trains of 9 cars with sound controllers and rail sounds"
                         : "world frame: the same 6 trains without sound");
}

void BM_SixNineCarTrainsWithSound(benchmark::State& state) { runFrames(state, true); }
void BM_SixNineCarTrainsWithoutSound(benchmark::State& state) { runFrames(state, false); }
BENCHMARK(BM_SixNineCarTrainsWithSound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SixNineCarTrainsWithoutSound)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vk::testing

BENCHMARK_MAIN();
