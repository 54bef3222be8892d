// Content delivery: downloads from nginx on the loopback through the bundle
// service (libcurl, the file hashed, the bundle checked, the store write),
// the process's peak memory for a small and a large bundle, and the Chennai
// route bundle's load from the store to the delivered template.
//
// Build in Release and run build/release/bench/bench_content (needs nginx-light).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "content/asset_bundle_download.h"
#include "platform/core/log.h"
#include "support/content_fixture.h"
#include "support/nginx_fixture.h"

extern char** environ;

namespace {

using vk::test::ContentWorld;
using vk::test::NginxServer;

// Resident set figures of this process in KiB ("VmHWM", "VmRSS").
long statusKiB(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return -1;
}

// Resets the peak resident set to the current one (Linux 4.0 and later).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

NginxServer& server() {
    static NginxServer* n = [] {
        auto* s = new NginxServer();
        if (!s->start()) std::fprintf(stderr, "bench_content: %s\n", s->error().c_str());
        return s;
    }();
    return *n;
}

void BM_DownloadFromLoopback(benchmark::State& state) {
    vk::log::setLevel(vk::LogLevel::Warning);
    NginxServer& nginx = server();
    if (!nginx.running()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    size_t mib = static_cast<size_t>(state.range(0));
    std::string name = "Big" + std::to_string(mib);
    std::vector<uint8_t> bytes = vk::test::testBundle(name, mib << 20, false);
    nginx.put("engines/" + name + ".assetBundles", bytes);
    int64_t size = static_cast<int64_t>(bytes.size());
    std::string sha = vk::sha256Hex(bytes);
    bytes.clear();
    bytes.shrink_to_fit();

    double seconds = 0;
    long peakDelta = 0;
    for (auto _ : state) {
        ContentWorld c(std::make_shared<vk::CurlWebService>(), nginx.base());
        auto& e = c.entry(name, {}, 7);
        e.bundle_bytes = size;
        e.bundle_sha256 = sha;
        long before = statusKiB("VmRSS");
        resetPeak();
        auto start = std::chrono::steady_clock::now();
        c.service().downloadAsset(e, vk::BundleType::Temporary);
        // Frames of the real time that passed, as the game's loop runs them.
        auto last = start;
        while (c.results.empty()) {
            auto now = std::chrono::steady_clock::now();
            c.world().step(std::chrono::duration<float>(now - last).count());
            last = now;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peakDelta = std::max(peakDelta, statusKiB("VmHWM") - before);
        if (!c.results[0].success) {
            state.SkipWithError("the download failed");
            return;
        }
    }
    state.counters["MB_per_s"] = static_cast<double>(size) * state.iterations() / seconds / 1e6;
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(peakDelta) / 1024.0;
    state.counters["bundle_MiB"] = static_cast<double>(size) / (1024.0 * 1024.0);
}
BENCHMARK(BM_DownloadFromLoopback)->Arg(16)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChennaiRouteLoad(benchmark::State& state) {
    vk::log::setLevel(vk::LogLevel::Warning);
    // The tool-built route bundle, as the content server holds it.
    static std::string folder = [] {
        std::string out = (std::filesystem::temp_directory_path() / "velkira-bench-bundles").string();
        std::string tool = VELKIRA_BUNDLE_TOOL, assets = VELKIRA_SOURCE_ASSETS;
        std::vector<std::string> args = {tool, "build", assets, out};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ);
        waitpid(pid, nullptr, 0);
        return out;
    }();
    double frames = 0;
    for (auto _ : state) {
        ContentWorld c;
        c.registry().loadBuiltInInfos();
        vk::AssetBundleClass* route = c.registry().GetAssetFromID(42);
        std::filesystem::create_directories(c.storedFile(*route).parent_path());
        std::filesystem::copy_file(folder + "/routes/Chennai.assetBundles", c.storedFile(*route));
        auto start = std::chrono::steady_clock::now();
        c.service().loadFromLocal(*route, vk::BundleType::Manual);
        int n = 0;
        while (c.results.empty()) {
            c.world().step();
            ++n;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        frames += n;
        if (!c.results[0].success) state.SkipWithError("the route did not load");
    }
    state.counters["frames"] = frames / state.iterations();
}
BENCHMARK(BM_ChennaiRouteLoad)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same load without the service's frame waits: open, check and read the template.
void BM_ChennaiRouteOpenAndRead(benchmark::State& state) {
    vk::log::setLevel(vk::LogLevel::Warning);
    std::string file = (std::filesystem::temp_directory_path() / "velkira-bench-bundles/routes/Chennai.assetBundles").string();
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("run BM_ChennaiRouteLoad first");
        return;
    }
    vk::World world;
    for (auto _ : state) {
        auto b = vk::Bundle::openFile(world, file);
        benchmark::DoNotOptimize(b->loadAsset("Chennai"));
        b->unload(true);
    }
}
BENCHMARK(BM_ChennaiRouteOpenAndRead)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
