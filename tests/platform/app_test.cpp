/*
 * Feeds the command line parser a table of accepted and refused argument lists, reads the parsed
 * values back from one long line, then runs the whole application headless in a temporary folder.
 * The run test reuses one options object from call to call, so each result depends on the fields
 * set or cleared before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/app.h"

namespace vk {
namespace {

struct CommandLine {
    std::vector<std::string> args;
    std::string error;  // fragment of the expected error, "" when it must parse
};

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
    {{"--input", "replay.txt", "--frames", "3"}, ""},
    {{"--input"}, "needs a value"},
    {{"--input="}, "expects a file"},
};

TEST(CommandLineTable, ParsesOrNamesTheFault) {
    for (const auto& c : kLines) {
        auto r = parseCommandLine(c.args);
        if (c.error.empty()) {
            EXPECT_TRUE(r.ok()) << r.error;
        } else {
            // Stops the whole test at a row that was wrongly accepted, since there is no error
            // text to search.
            ASSERT_FALSE(r.ok()) << c.error;
            // Only a fragment has to match, so "--frames -1" passes with any message that contains
            // "at least 0".
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
    }
}

TEST(CommandLine, ValuesReachTheOptions) {
    // Mixes both spellings of a value, the next argument and the part after "=".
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
    // Clears what an interrupted earlier run may have left behind.
    std::filesystem::remove_all(dir);
    AppOptions o;
    o.headless = true;
    o.frames = 5;
    o.dataDir = dir;
    o.logLevel = LogLevel::Error;
    EXPECT_EQ(runApp(o), 0);
    // With the frame count unset, the half second is what limits the run.
    o.frames.reset();
    o.seconds = 0.5;
    EXPECT_EQ(runApp(o), 0);
    o.inputScript = dir / "no-such-script.txt";  // refused before the run
    EXPECT_EQ(runApp(o), 1);
    std::filesystem::create_directories(dir);
    {
        // Each unnamed stream closes at the end of its statement, so the text is on disk before
        // runApp reads it. The fault stands on the second line to prove that the error counts
        // lines.
        std::ofstream(dir / "bad.txt") << "at frame 1 key down Escape\nat frame 2 wiggle\n";
        std::ofstream(dir / "good.txt") << "at frame 1 key down Escape\nat frame 2 key up Escape\n";
    }
    o.inputScript = dir / "bad.txt";
    testing::internal::CaptureStderr();
    EXPECT_EQ(runApp(o), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bad.txt line 2: unknown event 'wiggle'"), std::string::npos);
    o.inputScript = dir / "good.txt";
    EXPECT_EQ(runApp(o), 0);
    o.inputScript.clear();
    o.assetsDir = dir / "no-assets-here";
    EXPECT_EQ(runApp(o), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vk
