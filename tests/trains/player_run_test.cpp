// Runs of the player's train on the built-in route, driven through the
// accelerator lever by the run fixture's autopilot or by a lever script.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/system/prefs.h"
#include "scene/game.h"
#include "support/run_fixture.h"
#include "trains/player_train_manager.h"
#include "trains/acc_brake_controls.h"
#include "trains/input_controller.h"
#include "trains/messaging_system.h"
#include "platform/media/ui.h"
#include "trains/score_manager.h"
#include "trains/speed_limit_controller.h"
#include "track/path_records.h"
#include "track/track_item.h"
#include "track/train_path_finder.h"
#include "trains/train_controller.h"

namespace vk {
namespace {

using testing::RunFixture;
using testing::RunOptions;

// Prints the run's event lines to help explain a failure. Where it stands in a streamed
// (print(run), "") it is evaluated only if the assertion fails, so passing runs stay quiet there.
void print(const RunFixture& r) {
    for (auto& l : r.lines) std::printf("%s\n", l.c_str());
}

TEST(PlayerRun, DadarToThaneStopsInEveryWindowAndEndsWith22) {
    RunOptions o;
    o.seed = 3;
    o.journey = {StationEnum::Dadar, StationEnum::Kurla, StationEnum::Ghatkopar,
                 StationEnum::Thane};
    RunFixture run(o);
    ASSERT_TRUE(run.start()) << run.failure;
    // Starts the counter at 2 so that the 3 expected at the end shows an increment, not a fixed
    // value being written.
    run.prefs().setInt("SimulationsCompleted", 2);
    // The limit shown is the one in force: that of the next board ahead on
    // the train's track, wherever no switch end comes first.
    int checked = 0, wrong = 0, heldBehind = 0, measuredWrong = 0;
    auto& tc = run.mover();
    auto& p = run.player();
    // The callback both drives and observes: it sets the throttle from the autopilot, compares the
    // limit and the distance with its own measurements, and ends the run once an end code is
    // stored. Failures are counted instead of asserted, so the drive goes on to its end.
    run.runUntil([&] {
        run.levers().accCounterTranslation = run.autopilotThrottle();
        // Slot 1 holds the next speed limit board and slot 0 the next switch end. The comparison
        // is skipped while the train serves a station or is on a connecting spline.
        if (p.StationChangeActivitiesCheck && !tc.is_connecting_spline && tc.is_item_exist[1]) {
            const TrackItem& board = *tc.track_item[1];
            const float db = std::fabs(board.track_position - tc.current_position);
            // A switch nearer than the board can lead the train to another track, where this board
            // would not apply, so such moments are left out.
            const bool switchFirst =
                tc.is_item_exist[0] && std::fabs(tc.track_item[0]->track_position - tc.current_position) < db;
            // Each board carries one limit per direction of travel, forward first.
            const int entry = board.getComponent<SpeedLimitController>()->speedlimit.at(
                tc.direction == Direction::forward ? 0 : 1);
            if (!switchFirst && entry > 0) {
                ++checked;
                if (p.current_speedlimit != static_cast<float>(entry)) {
                    // Prints the first five mismatches only, while wrong goes on counting all of
                    // them.
                    if (wrong++ < 5)
                        std::printf("at %.1f s shown %g, in force %d\n", static_cast<double>(run.now()),
                                    static_cast<double>(p.current_speedlimit), entry);
                }
            }
        }
        // Measured along the path, the distance to the target counts from
        // the train, not from a switch end its coaches still hold.
        TrainPathFinder* pf = tc.pathFinder.get();
        // Empty when there is no target to measure to, so it is tested before it is read.
        auto d = run.distanceToTarget();
        if (d && pf && pf->selected_path && !pf->selected_path->empty() && pf->selected_path->directions[0]->isCrossed &&
            p.StationChangeActivitiesCheck) {
            ++heldBehind;
            const float measured = std::fabs(p.getDistanceToItem(Game::target_station.get()));
            // One unit of tolerance between the distance the player's train measures and the one
            // the fixture works out.
            if (std::fabs(measured - std::fabs(*d)) > 1) ++measuredWrong;
        }
        return run.endCode != 0;
    }, 60 * 25);
    print(run);
    EXPECT_EQ(run.endCode, 22);
    // Guards against a hollow pass: with no moment of the coaches holding a switch, measuredWrong
    // would be 0 without anything having been compared. The check on checked does the same for the
    // limits.
    EXPECT_GT(heldBehind, 10);
    EXPECT_EQ(measuredWrong, 0);
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(wrong, 0);
    // Kurla, Ghatkopar and Thane; the start at Dadar is not counted as a stop.
    EXPECT_EQ(p.scoremanager->stationsStopped, 3);
    EXPECT_EQ(run.prefs().getInt("SimulationsCompleted"), 3);
    EXPECT_EQ(run.prefs().getInt("ChapterCompleteData"), 1);
    EXPECT_EQ(p.doorState, PlayerTrainManager::DoorState::open);
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

TEST(PlayerRun, IntoTheTerminusAt25TheBufferEndsTheRunWith13) {
    RunOptions o;
    o.seed = 5;
    o.journey = {StationEnum::Byculla, StationEnum::Chhatrapati_Shivaji_Terminus};
    RunFixture run(o);
    ASSERT_TRUE(run.start()) << run.failure;
    run.stopAtStations = false;
    // Above the 20 at which hitting a buffer ends the run, so the ending must be 13 and not just a
    // forced stop.
    run.fixedSpeed = 25;
    int code = run.drive(60 * 10);
    print(run);
    EXPECT_EQ(code, 13);
    // The default of 7 makes a missing key fail the check: 0 has to have been stored.
    EXPECT_EQ(run.prefs().getInt("CareerFinished", 7), 0);
}

TEST(PlayerRun, ASkippedStationGivesMessage8AtTheStarterAnd31After70Units) {
    RunOptions o;
    o.seed = 7;
    o.journey = {StationEnum::Dadar, StationEnum::Kurla, StationEnum::Ghatkopar};
    RunFixture run(o);
    ASSERT_TRUE(run.start()) << run.failure;
    // Holds 30 through Kurla without braking, so the station is missed for real instead of by
    // setting a status.
    run.stopAtStations = false;
    run.fixedSpeed = 30;
    int code = run.drive(60 * 10);
    print(run);
    EXPECT_EQ(code, 31);
    // Finds the first time a message was given. Comparing the two positions shows that the warning
    // 8 came before the ending 31.
    auto at = [&](int id) { return std::find(run.messages.begin(), run.messages.end(), id); };
    ASSERT_NE(at(8), run.messages.end());
    EXPECT_LT(at(8), at(31));
    EXPECT_EQ(run.player().scoremanager->stationMissedPenalty, 1);
}

TEST(PlayerRun, AnOvershootReversedIntoTheRecoveryWindowStillStops) {
    RunOptions o;
    o.seed = 11;
    o.journey = {StationEnum::Dadar, StationEnum::Kurla, StationEnum::Ghatkopar};
    RunFixture run(o);
    ASSERT_TRUE(run.start()) << run.failure;
    using PS = PlayerTrainManager::PlayerPathStatus;
    auto& p = run.player();
    // Stop about 60 units past the stop mark.
    run.aimOffset = 60;
    run.obeySignals = false;  // the starter beyond the mark is not in the path
    // Waits for both conditions: the station has to count as missed and the train has to stand,
    // since the direction is changed next.
    ASSERT_TRUE(run.runUntil([&] {
        run.levers().accCounterTranslation = run.autopilotThrottle();
        return p.playerPathStatus == PS::station_missed && PlayerTrainManager::speed == 0;
    }, 60 * 6)) << (print(run), "");
    ASSERT_TRUE(run.distanceToTarget());
    // Past the mark the distance is negative, so the sign is turned to get the length of the
    // overshoot. The bounds leave room around the 60 units aimed for.
    const float past = -*run.distanceToTarget();
    EXPECT_GT(past, 45);
    EXPECT_LT(past, 70);
    // Reverse and creep back into the window.
    Game::inputController->FwdRevBtnFunc();
    ASSERT_TRUE(run.runUntil([&] {
        // Reversed, the mark lies ahead again: creep until about 10 units
        // past it remain, inside the recovery window (30 past to 15 short).
        auto d = run.distanceToTarget();
        // Power is cut with 18 units left because the train rolls on after the lever is closed. At
        // 25 units and 6 km/h the lever is at 0.15; at 10 km/h or at 18 units it goes to 0 and the
        // train slows down.
        const bool go = d && *d > 18 && PlayerTrainManager::speed < 10;
        run.levers().accCounterTranslation = go ? 0.15f : 0.0f;
        return !p.StationChangeActivitiesCheck && p.doorState == PlayerTrainManager::DoorState::open;
    }, 120)) << (print(run), "");
    // The stop switches the train back to forward travel.
    ASSERT_TRUE(run.runUntil([&] { return !p.trainController->isReverse; }, 30));
    // A miss that is made good must not end the run, and the stop is counted like an ordinary one.
    EXPECT_EQ(run.endCode, 0);
    EXPECT_EQ(p.scoremanager->stationsStopped, 1);
    EXPECT_GE(p.scoremanager->stopAccuracyPoints, 0);
    EXPECT_LE(p.scoremanager->stopAccuracyPoints, 100);
    print(run);
}

TEST(PlayerRun, OverspeedOverTwoChecksTurnsTheReadOutRedAndCostsAPenalty) {
    RunOptions o;
    o.seed = 13;
    o.journey = {StationEnum::Dadar, StationEnum::Kurla};
    RunFixture run(o);
    ASSERT_TRUE(run.start()) << run.failure;
    run.overspeedBy = 12;
    run.cruiseMargin = 0;
    bool sawRed = false;
    run.runUntil([&] {
        run.levers().accCounterTranslation = run.autopilotThrottle();
        // The read-out can turn back to yellow once the train slows, so the red is remembered as
        // soon as it is seen instead of being looked for after the run.
        if (Game::messagingSystem->alertText[3]->color == run.player().gameUIred) sawRed = true;
        return run.player().scoremanager->speedPenalty >= 1;
    }, 60 * 4);
    print(run);
    EXPECT_TRUE(sawRed);
    EXPECT_NE(std::find(run.messages.begin(), run.messages.end(), 10), run.messages.end());
    EXPECT_GE(run.player().scoremanager->speedPenalty, 1);
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

TEST(PlayerRun, ALeverScriptFromTheAutopilotReplaysToTheSameLines) {
    RunOptions o;
    o.seed = 9;
    o.journey = {StationEnum::Dadar, StationEnum::Kurla, StationEnum::Ghatkopar};
    std::string script;
    std::vector<std::string> planned;
    {
        // Kept in its own block so that the first run is destroyed before the second starts. Both
        // use the same Game statics and cannot be alive side by side.
        RunFixture plan(o);
        ASSERT_TRUE(plan.start()) << plan.failure;
        EXPECT_EQ(plan.drive(60 * 15), 22);
        planned = plan.lines;
        // The lever moves recorded from the autopilot become text and are parsed back below, so
        // the replay also covers the script format.
        script = testing::writeLeverScript(plan.recorded);
    }
    RunFixture replay(o);
    ASSERT_TRUE(replay.start()) << replay.failure;
    auto moves = testing::parseLeverScript(script);
    EXPECT_EQ(replay.drive(60 * 15, &moves), 22);
    // Compares every event line, so the same seed and the same lever moves must give the same run
    // throughout, not merely the same ending.
    EXPECT_EQ(replay.lines, planned);
    // Scripts that must be refused: a throttle above 1, a time that goes backwards, and a lever
    // the format does not know.
    EXPECT_THROW(testing::parseLeverScript("at 3 throttle 2\n"), std::runtime_error);
    EXPECT_THROW(testing::parseLeverScript("at 3 throttle 0.5\nat 2 throttle 0\n"), std::runtime_error);
    EXPECT_THROW(testing::parseLeverScript("at 3 brake 0.5\n"), std::runtime_error);
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

TEST(PlayerRun, NoPlatformTowardTheNextStationIsAnErrorNotAnEndlessWait) {
    RunOptions o;
    o.seed = 4;
    // Kurla's side platforms face one way only: none of them leads back to Dadar.
    o.journey = {StationEnum::Dadar, StationEnum::Kurla, StationEnum::Dadar};
    RunFixture run(o);
    ASSERT_TRUE(run.start()) << run.failure;
    // Starts capturing after the start of the run, so the message looked for below comes from the
    // stop at Kurla.
    LogCapture log;
    auto& p = run.player();
    ASSERT_TRUE(run.runUntil([&] {
        run.levers().accCounterTranslation = run.autopilotThrottle();
        return p.scoremanager->stationsStopped == 1;
    }, 60 * 8));
    // The doors must still close although no way on exists. A wait for a path that cannot come
    // would run into the time limit here.
    ASSERT_TRUE(run.runUntil([&] { return p.doorState == PlayerTrainManager::DoorState::close; }, 30));
    EXPECT_TRUE(log.contains("no platform toward station 3"));
    // The target moves on to the station named in the log, and the run stays open with no end
    // code.
    EXPECT_EQ(run.mover().target_station, 3);
    EXPECT_EQ(run.endCode, 0);
}

}  // namespace
}  // namespace vk
