#pragma once
// The program's command line and run loop, kept out of main() so tests can
// drive them and other backends can add their options.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace vk {

struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool fullscreen = false;         // --fullscreen: the window covers the screen
    std::optional<int64_t> frames;   // --frames N: stop after N frames
    std::optional<double> seconds;   // --seconds S: stop after S simulated seconds
    uint64_t seed = 0x5eed;
    bool seedGiven = false;
    std::filesystem::path dataDir;   // empty: the user data folder
    std::filesystem::path assetsDir; // empty: $VELKIRA_ASSETS or the source tree's assets/
    std::filesystem::path inputScript; // --input FILE: replay input from a script; empty: none
    LogLevel logLevel = LogLevel::Warning;
    float frameDelta = 1.0f / 60.0f;
    // Values of the options a program adds (AppHooks::options), by name.
    std::map<std::string, std::string> extra;
};

// An option a program adds to the command line and --help: "--name value",
// or a flag when `argument` is empty (its value is then "1").
struct AppOption {
    std::string name;
    std::string argument;
    std::string help;
};

struct ParseResult {
    AppOptions options;
    std::string error;  // empty when the command line was fine
    bool ok() const { return error.empty(); }
};

class World;
class RenderBackend;
struct InputOptions;

// What a program with a window adds to the headless run: it installs its own
// device, rendering and sound on the world, feeds the system's events to the
// input service before each frame and paces the frames in real time.
class Frontend {
public:
    virtual ~Frontend() = default;
    // Installs the device and the audio system.
    virtual void install(World& world) = 0;
    // What draws the frames; the program installs the render service with it
    // after the other services, so widgets are laid out before a frame is drawn.
    virtual std::shared_ptr<RenderBackend> renderBackend() = 0;
    // How the input service is to combine mouse and touches.
    virtual InputOptions inputOptions() const = 0;
    // Takes the system's events before a frame; false once the player closed the window.
    virtual bool beginFrame(World& world) = 0;
    // Waits until the next frame is due (vertical sync or the target frame rate).
    virtual void endFrame(World& world) = 0;
};

// Raised by a frontend factory when there is nothing to open a window on.
struct FrontendUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Opens a frontend for the options (throws FrontendUnavailable, or
// std::runtime_error for any other failure).
using FrontendFactory = std::function<std::unique_ptr<Frontend>(const AppOptions&)>;

// What a program built on the engine adds to the run: its own options, a
// step once the services are installed and scene 0 is loaded, and a look
// after every frame. Either step may end the program with an exit code.
struct AppHooks {
    std::vector<AppOption> options;
    // Extra lines of --help, after the options.
    std::string helpText;
    std::function<std::optional<int>(World&, const AppOptions&)> begin;
    std::function<std::optional<int>(World&)> afterFrame;
    // When the frames end: given the code a hook ended them with (none when
    // a limit, a quit or a signal ended them), returns the exit code.
    std::function<int(World&, std::optional<int>)> end;
    // A headless run without a frame or time limit goes as fast as it can
    // (as a bounded one does) instead of keeping to real time.
    std::function<bool(const AppOptions&)> runsFast;
};

// Parses argv[1..]. Options are "--name value" or "--name=value".
ParseResult parseCommandLine(const std::vector<std::string>& args, const std::vector<AppOption>& extra = {});
ParseResult parseCommandLine(int argc, char** argv, const std::vector<AppOption>& extra = {});
std::string usageText(const AppHooks& hooks = {});
std::string versionText();

// Runs the program: installs the services, loads scene 0 and runs the frame
// loop until the frame or time limit, a quit request or SIGINT/SIGTERM.
// Without --headless the frame loop runs in the window that `frontend`
// opens (real time); a build without one, or a machine without a display,
// says so and exits with 1. Returns the process exit code.
int runApp(const AppOptions& options, const FrontendFactory& frontend = {}, const AppHooks& hooks = {});

}  // namespace vk
