// The program itself on a fresh data folder, headless: it opens on the main
// menu, the back key twice quits with exit code 0 long before its frame limit.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/app.h"
#include "platform/core/log.h"
#include "support/menu_fixture.h"

namespace vk {
namespace {

TEST(Program, OpensOnTheMainMenuAndTheBackKeyTwiceQuitsWithExitCodeZero) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velkira-program-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    std::filesystem::path folder = pattern;
    std::filesystem::path script = folder / "back_twice.txt";
    std::ofstream(script) << "# the exit dialog, then quit\n"
                             "at frame 10 key down Escape\nat frame 11 key up Escape\n"
                             "at frame 20 key down Escape\nat frame 21 key up Escape\n";
    test::MenuWorld::resetStatics();
    AppOptions o;
    o.headless = true;
    o.frames = 600;
    o.dataDir = folder / "data";
    o.inputScript = script;
    o.logLevel = LogLevel::Info;
    LogCapture log;
    EXPECT_EQ(runApp(o), 0);
    EXPECT_TRUE(log.contains("menu: main menu shown"));
    EXPECT_TRUE(log.contains("menu start: catalogue published"));
    EXPECT_TRUE(log.contains("device: quit requested"));
    EXPECT_FALSE(log.contains("ran 600 frames"));
    test::MenuWorld::resetStatics();
    log::setLevel(LogLevel::Warning);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vk
