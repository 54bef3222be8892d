// Render step, ray cast and physics step figures.
#include <benchmark/benchmark.h>

#include "platform/media/camera.h"
#include "platform/core/log.h"
#include "platform/media/physics.h"
#include "platform/media/render.h"
#include "platform/core/world.h"

using namespace vk;

namespace {

// A frame of a scene of 10,000 drawn objects, 100 LOD groups and 10 emitters
// (the render step's own work; drawing is headless).
void BM_FrameWithRenderObjects(benchmark::State& state) {
    log::setLevel(LogLevel::Error);
    World world;
    RenderSystem::install(world);
    auto& cam = world.create("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    for (int i = 0; i < 10000; ++i) {
        auto& g = world.create("part");
        g.transform().setPosition({static_cast<float>(i % 100), 0, static_cast<float>(i / 100)});
        g.addComponent<MeshFilter>();
        g.addComponent<MeshRenderer>();
        if (i % 100 == 0) {
            auto& lod = g.addComponent<LODGroup>();
            lod.levels = {&g};
            lod.transitionHeights = {0.01f};
        }
        if (i % 1000 == 0) {
            auto& e = g.addComponent<ParticleEmitter>();
            e.minEmission = e.maxEmission = 200;
            e.minEnergy = e.maxEnergy = 1;
        }
    }
    world.runFrames(70);  // particles at their steady count
    for (auto _ : state) world.step();
    state.SetLabel("per frame");
}
BENCHMARK(BM_FrameWithRenderObjects)->Unit(benchmark::kMicrosecond);

// One ray cast among n box colliders (a touch on the head-up display).
void BM_RaycastAmongColliders(benchmark::State& state) {
    log::setLevel(LogLevel::Error);
    World world;
    Physics& physics = Physics::install(world);
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto& g = world.create("box");
        g.transform().setPosition({static_cast<float>(i % 50) * 3, static_cast<float>(i / 50) * 3, 10});
        g.addComponent<BoxCollider>();
    }
    Ray ray{{30, 30, 0}, {0, 0, 1}};
    RaycastHit hit;
    for (auto _ : state) benchmark::DoNotOptimize(physics.raycast(ray, hit));
}
BENCHMARK(BM_RaycastAmongColliders)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One fixed step of n crashed parts tumbling onto a ground box, then at rest.
void BM_PhysicsStepCrashParts(benchmark::State& state) {
    log::setLevel(LogLevel::Error);
    World world;
    Physics& physics = Physics::install(world);
    auto& ground = world.create("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {1000, 1, 1000};
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto& g = world.create("part");
        g.transform().setPosition({static_cast<float>(i % 10) * 2.5f, 1.0f + static_cast<float>(i / 10) * 0.3f,
                                   static_cast<float>(i / 10) * 2.5f});
        g.transform().setRotation(Quat::euler(static_cast<float>(i * 7 % 40), static_cast<float>(i * 13 % 90), 0));
        g.addComponent<BoxCollider>().size = {2, 1, 1};
        auto& rb = g.addComponent<Rigidbody>();
        rb.addForce(Vec3::up() * 50);
        rb.addTorque(Vec3::right() * 10);
    }
    for (auto _ : state) physics.step(0.02f);
    state.SetLabel("per fixed step");
}
BENCHMARK(BM_PhysicsStepCrashParts)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

// A few moving bodies among many static colliders (a route's scenery): the
// cost should follow the bodies, not every pair of colliders.
static void BM_PhysicsStepBodiesAmongStatics(benchmark::State& state) {
    vk::World world;
    auto& physics = vk::Physics::install(world);
    int statics = static_cast<int>(state.range(0));
    for (int i = 0; i < statics; ++i) {
        auto& g = world.create("scenery");
        g.transform().setPosition({static_cast<float>((i % 50) * 12), 1, static_cast<float>((i / 50) * 12)});
        g.addComponent<vk::BoxCollider>().size = {4, 2, 4};
    }
    auto& ground = world.create("ground");
    ground.transform().setPosition({300, -0.5f, 240});
    ground.addComponent<vk::BoxCollider>().size = {700, 1, 600};
    for (int i = 0; i < 10; ++i) {
        auto& g = world.create("part");
        g.transform().setPosition({6.0f + i * 12, 1.0f + i * 0.3f, 6.0f});
        g.addComponent<vk::BoxCollider>();
        g.addComponent<vk::Rigidbody>().setVelocity({1, 2, 0.5f});
    }
    for (auto _ : state) physics.step(1.0f / 60);
}
BENCHMARK(BM_PhysicsStepBodiesAmongStatics)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
