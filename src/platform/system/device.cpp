/*
 * Gathers facts about the machine from small text files under a root folder and from uname(), and
 * carries out requests to open an address or quit. readSystemInfo loads each file as text, picks
 * values out with the line parsers above it and falls back step by step when one is missing, so
 * absent files give defaults, not errors. An address passes isOpenableUrl first, is then recorded,
 * and goes to the virtual open(), which in DesktopDevice ends in launchUrlOpener.
 */
#include "platform/system/device.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/system/files.h"
#include "platform/core/log.h"

// POSIX leaves this declaration to the program; passing it on gives the opener this process's own
// environment.
extern char** environ;

namespace vk {

namespace fs = std::filesystem;

namespace {

std::string trim(std::string_view s) {
    // The casts below matter: std::isspace is undefined for negative values, which bytes from 0x80
    // up become where char is signed. For all-blank text b runs up to e and the result is "".
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::optional<std::string> readSmallFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string s;
    char buf[4096];
    // A short last read sets the fail state yet still delivers bytes, so gcount() keeps the tail:
    // 5000 bytes arrive as 4096, then 904, and then 0 ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        s.append(buf, static_cast<size_t>(in.gcount()));
        if (s.size() > (1u << 20)) break;  // /proc files are small; a huge one is not ours
    }
    return s;
}

// The value of KEY=VALUE in an os-release file, with shell-style quotes and
// backslash escapes removed.
std::string osReleaseValue(const std::string& text, std::string_view key) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        // The length test comes first so that line[key.size()] exists. Matching starts at the
        // line's first character, so "NAME" does not pick up "PRETTY_NAME=...".
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;
        std::string_view v = line.substr(key.size() + 1);
        std::string out;
        char quote = 0;
        // `quote` is the quote character now open, or 0. The value "a \"b\"" with its outer quotes
        // becomes a "b", while inside single quotes a backslash stays as it is, as in a shell.
        for (size_t i = 0; i < v.size(); ++i) {
            char c = v[i];
            if (quote == 0 && (c == '"' || c == '\'')) {
                quote = c;
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else if (c == '\\' && quote != '\'' && i + 1 < v.size()) {
                out += v[++i];
            } else {
                out += c;
            }
        }
        return trim(out);
    }
    return {};
}

// The value after "key<blanks>:" on the first line that has it.
std::string cpuinfoValue(const std::string& text, std::string_view key) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        size_t colon = line.find(':');
        // The whole trimmed key must be equal, so "model" would not match "model name". Only the
        // first colon splits; later ones stay in the value.
        if (colon != std::string_view::npos && trim(line.substr(0, colon)) == key) return trim(line.substr(colon + 1));
    }
    return {};
}

int countCpuinfo(const std::string& text) {
    int n = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        size_t colon = line.find(':');
        if (colon != std::string_view::npos && trim(line.substr(0, colon)) == "processor") ++n;
    }
    return n;
}

}  // namespace

