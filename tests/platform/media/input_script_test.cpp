/*
 * Turns text scripts of timed input into events and plays them into an Input. parseInputScript()
 * checks the text line by line and throws InputScriptError with the line number, while
 * loadInputScript() first makes sure that the path names a regular file of acceptable size.
 * InputScriptPlayer holds the parsed events, and deliver() passes on those due at the given frame
 * and time. Delivered events become visible at the next beginFrame(), so the tests call deliver()
 * first in every frame.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/media/input_script.h"

using namespace vk;

TEST(InputScript, ParsesEveryEventKind) {
    auto s = parseInputScript(R"(# a comment line
at frame 0 touch down 0 640 360   # trailing comment
at frame 2 touch move 0 650.5 360
at frame 3 touch up 0 651 361
at frame 3 touch down 1 1 1
at frame 4 touch cancel 1

at 0.5s mouse move 10 20
at 0.5s mouse down left
at 0.6s mouse up left
at 0.7s mouse wheel -1.5
at 1s key down escape
at 1.25s key up Escape
at frame 9 tap 5 6
)",
                              "t.txt");
    // Twelve event lines give thirteen events, because the tap becomes a touch down and a touch
    // up.
    ASSERT_EQ(s.events.size(), 13u);
    using T = InputScriptEvent::Type;
    EXPECT_EQ(s.events[0].type, T::TouchDown);
    EXPECT_EQ(s.events[0].position, (Vec2{640, 360}));
    EXPECT_EQ(s.events[0].line, 2);
    EXPECT_EQ(s.events[1].position, (Vec2{650.5f, 360}));
    // The position is optional when a touch is lifted, so the event records whether one was given.
    EXPECT_TRUE(s.events[2].hasPosition);
    EXPECT_EQ(s.events[4].type, T::TouchCancel);
    EXPECT_FALSE(s.events[5].byFrame);
    EXPECT_DOUBLE_EQ(s.events[5].seconds, 0.5);
    EXPECT_EQ(s.events[6].type, T::MouseDown);
    EXPECT_EQ(s.events[8].amount, -1.5f);
    EXPECT_EQ(s.events[9].key, Key::Escape);
    EXPECT_EQ(s.events[11].type, T::TouchDown);
    EXPECT_EQ(s.events[12].type, T::TouchUp);
    // The lifting half of a tap is marked to wait for the frame after the landing.
    EXPECT_TRUE(s.events[12].nextFrame);
}

// The parser follows which touches, buttons and keys are down from line to line, so it can refuse
// a release without a press or a second press before playback starts.
TEST(InputScript, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* text;
        int line;
        const char* message;  // a fragment of the message
    };
    // Blank and comment lines count towards the line number, hence the 3 for two newlines before
    // the bad line. "nans" is the text "nan" with the seconds suffix, and is refused although a
    // float parser may accept it. Time may not go backwards within one clock, be it frames or
    // seconds.
    const Case cases[] = {
        {"touch down 0 1 1", 1, "expected 'at'"},
        {"at", 1, "missing time"},
        {"at soon touch down 0 1 1", 1, "expected 'frame N' or seconds"},
        {"at frame -1 key down A", 1, "may not be negative"},
        {"at frame 1.5 key down A", 1, "not a whole number"},
        {"at -1s key down A", 1, "may not be negative"},
        {"at 1xs key down A", 1, "not a number"},
        {"at nans key down A", 1, "not a number"},
        {"at frame 1\n", 1, "missing event"},
        {"\n\nat frame 1 jump", 3, "unknown event 'jump'"},
        {"at frame 1 touch press 0 1 1", 1, "unknown touch action"},
        {"at frame 1 touch down 0 1", 1, "missing y"},
        {"at frame 1 touch down 0 1 2 3", 1, "unexpected '3'"},
        {"at frame 1 touch down 100 1 2", 1, "out of range"},
        {"at frame 1 touch down x 1 2", 1, "not a whole number"},
        {"at frame 1 touch move 0 1 2", 1, "touch 0 is not down"},
        {"at frame 1 touch up 0", 1, "touch 0 is not down"},
        {"at frame 1 touch down 0 1 1\nat frame 2 touch down 0 1 1", 2, "already down"},
        {"at frame 1 touch down 0 1 1\nat frame 2 tap 3 3", 2, "already down"},
        {"at frame 1 touch down 0 1e9 1", 1, "out of range"},
        {"at frame 1 mouse down thumb", 1, "unknown mouse button"},
        {"at frame 1 mouse up left", 1, "not down"},
        {"at frame 1 mouse down left\nat frame 1 mouse down left", 2, "already down"},
        {"at frame 1 mouse wheel", 1, "missing wheel notches"},
        {"at frame 1 mouse jump", 1, "unknown mouse action"},
        {"at frame 1 key down Esc", 1, "unknown key 'Esc'"},
        {"at frame 1 key up A", 1, "key A is not down"},
        {"at frame 1 key down A\nat frame 2 key down a", 2, "already down"},
        {"at frame 1 key tap A", 1, "unknown key action"},
        {"at frame 5 key down A\n# gap\nat frame 4 key up A", 3, "time goes backwards"},
        {"at 2s key down A\nat 1.5s key up A", 2, "time goes backwards"},
    };
    for (const Case& c : cases) {
        try {
            parseInputScript(c.text, "bad.txt");
            // This failure does not stop the test, so the remaining rows are still tried.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const InputScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_NE(e.message().find(c.message), std::string::npos) << c.text << " -> " << e.what();
            // message() is checked for the reason, what() for the file name and line that lead to
            // it.
            EXPECT_NE(std::string(e.what()).find("bad.txt line " + std::to_string(c.line)), std::string::npos)
                << e.what();
        }
    }
}

TEST(InputScript, MixedFrameAndSecondTimesKeepFileOrder) {
    // Seconds and frames are separate clocks; a line never overtakes the one above it.
    auto s = parseInputScript("at frame 10 key down A\nat 0s key up A\n");
    Input in;
    InputScriptPlayer player(s, in);
    for (int64_t f = 0; f < 10; ++f) {
        player.deliver(f, f / 60.0);
        in.beginFrame(1 / 60.0f);
        EXPECT_FALSE(in.keyHeld(Key::A)) << f;
    }
    player.deliver(10, 10 / 60.0);
    in.beginFrame(1 / 60.0f);
    EXPECT_TRUE(in.keyPressed(Key::A));
    // finished() means that everything was handed over, not that Input has shown it all: the
    // release is still waiting.
    EXPECT_TRUE(player.finished());
    in.beginFrame(1 / 60.0f);  // the release was delivered with it and waits a frame
    EXPECT_TRUE(in.keyReleased(Key::A));
}

TEST(InputScript, SecondsAreMetAtTheFirstFrameThatReachesThem) {
    auto s = parseInputScript("at 0.05s key down P\n");
    Input in;
    InputScriptPlayer player(s, in);
    const float dt = 1 / 60.0f;
    double t = 0;
    int64_t frame = 0;
    for (; frame < 10 && !player.finished(); ++frame) {
        t += dt;  // time as the updates of this frame see it
        player.deliver(frame, t);
    }
    // The times are about 0.0167, 0.0333 and 0.05, so the key goes out on the third pass, where
    // frame is 2. The loop raises frame once more before it tests finished(), which makes it 3.
    EXPECT_EQ(frame, 3);  // 3 × (1/60) reaches 0.05 within float error
}

TEST(InputScript, TapLiftsOneFrameAfterItLands) {
    auto s = parseInputScript("at frame 2 tap 30 40\n");
    Input in;
    InputScriptPlayer player(s, in);
    std::vector<TouchPhase> phases;
    for (int64_t f = 0; f < 6; ++f) {
        player.deliver(f, 0);
        in.beginFrame(0.016f);
        // Frames without a touch add nothing. Two entries therefore mean that the touch lands in
        // frame 2, ends in frame 3 and is gone in frame 4, with no stationary frame between.
        if (in.touchCount()) phases.push_back(in.touch(0).phase);
    }
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

TEST(InputScript, MissingFileIsAClearError) {
    try {
        loadInputScript("/nonexistent/dir/script.txt");
        FAIL();
    } catch (const InputScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/script.txt"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos);
    }
}

// Only regular files are scripts: a folder was once taken as an empty script
// and /dev/zero read until memory ran out.
TEST(InputScript, SourcesThatAreNotFilesAreRefused) {
    // The process id keeps test runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("velkira-script-sources-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here.
    // The loader has to look at the kind of file before opening it, or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {dir, "is a folder, not a file"},
        {"/dev/zero", "is not a regular file"},
        {dir / "fifo", "is not a regular file"},
    };
    for (auto& [file, message] : cases) {
        try {
            loadInputScript(file);
            ADD_FAILURE() << file << " accepted";
        } catch (const InputScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(InputScript, OversizedFileIsRefusedUnread) {
    auto file = std::filesystem::temp_directory_path() / "velkira-huge-script.txt";
    { std::ofstream(file) << "at frame 1 key down A\n"; }
    // One byte past the limit. The stream above is a temporary that closes at the end of its
    // statement, so its text is on disk before the file is stretched.
    std::filesystem::resize_file(file, kMaxScriptBytes + 1);  // sparse: cheap to make
    try {
        loadInputScript(file);
        ADD_FAILURE() << "accepted";
    } catch (const InputScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("larger than 64 MiB"), std::string::npos) << e.what();
    }
    std::filesystem::remove(file);
}

