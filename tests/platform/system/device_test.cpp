/*
 * Checks how system facts are read, which addresses may be opened, and how the headless and
 * desktop devices behave. Machine files are faked under a scratch folder that is passed as the
 * root, so most expected values are fixed. The headless device only records what it is asked to
 * do, whereas the desktop device starts a real process, here a small shell script that reports its
 * arguments through a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <chrono>
#include <thread>

#include "platform/system/device.h"
#include "platform/core/log.h"
#include "scratch_folder.h"

namespace vk {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

// Options with fixed system facts, so a test does not read the machine.
HeadlessDeviceOptions fixedFacts(fs::path dataFolder = {}) {
    HeadlessDeviceOptions o;
    o.systemInfo = SystemInfo{};
    o.dataFolder = std::move(dataFolder);
    return o;
}

// Creates the parent folders first, since a scratch root has none of the system's directories.
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    test::writeFileText(p, text);
}

TEST(SystemInfo, ReadsTheMachineFiles) {
    ScratchFolder root;
    put(root / "sys/devices/virtual/dmi/id/product_name", "ThinkPad T14 Gen 3\n");
    // PRETTY_NAME is preferred to NAME, and its quotes are removed.
    put(root / "etc/os-release",
        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    put(root / "proc/meminfo", "MemTotal:       16318460 kB\nMemFree:         1000000 kB\n");
    // Three processor blocks give a count of 3, while the model name is reported once.
    put(root / "proc/cpuinfo",
        "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-1260P\n\n"
        "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i7-1260P\n\n"
        "processor\t: 2\nmodel name\t: Intel(R) Core(TM) i7-1260P\n");
    SystemInfo info = readSystemInfo(root.path());
    EXPECT_EQ(info.deviceModel, "ThinkPad T14 Gen 3");
    // The kernel part comes from uname and not from the scratch root, so the expected text is
    // built from the same call.
    utsname u{};
    ASSERT_EQ(uname(&u), 0);
    EXPECT_EQ(info.operatingSystem,
              std::string("Debian GNU/Linux 12 (bookworm) (") + u.sysname + " " + u.release + " " + u.machine + ")");
    // 16318460 kB / 1024 is about 15935.996, which rounding would turn into 15936.
    EXPECT_EQ(info.systemMemoryMB, 15935);  // truncated, as reported
    EXPECT_EQ(info.processorType, "Intel(R) Core(TM) i7-1260P");
    EXPECT_EQ(info.processorCount, 3);
    EXPECT_EQ(info.graphicsDeviceName, "headless");
    EXPECT_EQ(info.graphicsMemoryMB, 0);
}

TEST(SystemInfo, MissingFilesGiveFallbacks) {
    ScratchFolder root;
    // Stands in for a missing etc/os-release. Without PRETTY_NAME the plain NAME is used, here in
    // single quotes.
    put(root / "usr/lib/os-release", "NAME='Some OS'\n");
    // With no "model name" line, the processor type is taken from "Hardware".
    put(root / "proc/cpuinfo", "processor : 0\nHardware : BCM2835\n");
    SystemInfo info = readSystemInfo(root.path());
    EXPECT_EQ(info.deviceModel, "PC");
    // Compares only the start, because the rest depends on the running kernel.
    EXPECT_EQ(info.operatingSystem.rfind("Some OS (", 0), 0u) << info.operatingSystem;
    EXPECT_EQ(info.systemMemoryMB, 0);
    EXPECT_EQ(info.processorType, "BCM2835");
    EXPECT_EQ(info.processorCount, 1);
}

// Reads the real root, so it can ask only that each fact is present, not what it is.
TEST(SystemInfo, ThisMachine) {
    SystemInfo info = readSystemInfo();
    EXPECT_FALSE(info.deviceModel.empty());
    EXPECT_FALSE(info.operatingSystem.empty());
    EXPECT_GT(info.systemMemoryMB, 0);
    EXPECT_FALSE(info.processorType.empty());
    EXPECT_GT(info.processorCount, 0);
}

TEST(Url, OnlyWebAndMailAddressesMayBeOpened) {
    const std::pair<const char*, bool> rows[] = {
        {"https://example.com/store?id=3", true},
        {"http://example.com", true},
        {"HTTPS://Example.com", true},
        {"mailto:support@example.com?subject=Hi&body=Game+Version%3a+0.1", true},
        {"https://example.com/a;b$(id)`x`|&", true},  // odd characters stay one argument
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"example.com", false},
        {"", false},
        {":x", false},
        {"https:", false},
        {"https:/example.com", false},
        {"https:///path", false},
        {"mailto:", false},
        {"https://example.com\n--help", false},
        {"-https://example.com", false},
    };
    for (auto& [url, ok] : rows) {
        SCOPED_TRACE(url);
        std::string why;
        EXPECT_EQ(isOpenableUrl(url, &why), ok) << why;
        // The reason is filled in exactly when the address is refused.
        EXPECT_EQ(why.empty(), ok);
    }
}

TEST(HeadlessDevice, DefaultsAndSettings) {
    ScratchFolder dir;
    HeadlessDeviceOptions options;
    // Only the data folder is set, so the screen and sleep values checked first are the device's
    // defaults.
    options.dataFolder = dir.path();
    HeadlessDevice device(options);
    EXPECT_EQ(device.screenWidth(), 1280);
    EXPECT_EQ(device.screenHeight(), 720);
    EXPECT_EQ(device.screenDpi(), 160);
    device.setScreen(1920, 1080, 401);
    EXPECT_EQ(device.screenWidth(), 1920);
    EXPECT_EQ(device.screenDpi(), 401);

    EXPECT_EQ(device.sleepTimeout(), kSleepSystem);
    device.setSleepTimeout(kSleepNever);
    EXPECT_EQ(device.sleepTimeout(), kSleepNever);

    device.setQuality({.antiAliasing = 0, .vSyncCount = 0, .targetFrameRate = -1});
    EXPECT_EQ(device.quality().vSyncCount, 0);
    EXPECT_EQ(device.quality().targetFrameRate, -1);

    EXPECT_EQ(Device::applicationVersion(), VELKIRA_VERSION);
    EXPECT_EQ(device.internetReachability(), Reachability::NotReachable);
    device.setInternetReachability(Reachability::ViaLocalNetwork);
    EXPECT_EQ(device.internetReachability(), Reachability::ViaLocalNetwork);
    EXPECT_EQ(device.dataFolder(), dir.path());
    EXPECT_EQ(device.systemInfo().graphicsDeviceName, "headless");
    // Replaces the graphics facts that systemInfo() reports from then on.
    device.setGraphicsDevice("Mesa llvmpipe", 512);
    EXPECT_EQ(device.systemInfo().graphicsMemoryMB, 512);

    EXPECT_FALSE(device.quitRequested());
    // Only raises a flag; the process goes on running.
    device.quit();
    EXPECT_TRUE(device.quitRequested());
}

TEST(HeadlessDevice, RecordsOpenedAddressesAndLogsRefusals) {
    HeadlessDevice device(fixedFacts());
    LogCapture log;
    EXPECT_TRUE(device.openUrl("https://example.com/page"));
    // A refused address is logged as one error and left out of openedUrls().
    EXPECT_FALSE(device.openUrl("file:///etc/passwd"));
    EXPECT_TRUE(device.openUrl("mailto:a@example.com"));
    EXPECT_EQ(device.openedUrls(), (std::vector<std::string>{"https://example.com/page", "mailto:a@example.com"}));
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains("file:///etc/passwd"));
}

// The desktop device hands the address to its opener as one argument; a
// stand-in opener writes what it received.
TEST(DesktopDevice, OpenerGetsTheAddressAsOneArgument) {
    ScratchFolder dir;
    fs::path opener = dir / "opener";
    fs::path out = dir / "received";
    // The script writes the argument count and the first argument to a temporary file, then
    // renames it. The result thus appears complete, and the wait below cannot read half of it.
    test::writeFileText(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + out.string() + ".tmp'\nmv '" +
                                    out.string() + ".tmp' '" + out.string() + "'\n");
    // The opener is started as a program, so it needs the execute permission.
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    DesktopDevice device(fixedFacts(), opener.string());

    // Holds a space, a semicolon, quotes and command substitutions. If a shell interpreted it,
    // touch would create the "pwned" file that is checked for below.
    const std::string url = "https://example.com/a b;touch '" + (dir / "pwned").string() + "'$(id)`id`";
    ASSERT_TRUE(device.openUrl(url));
    // The opener runs as a separate process, so its file may appear after openUrl returns. Waits
    // at most 500 x 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out));
    // The leading 1 is the argument count: the whole address arrived unsplit.
    EXPECT_EQ(test::readFileText(out), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));

    EXPECT_FALSE(device.openUrl("file:///etc/passwd"));  // refused before any process starts
    LogCapture log;
    DesktopDevice missing(fixedFacts(), (dir / "no-such-opener").string());
    // The address itself is acceptable, so the failure can come only from starting the opener.
    EXPECT_FALSE(missing.openUrl("https://example.com"));
    EXPECT_TRUE(log.contains("could not start"));
}

}  // namespace
}  // namespace vk