SystemInfo readSystemInfo(const fs::path& root) {
    SystemInfo info;

    // The parts joined to `root` have no leading slash, because an absolute right-hand path would
    // replace `root` altogether.
    std::string model = trim(readSmallFile(root / "sys/devices/virtual/dmi/id/product_name").value_or(""));
    info.deviceModel = model.empty() ? "PC" : model;

    // A readable etc/os-release wins even when it is empty; the second file stands in only when
    // the first cannot be opened.
    std::string osRelease = readSmallFile(root / "etc/os-release")
                                .value_or(readSmallFile(root / "usr/lib/os-release").value_or(""));
    std::string pretty = osReleaseValue(osRelease, "PRETTY_NAME");
    if (pretty.empty()) pretty = osReleaseValue(osRelease, "NAME");
    std::string kernel;
    if (utsname u{}; uname(&u) == 0) kernel = std::string(u.sysname) + " " + u.release + " " + u.machine;
    if (pretty.empty())
        info.operatingSystem = kernel.empty() ? "Linux" : kernel;
    else
        info.operatingSystem = kernel.empty() ? pretty : pretty + " (" + kernel + ")";

    info.graphicsDeviceName = "headless";
    info.graphicsMemoryMB = 0;

    std::string mem = readSmallFile(root / "proc/meminfo").value_or("");
    std::string total = cpuinfoValue(mem, "MemTotal");  // "16318460 kB"
    if (!total.empty()) {
        // atoll stops at the blank before the unit: "16318460 kB" gives 16318460, and dividing by
        // 1024 gives 15935 MB, rounded down. A number without a unit is taken as bytes.
        long long kb = std::atoll(total.c_str());
        if (total.find("kB") != std::string::npos || total.find("KB") != std::string::npos)
            info.systemMemoryMB = static_cast<int>(kb / 1024);
        else
            info.systemMemoryMB = static_cast<int>(kb / (1024 * 1024));
    }

    std::string cpu = readSmallFile(root / "proc/cpuinfo").value_or("");
    info.processorType = cpuinfoValue(cpu, "model name");
    // Some ARM kernels name the processor under other keys.
    if (info.processorType.empty()) info.processorType = cpuinfoValue(cpu, "Hardware");
    if (info.processorType.empty()) info.processorType = cpuinfoValue(cpu, "cpu model");
    if (info.processorType.empty()) {
        utsname u{};
        info.processorType = uname(&u) == 0 ? u.machine : "unknown";
    }
    info.processorCount = countCpuinfo(cpu);
    // hardware_concurrency() may itself return 0, so callers can still see a count of 0.
    if (info.processorCount == 0) info.processorCount = static_cast<int>(std::thread::hardware_concurrency());
    return info;
}

bool isOpenableUrl(std::string_view url, std::string* why) {
    auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // With a signed char, bytes from 0x80 up would be negative and count as control characters;
    // unsigned char lets UTF-8 text through.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return refuse("it holds a control character");
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return refuse("it has no scheme");
    std::string scheme;
    for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/')
            return refuse("it has no host after \"" + scheme + "://\"");
        return true;
    }
    if (scheme == "mailto") {
        if (rest.empty()) return refuse("it has no address");
        return true;
    }
    return refuse("the scheme \"" + scheme + "\" is not http, https or mailto");
}

bool launchUrlOpener(const std::string& url, const std::string& program) {
    // posix_spawnp keeps the URL one argument: no shell ever sees it.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc) below. It
    // looks `program` up in PATH.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        log::error("device: could not start " + program + " to open an address: " + std::strerror(rc));
        return false;
    }
    // Without a waitpid the ended child would stay a zombie. The thread outlives this call, so it
    // captures pid by value; the exit status is dropped.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {}
    }).detach();
    return true;
}

std::string Device::applicationVersion() { return VELKIRA_VERSION; }

// The machine's files are read only when the options bring no SystemInfo.
HeadlessDevice::HeadlessDevice(HeadlessDeviceOptions o)
    : width_(o.screenWidth),
      height_(o.screenHeight),
      dpi_(o.screenDpi),
      info_(o.systemInfo ? *o.systemInfo : readSystemInfo()),
      reachability_(o.reachability),
      dataFolder_(userDataFolder(o.dataFolder)) {}

void HeadlessDevice::setScreen(int width, int height, float dpi) {
    width_ = width;
    height_ = height;
    dpi_ = dpi;
}

void HeadlessDevice::setGraphicsDevice(std::string name, int memoryMB) {
    info_.graphicsDeviceName = std::move(name);
    info_.graphicsMemoryMB = memoryMB;
}

bool HeadlessDevice::openUrl(std::string_view url) {
    std::string why;
    if (!isOpenableUrl(url, &why)) {
        std::string shown;
        // The refused text may hold the very control characters it was refused for, so they become
        // '?' and the log entry stays on one line, cut to 200 bytes.
        for (unsigned char c : url.substr(0, 200)) shown += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
        if (url.size() > 200) shown += "...";
        log::error("device: refused to open \"" + shown + "\": " + why);
        return false;
    }
    std::string u(url);
    // Recorded before open() runs, so openedUrls() also lists an address whose opener failed to
    // start.
    opened_.push_back(u);
    return open(u);
}

void HeadlessDevice::quit() {
    // Only the first request is logged; nothing ends here, the flag just waits to be read.
    if (!quit_) log::info("device: quit requested");
    quit_ = true;
}

}  // namespace vk
