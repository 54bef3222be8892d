/*
 * Checks the command line from its arguments to its options, then runs the application headless
 * and checks its exit codes. A table pairs argument lists with a fragment of the expected error,
 * so wording around the fragment may change freely. The application test works in its own
 * temporary folder, cleared before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app.h"

namespace vk {
namespace {

struct CommandLine {
    std::vector<std::string> args;
    std::string error;  // fragment of the expected error, "" when it must parse
};

// The accepted rows cover both spellings of a value, "--seconds=2.5" and "--assets assets".
const CommandLine kLines[] = {
    {{}, ""},
    {{"--headless", "--frames", "10", "--seed", "42", "--log-level", "info"}, ""},
    {{"--seconds=2.5", "--data-dir=/tmp/x", "--assets", "assets"}, ""},
    {{"--frames"}, "needs a value"},
    {{"--frames", "-1"}, "at least 0"},
    {{"--frames", "10x"}, "whole number"},
    {{"--seconds", "nan"}, "seconds"},
    {{"--seconds", "-1"}, "seconds"},
    {{"--seed", "-5"}, "whole number"},
    {{"--log-level", "loud"}, "expects info"},
    {{"--headless=yes"}, "takes no value"},
    {{"--fly"}, "unknown option --fly"},
    {{"frames"}, "unexpected argument"},
    {{"--data-dir", ""}, "expects a folder"},
};

TEST(CommandLineTable, ParsesOrNamesTheFault) {
    for (const auto& c : kLines) {
        auto r = parseCommandLine(c.args);
        if (c.error.empty()) {
            EXPECT_TRUE(r.ok()) << r.error;
        } else {
            // ASSERT ends the whole test here, so rows after a wrongly accepted one are not tried.
            ASSERT_FALSE(r.ok()) << c.error;
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
    }
}

TEST(CommandLine, ValuesReachTheOptions) {
    auto r = parseCommandLine({"--headless", "--frames", "10", "--seed", "42", "--log-level", "info",
                               "--seconds=2.5", "--data-dir=/tmp/x"});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 10);
    EXPECT_EQ(r.options.seconds, 2.5);
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.logLevel, LogLevel::Info);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_NE(usageText().find("--log-level"), std::string::npos);
}

TEST(App, RunsTheMenuSceneForTheAskedFrames) {
    auto dir = std::filesystem::temp_directory_path() / "velkira-app-test";
    // Clears what an earlier, interrupted run may have left.
    std::filesystem::remove_all(dir);
    AppOptions o;
    o.headless = true;
    o.frames = 5;
    o.dataDir = dir;
    o.logLevel = LogLevel::Error;
    EXPECT_EQ(runApp(o), 0);
    // Without a frame count, the half second alone bounds this second run.
    o.frames.reset();
    o.seconds = 0.5;
    EXPECT_EQ(runApp(o), 0);
    // The test does not create this folder, so the run has to report failure with 1.
    o.assetsDir = dir / "no-assets-here";
    EXPECT_EQ(runApp(o), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vk
