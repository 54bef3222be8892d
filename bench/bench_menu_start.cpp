// The menu start of the real program: `velkira` is started as a child with a
// data folder of its own (fresh, or filled by an earlier start), headless and
// in a window under Xvfb, and timed until it logs both the main menu shown
// and the catalogue published (the main menu's 0.5 s wait before it binds its
// buttons and the busy indicator come after and are not counted). Reported:
// the whole time and its split (process start to the main menu, then to the
// published catalogue). Goal: 300 ms.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Times {
    double menu = 0, catalogue = 0;  // seconds since the spawn
    bool ok = false;
};

// Starts velkira, reads its log until both lines came (or 30 s), stops it.
Times startOnce(const fs::path& data, bool headless) {
    std::vector<std::string> args = {VELKIRA_PROGRAM, "--log-level", "info", "--data-dir", data.string()};
    if (headless) args.push_back("--headless");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = 0;
    auto t0 = Clock::now();
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    Times t;
    if (rc != 0) {
        ::close(fds[0]);
        return t;
    }
    std::string log;
    bool menu = false, catalogue = false;
    while (!(menu && catalogue)) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) break;
        char buf[4096];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        log.append(buf, static_cast<size_t>(n));
        double now = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!menu && log.find("menu: main menu shown") != std::string::npos) {
            menu = true;
            t.menu = now;
        }
        if (!catalogue && log.find("menu start: catalogue published") != std::string::npos) {
            catalogue = true;
            t.catalogue = now;
        }
    }
    ::kill(pid, SIGTERM);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    t.ok = menu && catalogue;
    return t;
}

void run(benchmark::State& state, bool headless, bool filled) {
    fs::path data = fs::temp_directory_path() / ("velkira-bench-menu-" + std::to_string(::getpid()));
    if (!headless && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under Xvfb (the benchmark starts one when it can)");
        return;
    }
    double menu = 0, catalogue = 0;
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        fs::create_directories(data);
        if (filled && !startOnce(data, true).ok) {
            state.SkipWithError("the filling start did not reach the main menu");
            break;
        }
        state.ResumeTiming();
        Times t = startOnce(data, headless);
        if (!t.ok) {
            state.SkipWithError("velkira did not log the main menu and the published catalogue");
            break;
        }
        state.SetIterationTime(std::max(t.menu, t.catalogue));
        menu += t.menu;
        catalogue += t.catalogue;
        ++n;
    }
    fs::remove_all(data);
    if (n) {
        state.counters["to_main_menu_ms"] = 1000 * menu / static_cast<double>(n);
        state.counters["to_catalogue_ms"] = 1000 * catalogue / static_cast<double>(n);
    }
}

void MenuStartHeadlessFresh(benchmark::State& s) { run(s, true, false); }
void MenuStartHeadlessFilled(benchmark::State& s) { run(s, true, true); }
void MenuStartWindowFresh(benchmark::State& s) { run(s, false, false); }
void MenuStartWindowFilled(benchmark::State& s) { run(s, false, true); }

BENCHMARK(MenuStartHeadlessFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(MenuStartHeadlessFilled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(MenuStartWindowFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(MenuStartWindowFilled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // The window runs get an Xvfb server of their own when none is given.
    pid_t xvfb = 0;
    if (!std::getenv("DISPLAY")) vk::test::startXvfb(xvfb);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (xvfb) vk::test::stopXvfb(xvfb);
    return 0;
}
