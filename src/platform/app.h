#pragma once
// The program's command line and run loop, kept out of main() so tests can
// drive them and other backends can add their options.

#include <cstdint>
#include <filesystem>
#include <functional>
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

// Parses argv[1..]. Options are "--name value" or "--name=value".
ParseResult parseCommandLine(const std::vector<std::string>& args);
ParseResult parseCommandLine(int argc, char** argv);
std::string usageText();
std::string versionText();

// Runs the program: installs the services, loads scene 0 and runs the frame
// loop until the frame or time limit, a quit request or SIGINT/SIGTERM.
// Without --headless the frame loop runs in the window that `frontend`
// opens (real time); a build without one, or a machine without a display,
// says so and exits with 1. Returns the process exit code.
int runApp(const AppOptions& options, const FrontendFactory& frontend = {});

}  // namespace vk
