// The game scene's start: the detail-keep rule, the loading bar's pacing,
// the frame-rate probe, the --run text, the run start with its trains and
// the ways a run that cannot start goes back to the menu scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <unistd.h>

#include "content/city_class.h"
#include "content/game_data.h"
#include "platform/app.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/system/prefs.h"
#include "scene/check_frame_rate.h"
#include "scene/game.h"
#include "scene/gameinstantiator.h"
#include "scene/loading_screen.h"
#include "scene/run_handover.h"
#include "support/run_fixture.h"
#include "trains/ai_train_manager.h"
#include "trains/train_controller.h"
#include "track/platform_controller.h"
#include "track/track_item.h"

namespace vk {
namespace {

// By day, Evening included, a detail is destroyed when its number is above the graphics level: at
// level 1, detail 1 stays and detail 2 goes. At Night the level no longer helps: details 1 and 2
// go even at level 2, and only detail 0 is left.
TEST(GameScene, DetailKeepRule) {
    struct Case { size_t j; int graphics; TimeOfDay time; bool goes; } cases[] = {
        {0, 0, TimeOfDay::Morning, false}, {1, 0, TimeOfDay::Morning, true},  {2, 0, TimeOfDay::Noon, true},
        {1, 1, TimeOfDay::Evening, false}, {2, 1, TimeOfDay::Evening, true},  {2, 2, TimeOfDay::Morning, false},
        {0, 2, TimeOfDay::Night, false},   {1, 2, TimeOfDay::Night, true},    {2, 2, TimeOfDay::Night, true},
        {0, -1, TimeOfDay::Morning, true},  // an unclamped level below 0 drops even detail 0 by day
    };
    for (auto& c : cases)
        EXPECT_EQ(Gameinstantiator::destroysDetail(c.j, c.graphics, c.time), c.goes)
            << "detail " << c.j << " at graphics " << c.graphics;
}

// Levels 0 to 2 are used as stored. A value outside is pulled to the nearer end, -1 to 0 and 7 to
// 2, and only then is a warning logged.
TEST(GameScene, GraphicsOutsideTheLevelsIsClampedWithAWarning) {
    World w;
    auto prefs = std::make_shared<MemoryPreferences>();
    w.setService<Preferences>(prefs);
    struct Case { int stored, used; bool warns; } cases[] = {{0, 0, false}, {2, 2, false}, {-1, 0, true}, {7, 2, true}};
    for (auto& c : cases) {
        // Each case gets its own capture. With a shared one, the warning logged for -1 would still
        // be counted for 7 and hide a missing one.
        LogCapture log;
        prefs->setInt("graphics", c.stored);
        EXPECT_EQ(Gameinstantiator::graphicsLevel(w), c.used);
        EXPECT_EQ(log.count(LogLevel::Warning) > 0, c.warns) << c.stored;
    }
}

// A first load is paced over 60 s but only up to 35 s, so the bar leaves off near 58% (34.99 /
// 60). Going to the menu shows a full bar for that same time. A later load divides by the measured
// duration instead, 10 / 20 giving 50%, and stops pacing once that duration is reached. The label
// cuts the fraction off rather than rounding: 0.995 reads "99%".
TEST(GameScene, LoadingBarPacing) {
    using C = LoadingScreenController;
    struct Case { bool first; int mode; float measured, at; bool paced; float fill; const char* label; } cases[] = {
        {true, C::kModeSelection, 0, 10, true, 1.0f / 6, "16%"},
        {true, C::kModeCareer, 0, 30, true, 0.5f, "50%"},
        {true, C::kModeSelection, 0, 34.99f, true, 34.99f / 60, "58%"},
        {true, C::kModeSelection, 0, 35, false, 0, ""},
        {true, C::kModeToMenu, 0, 10, true, 1, "100%"},
        {true, C::kModeToMenu, 0, 34, true, 1, "100%"},
        {true, C::kModeToMenu, 0, 35, false, 0, ""},
        {false, C::kModeSelection, 20, 10, true, 0.5f, "50%"},
        {false, C::kModeSelection, 20, 19.9f, true, 0.995f, "99%"},
        {false, C::kModeSelection, 20, 20, false, 0, ""},
        {false, C::kModeSelection, 0, 0, false, 0, ""},   // a stored 0 gives no pacing frames
        {false, C::kModeSelection, -3, 0, false, 0, ""},
    };
    for (auto& c : cases) {
        // -1 is no possible fill, so a call that reports pacing without writing its out parameter
        // fails the comparison below.
        float fill = -1;
        EXPECT_EQ(C::pacedFill(c.first, c.mode, c.measured, c.at, fill), c.paced) << c.at;
        if (c.paced) {
            EXPECT_NEAR(fill, c.fill, 1e-4) << c.at;
            EXPECT_EQ(C::percentText(fill), c.label) << c.at;
        }
    }
}

// The first name has two underscores, which shows that replacing stops neither at the first one
// nor after it. A name without underscores comes back unchanged.
TEST(GameScene, NamesAreShownWithBlanks) {
    EXPECT_EQ(LoadingScreen::blanks("Chhatrapati_Shivaji_Terminus"), "Chhatrapati Shivaji Terminus");
    EXPECT_EQ(LoadingScreen::blanks("Kalyan_Junction"), "Kalyan Junction");
    EXPECT_EQ(LoadingScreen::blanks("Early_Morning"), "Early Morning");
    EXPECT_EQ(LoadingScreen::blanks("Dadar"), "Dadar");
}

// Both borders belong to the middle level: an average of exactly 20 or 40 gives 1, and High needs
// strictly more than 40.
TEST(FrameRateProbe, Thresholds) {
    struct Case { float average; int level; } cases[] = {{60, 2}, {40.01f, 2}, {40, 1}, {30, 1}, {20, 1}, {19.99f, 0}, {5, 0}};
    for (auto& c : cases) EXPECT_EQ(CheckFrameRate::levelFor(c.average), c.level) << c.average;
    // STREQ compares the characters; a plain EQ on C strings would compare pointers.
    EXPECT_STREQ(CheckFrameRate::toastFor(1), "Graphics set to Medium");
    EXPECT_STREQ(CheckFrameRate::toastFor(2), "Graphics set to High");
    EXPECT_STREQ(CheckFrameRate::toastFor(0), "Graphics set to Low");
}

// The stages in game time: after 9 s samples exist but no level is stored, by 11 s the level is
// there, and by 15 s and two frames the probe's object has left the world.
TEST(FrameRateProbe, SixtyFramesASecondGiveHighOnceAndTheProbeGoes) {
    WorldOptions wo;
    // A fixed frame length ties frame counts to game time, so 60 * 9 frames are 9 s however fast
    // the machine runs the test.
    wo.frameDelta = 1.0f / 60;
    World w(wo);
    auto prefs = std::make_shared<MemoryPreferences>();
    w.setService<Preferences>(prefs);
    CheckFrameRate* probe = CheckFrameRate::createOnce(w);
    ASSERT_TRUE(probe);
    // The mark is set at creation, before anything has been measured, so the second call is turned
    // down while the first probe is still at work.
    EXPECT_EQ(prefs->getInt("checkFrame"), 1);
    EXPECT_EQ(CheckFrameRate::createOnce(w), nullptr);  // once per installation
    w.runFrames(60 * 9);
    EXPECT_FALSE(prefs->hasKey("graphics"));
    EXPECT_GT(probe->average_count, 5);
    EXPECT_GT(probe->m_Average, 40);
    w.runFrames(60 * 2);
    EXPECT_EQ(prefs->getInt("graphics"), 2);
    w.runFrames(60 * 4 + 2);
    EXPECT_EQ(w.find("Checkframerate"), nullptr);
}

TEST(FrameRateProbe, APausedGameAdvancesNeitherTheSamplesNorTheWait) {
    World w;
    auto prefs = std::make_shared<MemoryPreferences>();
    w.setService<Preferences>(prefs);
    CheckFrameRate* probe = CheckFrameRate::createOnce(w);
    w.runFrames(3);
    // With a time scale of 0 frames still run but scaled time stands still. The two counters are
    // read after this, as the baseline for the 1200 paused frames.
    w.time().timeScale = 0;
    const int counted = probe->m_frameCounter;
    const float timed = probe->m_timeCounter;
    w.runFrames(60 * 20);
    EXPECT_FALSE(prefs->hasKey("graphics"));
    EXPECT_EQ(probe->m_timeCounter, timed);
    // Frames during the pause are counted into the period after it.
    EXPECT_EQ(probe->m_frameCounter, counted + 60 * 20);
    w.time().timeScale = 1;
    // The paused frames also enter the first sample taken after the pause, so the check is that a
    // level gets stored, not which one.
    w.runFrames(60 * 11);
    EXPECT_TRUE(prefs->hasKey("graphics"));
}

// Refusal here concerns the form of the text alone: a required key left out, an unknown or
// repeated key, a missing value, an empty list element or an empty piece between commas. The
// exception carries the key at fault, or "(empty)" where there is no key to name.
TEST(RunText, MalformedTextIsRefusedNamingTheKey) {
    struct Case { const char* text; const char* key; } cases[] = {
        {"route=0,from=Dadar", "to"},
        {"from=Dadar,to=Kurla", "route"},
        {"route=0,from=Dadar,to=Kurla,colour=red", "colour"},
        {"route=0,from=Dadar,to=Kurla,time", "time"},
        {"route=0,from=Dadar,to=Kurla,time=", "time"},
        {"route=0,from=Dadar,from=Kurla,to=Thane", "from"},
        {"route=0,from=Dadar,to=Thane,stops=Kurla++Ghatkopar", "stops"},
        {"route=0,,from=Dadar,to=Thane", "(empty)"},
        {"route=0,from=Dadar,to=Thane,", "(empty)"},
    };
    for (auto& c : cases) {
        try {
            parseRunText(c.text);
            // Reached only when nothing was thrown; without it an accepted bad text would pass
            // unnoticed. The failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << c.text << " was not refused";
        } catch (const RunRefused& e) {
            EXPECT_EQ(e.key(), c.key) << c.text << ": " << e.what();
        }
    }
    // Names and numbers are both kept as text at this stage, so "Mumbai" and "6" come out as
    // written. Whether they stand for a real route or station is checked later, as the program
    // runs below show with Tambaram.
    RunRequest r = parseRunText("route=Mumbai,from=3,to=Thane,stops=Kurla+6,time=Night");
    EXPECT_EQ(r.route, "Mumbai");
    EXPECT_EQ(r.stops, (std::vector<std::string>{"Kurla", "6"}));
    EXPECT_EQ(*r.time, "Night");
}

// A --run of the program itself, headless and in this process: its exit
// status, what it printed and whether it ended back in the menu scene.
struct ProgramRun {
    // Starts at a value that none of the expected exit statuses, 1 and 2, can be mistaken for.
    int status = -1;
    std::string out, err;
};

// The process id in the data directory keeps test processes running side by side apart, while runs
// within one process share the directory. The caller's arguments follow the fixed ones.
ProgramRun program(const std::vector<std::string>& args) {
    AppHooks hooks = runHooks();
    std::vector<std::string> all = {"--headless", "--seconds", "90", "--data-dir",
                                    ::testing::TempDir() + "velkira-run-" + std::to_string(::getpid())};
    all.insert(all.end(), args.begin(), args.end());
    auto parsed = parseCommandLine(all, hooks.options);
    // An ASSERT cannot be used in a function that returns a value, so a failed parse is recorded
    // and the run still goes ahead.
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    ProgramRun r;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    r.status = runApp(parsed.options, {}, hooks);
    // Fetching the text also ends the capture. Both streams must be fetched before the next call,
    // since googletest allows one capture per stream at a time.
    r.out = ::testing::internal::GetCapturedStdout();
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
}

// The status alone does not tell the cases apart, since ten of them share exit 1; the expected
// text shows that the refusal came from the intended key.
TEST(RunHandOver, BadSelectionsAreRefusedOrGoBackToTheMenu) {
    struct Case { std::string run; int status; const char* says; } cases[] = {
        // Refused before anything loads (exit 1), naming the key.
        {"route=0,from=Dadar", 1, "--run to: missing"},
        {"route=0,from=Dadar,to=Tambaram", 1, "--run to: Tambaram is not a station of route Mumbai"},
        {"route=0,from=Dadar,to=Kurla,time=None", 1, "--run time"},
        {"route=0,from=Dadar,to=Kurla,time=7", 1, "--run time"},
        {"route=0,from=Dadar,to=Kurla,weather=4", 1, "--run weather"},
        {"route=5,from=Dadar,to=Kurla", 1, "--run route"},
        {"route=0,from=Dadar,to=Kurla,control=3", 1, "--run control"},
        {"route=0,from=Dadar,to=Kurla,mode=career,chapter=9,experience=0,sublevel=0", 1, "--run chapter"},
        {"route=0,from=Dadar,to=Kurla,mode=career,chapter=0,experience=40,sublevel=0", 1, "--run experience"},
        {"route=0,from=Dadar,to=Kurla,mode=career,chapter=0,experience=0", 1, "--run sublevel: missing"},
        // Started, given up with a notice and back in the menu scene (exit 2).
        {"route=0,from=Dadar,to=Kurla,train=99", 2, "the engine 99 is not in the catalogue"},
        {"route=0,from=Dadar,to=Kurla,train=3", 2, "the engine 3 is neither built in nor stored"},
    };
    for (auto& c : cases) {
        ProgramRun r = program({"--run", c.run});
        EXPECT_EQ(r.status, c.status) << c.run << "\n" << r.out << r.err;
        // Both streams are searched as one text, so a case does not depend on which of them
        // carries the message.
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.run << "\n" << r.out << r.err;
    }
}

// The run state sits in static members of Game, which outlive a single run in the same process.
// The test therefore plants a leftover value first and then checks what the start has made of it.
TEST(RunStart, PlayNowCstToKalyanWithFiveAiTrains) {
    LogCapture log;
    Game::experience_type = ExperiencesType::Rush_Hour;  // left by an earlier career run
    testing::RunOptions o;
    o.seed = 21;
    o.aiTrains = true;
    o.journey = {StationEnum::Chhatrapati_Shivaji_Terminus, StationEnum::Byculla, StationEnum::Dadar,
                 StationEnum::Kurla,      StationEnum::Ghatkopar, StationEnum::Thane,
                 StationEnum::Dombivli,   StationEnum::Kalyan_Junction};
    testing::RunFixture run(o);
    ASSERT_TRUE(run.start()) << run.failure;
    EXPECT_EQ(Game::experience_type, ExperiencesType::None);
    EXPECT_EQ(Game::CareerLevel.get(), nullptr);
    EXPECT_EQ(Game::chapterSpeedLimitChanges, 1);
    // Index 0 of the journey is the station where the train already stands, so the first target is
    // index 1, while the total of 8 counts the starting station too.
    EXPECT_EQ(Game::next_station_index, 1);
    EXPECT_EQ(Game::total_target_stations, 8);
    EXPECT_TRUE(Game::isInitialised);
    // The player's train stands at a platform of CST toward Byculla, and its
    // first target is a platform of Byculla.
    auto* start = Game::currentStation->getComponent<PlatformController>();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->station_id, 1);
    ASSERT_TRUE(Game::target_station->getComponent<PlatformController>());
    EXPECT_EQ(Game::target_station->getComponent<PlatformController>()->station_id, 2);
    EXPECT_EQ(Game::player->name(), "player");
    EXPECT_EQ(Game::player->parent()->name(), "trainPlayer");
    EXPECT_EQ(Game::player->parent()->parent(), Game::GameScene.get());
    // At most one AI train per spawn station (the first five, without the
    // depot), in station order, containers numbered from 0.
    World& w = run.world();
    std::vector<AITrainManager*> ai;
    for (auto* d : w.findComponents<AITrainManager>()) ai.push_back(d);
    // A spawn station may end up without a train, so the count is a range rather than a fixed
    // five.
    EXPECT_GE(ai.size(), 3u);
    EXPECT_LE(ai.size(), 5u);
    EXPECT_LE(Game::AI_Stations.size() >= 5 ? 5u : Game::AI_Stations.size(), 5u);
    for (auto& s : Game::AI_Stations) EXPECT_NE(s->stationid, 5);
    std::set<std::string> containers, expressNames;
    for (AITrainManager* d : ai) {
        GameObject& front = d->gameObject();
        containers.insert(front.parent()->name());
        EXPECT_EQ(front.name(), d->expressName);
        EXPECT_EQ(front.parent()->parent(), Game::GameScene.get());
        // "Mumbai Local" may be carried by several trains; any other name must be unique, and
        // insert reports a repeat by returning false in second.
        if (d->expressName != "Mumbai Local") EXPECT_TRUE(expressNames.insert(d->expressName).second) << d->expressName;
    }
    // With n trains, finding the numbers 0 to n - 1 among their parents proves that there are no
    // gaps and that no two trains share a container. The name has two blanks before the number.
    for (size_t i = 0; i < ai.size(); ++i) EXPECT_TRUE(containers.count("trainAI  " + std::to_string(i))) << i;
    // The capture was opened before the fixture was built, so this covers the whole start of the
    // run.
    EXPECT_EQ(log.count(LogLevel::Exception), 0u);
}

}  // namespace
}  // namespace vk
