#pragma once
// Starts an Xvfb server for a window test program on a display number it
// picks itself (-displayfd) and points SDL, Mesa and OpenAL at it, so every
// window test runs the same way on a machine without a display.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace vk::test {

// Returns an empty text and sets `pid` when the server is up; otherwise why not.
inline std::string startXvfb(pid_t& pid) {
    pid = 0;
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe for Xvfb";
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x720x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        pid = 0;
        return "Xvfb could not be started (package xvfb)";
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 60000) > 0) {
        char buf[16];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
        if (number.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) return "Xvfb did not report a display within a minute";
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // No sound card on a build machine: OpenAL Soft's null output plays into nothing.
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    // Mesa keeps a shader cache under the home folder, written by a worker
    // thread of its own: tests leave the machine's cache alone, and a fresh
    // machine's empty cache gives that thread work at the program's exit.
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    return {};
}

inline void stopXvfb(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = 0;
}

}  // namespace vk::test
