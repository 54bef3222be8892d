#pragma once
// The program's command line and run loop, kept out of main() so tests can
// drive them and other backends can add their options.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"

namespace vk {

struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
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

// Parses argv[1..]. Options are "--name value" or "--name=value".
ParseResult parseCommandLine(const std::vector<std::string>& args);
ParseResult parseCommandLine(int argc, char** argv);
std::string usageText();
std::string versionText();

// Runs the program: installs the services, loads scene 0 and runs the frame
// loop until the frame or time limit, a quit request or SIGINT/SIGTERM.
// Returns the process exit code.
int runApp(const AppOptions& options);

}  // namespace vk
