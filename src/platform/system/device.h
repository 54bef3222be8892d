#pragma once
// Facts about the device and the application, and the few things the game
// asks of the system: open an address in the browser or mail program, quit.
//
// HeadlessDevice answers from configurable values (screen, reachability) and
// from what this machine reports about itself (model, system, memory,
// processor); it records the addresses it is asked to open. DesktopDevice
// also hands each address to `xdg-open`, as one argument of a spawned
// process, never through a shell. Install one on the World with
// world.setService<vk::Device>(std::make_shared<vk::HeadlessDevice>()).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Sleep time-out values besides a number of seconds.
inline constexpr int kSleepNever = -1;   // the screen never dims
inline constexpr int kSleepSystem = -2;  // the system's own setting

struct QualitySettings {
    int antiAliasing = 0;      // multisample count: 0 (off), 2, 4 or 8
    int vSyncCount = 1;        // 0: no vertical sync; n: one frame every n blanks
    int targetFrameRate = -1;  // frames per second; -1: the platform's default
};

struct SystemInfo {
    std::string deviceModel;         // DMI product name, else "PC"
    std::string operatingSystem;     // os-release's PRETTY_NAME and the kernel
    std::string graphicsDeviceName;  // "headless" without a renderer
    int graphicsMemoryMB = 0;
    int systemMemoryMB = 0;          // MemTotal of /proc/meminfo
    std::string processorType;       // first "model name" of /proc/cpuinfo
    int processorCount = 0;
};

enum class Reachability { NotReachable, ViaCarrier, ViaLocalNetwork };

// What this machine says about itself. `root` is "/" except in tests, which
// point it at a folder holding etc/os-release, proc/meminfo, proc/cpuinfo and
// sys/devices/virtual/dmi/id/product_name. The kernel part of the system text
// comes from uname(). Graphics are left as "headless" and 0.
SystemInfo readSystemInfo(const std::filesystem::path& root = "/");

// Whether `url` may be opened: an http or https address ("scheme://" and a
// host) or a mailto address, with no control character. Otherwise `why`
// (when given) says what is wrong.
bool isOpenableUrl(std::string_view url, std::string* why = nullptr);

// Starts `program` with `url` as its single argument (no shell), and reaps it
// in the background. False, with an error logged, if it could not start.
bool launchUrlOpener(const std::string& url, const std::string& program = "xdg-open");

class Device {
public:
    virtual ~Device() = default;

    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual float screenDpi() const = 0;

    // Seconds, or kSleepNever / kSleepSystem.
    virtual int sleepTimeout() const = 0;
    virtual void setSleepTimeout(int timeout) = 0;

    virtual const QualitySettings& quality() const = 0;
    virtual void setQuality(const QualitySettings& settings) = 0;

    virtual const SystemInfo& systemInfo() const = 0;
    // The program's version text ("0.1.0").
    static std::string applicationVersion();
    virtual Reachability internetReachability() const = 0;
    // The persistent data folder (preferences, downloaded bundles).
    virtual std::filesystem::path dataFolder() const = 0;

    // Opens an http, https or mailto address with the user's browser or mail
    // program. Any other address is refused, logged as an error, and gives
    // false; true means it was handed on, not that anything opened.
    virtual bool openUrl(std::string_view url) = 0;

    // Asks the program to end; the frame loop reads quitRequested().
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
};

struct HeadlessDeviceOptions {
    int screenWidth = 1280;
    int screenHeight = 720;
    float screenDpi = 160;
    std::filesystem::path dataFolder;       // empty: userDataFolder()
    Reachability reachability = Reachability::NotReachable;
    std::optional<SystemInfo> systemInfo;  // empty: readSystemInfo()
};

class HeadlessDevice : public Device {
public:
    explicit HeadlessDevice(HeadlessDeviceOptions options = {});

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    float screenDpi() const override { return dpi_; }
    void setScreen(int width, int height, float dpi);

    int sleepTimeout() const override { return sleepTimeout_; }
    void setSleepTimeout(int timeout) override { sleepTimeout_ = timeout; }
    const QualitySettings& quality() const override { return quality_; }
    void setQuality(const QualitySettings& settings) override { quality_ = settings; }

    const SystemInfo& systemInfo() const override { return info_; }
    // For a renderer that knows its graphics device.
    void setGraphicsDevice(std::string name, int memoryMB);
    Reachability internetReachability() const override { return reachability_; }
    void setInternetReachability(Reachability r) { reachability_ = r; }
    std::filesystem::path dataFolder() const override { return dataFolder_; }

    bool openUrl(std::string_view url) override;
    // Every address accepted by openUrl, in order.
    const std::vector<std::string>& openedUrls() const { return opened_; }

    void quit() override;
    bool quitRequested() const override { return quit_; }

protected:
    // Hands an accepted address on; the headless device only records it.
    virtual bool open(const std::string& url) { return true; }

private:
    int width_, height_;
    float dpi_;
    int sleepTimeout_ = kSleepSystem;
    QualitySettings quality_;
    SystemInfo info_;
    Reachability reachability_;
    std::filesystem::path dataFolder_;
    std::vector<std::string> opened_;
    bool quit_ = false;
};

// The headless device, but addresses are opened with `xdg-open` (or the
// given program).
class DesktopDevice : public HeadlessDevice {
public:
    explicit DesktopDevice(HeadlessDeviceOptions options = {}, std::string opener = "xdg-open")
        : HeadlessDevice(std::move(options)), opener_(std::move(opener)) {}

protected:
    bool open(const std::string& url) override { return launchUrlOpener(url, opener_); }

private:
    std::string opener_;
};

}  // namespace vk
