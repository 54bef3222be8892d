// The player's train on the built-in route: the speed model, the watch of
// the items ahead, crossings, buffer stops, the timed checks and the end of
// the run, each case set up on a freshly spawned train.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "scene/game.h"
#include "support/run_fixture.h"
#include "track/connecting_track.h"
#include "track/game_controller.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/track_type.h"
#include "track/train_path_finder.h"
#include "scene/report_menu_manager.h"
#include "trains/acc_brake_controls.h"
#include "trains/engine_power_calculation.h"
#include "trains/input_controller.h"
#include "trains/messaging_system.h"
#include "trains/player_train_manager.h"
#include "trains/score_manager.h"
#include "trains/speed_limit_controller.h"
#include "trains/train_controller.h"
#include "trains/train_manager.h"

namespace vk {
namespace {

using testing::RunFixture;
using testing::RunOptions;
using PS = PlayerTrainManager::PlayerPathStatus;

// Each test gets a train that has been through its first stop and stands with a path found, and
// then sets speeds, states and slots by hand. The calls go straight to the manager, so a test sees
// the effect of one step without driving there.
class PlayerTrain : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(start()) << run->failure; }
    // Can be called again inside a test for a new run, as the buffer cases do. It returns false if
    // the fixture does not start or if the doors and the path are not ready in time.
    bool start(RunOptions o = {}) {
        run = std::make_unique<RunFixture>(o);
        if (!run->start()) return false;
        // Past the first stop: doors closed, the first path found.
        return run->runUntil([&] { return p().doorState == PlayerTrainManager::DoorState::close &&
                                          p().playerPathStatus == PS::in_path; }, 30);
    }
    PlayerTrainManager& p() { return run->player(); }
    TrainController& tc() { return run->mover(); }
    AccBrakeControls& levers() { return run->levers(); }
    World& world() { return run->world(); }
    // Slot 3 is the speed read-out and slot 4 the distance to the station.
    Text& slot(int i) { return *Game::messagingSystem->alertText[static_cast<size_t>(i)]; }
    // Counts over the whole run, including messages given before the test body began. A test of a
    // message that may have come up earlier has to compare with the count it started from.
    int count(int id) const { return static_cast<int>(std::count(run->messages.begin(), run->messages.end(), id)); }
    // Returns the first match in track order, wherever it lies on the route, or null if there is
    // none, so callers assert on it before use. An empty ok accepts every item of the kind.
    TrackItem* anyItem(TrackItemType kind, const std::function<bool(TrackItem&)>& ok = {}) {
        for (auto& t : GameController::trackManager->tracks)
            if (t)
                for (auto& r : t->track_items)
                    if (TrackItem* it = r.get(); it && it->trackItemType == kind && (!ok || ok(*it))) return it;
        return nullptr;
    }
    std::unique_ptr<RunFixture> run;
};

TEST_F(PlayerTrain, StandingWithTheThrottleDownStaysAtExactlyZero) {
    levers().accCounterTranslation = 0;
    world().runFrames(30);
    EXPECT_EQ(PlayerTrainManager::speed, 0.0f);
    EXPECT_EQ(p().state, PlayerTrainManager::PlayerState::stopping);
    // With the throttle closed the automatic brake goes fully on. The speed must still end at
    // exactly zero and not swing below it.
    EXPECT_EQ(levers().brakeCounterTranslation, 1.0f);
    EXPECT_EQ(PlayerTrainManager::maxspeed, 400);
    EXPECT_EQ(tc().current_speed, 0.0f);
}

TEST_F(PlayerTrain, APausedRunKeepsAFiniteSpeed) {
    levers().accCounterTranslation = 1;
    world().runFrames(90);
    const float before = PlayerTrainManager::speed;
    ASSERT_GT(before, 1);
    // Frames now take no time. A rate worked out by dividing by the frame time would become
    // infinite or NaN and stay in the speed after the pause, hence the checks both during and
    // after it.
    world().time().timeScale = 0;
    world().runFrames(20);
    EXPECT_TRUE(std::isfinite(PlayerTrainManager::speed));
    EXPECT_EQ(PlayerTrainManager::speed, before);
    world().time().timeScale = 1;
    world().runFrames(5);
    EXPECT_TRUE(std::isfinite(PlayerTrainManager::speed));
    EXPECT_GT(PlayerTrainManager::speed, before);
}

TEST_F(PlayerTrain, SpeedModelCases) {
    // A throttle too small for one unit of power: drag alone, and the
    // automatic brake makes up the shortfall of 0.1 km/h per second.
    PlayerTrainManager::speed = 10;
    const int power = p().powerCalculator->max_power;
    p().powerCalculator->max_power = 50;
    levers().accCounterTranslation = 0.02f;  // about 0.72 * 50 * 0.02 < 1
    // The frame time the expected values use in this test: 1/30 s, not the 1/60 s of the message
    // board tests.
    const float dt = 1.0f / 30;
    p().ApplySpeeds();
    const float rate = -0.02f * 10;  // km/h per second
    // Drag gives -0.2 km/h a second, so the brake lever goes to (0.1 + 0.2) / 2.2, about 0.136.
    // The next line then expects 10 - 0.0067 - 0.0318, about 9.9615 km/h.
    EXPECT_NEAR(levers().brakeCounterTranslation, (0.1f - rate) / 2.2f, 1e-4);
    EXPECT_NEAR(PlayerTrainManager::speed, 10 + 10 * -0.02f * dt - levers().brakeCounterTranslation * 7 * dt, 1e-4);
    // Gives the engine back its power, which the ceiling case below needs.
    p().powerCalculator->max_power = power;

    // The ceiling: 400 km/h, and a clamped speed still takes the power step.
    PlayerTrainManager::speed = 399.99f;
    levers().accCounterTranslation = 1;
    p().ApplySpeeds();
    EXPECT_LE(PlayerTrainManager::speed, 400.0f);

    // Reversing: the spline speed turns negative, the speed does not.
    PlayerTrainManager::speed = 20;
    tc().direction = opposite(tc().direction);
    p().ApplySpeeds();
    // Multiplying by the sign of the direction must give a positive number whichever way the train
    // was facing, while the speed itself stays without a sign.
    EXPECT_GT(tc().current_speed * (tc().direction == Direction::forward ? 1 : -1), 0);
    EXPECT_GT(PlayerTrainManager::speed, 0);
    tc().direction = opposite(tc().direction);

    // Read-outs: km/h, then mph (100 km/h shows 62).
    levers().accCounterTranslation = 0.5f;
    PlayerTrainManager::speed = 100;
    p().ApplySpeeds();
    // Read after the step, since ApplySpeeds() has already moved the speed on from 100. The
    // read-out is rounded, not cut off.
    EXPECT_EQ(slot(3).text, std::to_string(static_cast<int>(std::nearbyint(PlayerTrainManager::speed))));
    p().is_kmph = false;
    // Set slightly above 100, at about 100.067, so that one frame of drag brings it to 100 and the
    // mph read-out can be checked against a known value.
    PlayerTrainManager::speed = 100.0f / (1 - 0.02f * dt);
    levers().accCounterTranslation = 0;
    {
        // This mode is static and would carry over into later tests, so it is put back straight
        // after the call.
        const int mode = PlayerTrainManager::Accelsimple;
        PlayerTrainManager::Accelsimple = 1;  // both levers: no automatic brake
        levers().brakeCounterTranslation = 0;
        p().ApplySpeeds();
        PlayerTrainManager::Accelsimple = mode;
    }
    EXPECT_NEAR(PlayerTrainManager::speed, 100, 1e-3);
    EXPECT_EQ(slot(3).text, "62");
}

TEST_F(PlayerTrain, WaitForGreenIsGivenOncePerSignalPanel) {
    MessagingSystem& ms = *Game::messagingSystem;
    ms.SignalDisplay->setActive(true);
    ms.signalLamp()->color = p().gameUIred;
    // Clears what the start of the run may have left, so the first call gives the message and the
    // second finds it already given.
    p().stoppedAtSignal = false;
    p().playerPathStatus = PS::in_path;
    p().SpeedChangeFunc(true);
    p().SpeedChangeFunc(true);
    EXPECT_EQ(count(9), 1);
    EXPECT_TRUE(p().stoppedAtSignal);
}

TEST_F(PlayerTrain, StopWindowTable) {
    TrackItem& target = *Game::target_station;
    // The stop starts less than 30 units before the mark in forward travel, with 30 itself
    // outside. In reverse the same side allows just 15, so 20 fails and 14 passes.
    struct Case { float before; bool reverse; bool starts; } cases[] = {
        {20, false, true}, {29, false, true}, {30, false, false}, {20, true, false}, {14, true, true}};
    for (auto& c : cases) {
        // True while the stop is still to come; CheckForStation() clears it when it starts the
        // stop. It has to be set again for each case, or one that started would decide the next.
        p().StationChangeActivitiesCheck = true;
        p().playerPathStatus = PS::in_path;
        tc().isReverse = c.reverse;
        tc().current_speed = 0;
        // The mover and the manager each keep their own slot 2. Both are set to the target, so the
        // result depends on the distance alone.
        tc().track_item[2] = &target;
        p().stored_track_item[2] = &target;
        p().dist_to_trackitem[2] = c.before;
        p().CheckForStation();
        EXPECT_EQ(!p().StationChangeActivitiesCheck, c.starts) << c.before << " reverse " << c.reverse;
        // Ends the door and departure sequences a started stop leaves running, so that they do not
        // reach into the next case.
        p().stopAllSequences();
    }
    tc().isReverse = false;
}

TEST_F(PlayerTrain, RecoveryWindowAfterAMissNeedsNoOwnStationItem) {
    TrackItem& target = *Game::target_station;
    const float sign = tc().direction == Direction::forward ? 1.0f : -1.0f;
    p().playerPathStatus = PS::station_missed;
    p().StationChangeActivitiesCheck = true;
    // With no station item ahead, the distance has to come from the target station itself, which
    // now lies behind the train.
    tc().track_item[2] = nullptr;
    tc().current_speed = 0;
    // The sign puts the train 10 units beyond the mark in its own direction of travel, whichever
    // way the track runs.
    tc().current_position = target.track_position + 10 * sign;  // 10 units past
    p().CheckForStation();
    // Forward travel along a forward track: d = -10 lies in -15 < d < 30.
    if (tc().direction == Direction::forward) EXPECT_FALSE(p().StationChangeActivitiesCheck);
    p().stopAllSequences();
}

TEST_F(PlayerTrain, TheDistanceReadOutLeavesTdbForTheNeutralColour) {
    // No full path: "TDB" in its own colour.
    auto* pf = tc().pathFinder.get();
    auto held = pf->state;
    pf->state = PathFinderState::half_path;
    p().CheckForTrackItems();
    EXPECT_EQ(slot(4).text, "TDB");
    pf->state = PathFinderState::full_path;
    // Back to a full path with the stop still ahead, the state in which a distance is shown. The
    // colour has to change along with the text, because the station cue starts from yellow.
    p().StationChangeActivitiesCheck = true;
    p().CheckForTrackItems();
    EXPECT_NE(slot(4).text, "TDB");
    EXPECT_EQ(slot(4).color, p().gameUIyellow);
    // ... so that the green cue of the stop window comes back.
    p().DistToStationGreen(true);
    EXPECT_EQ(slot(4).color, p().gameUIgreen);
    pf->state = held;
}

TEST_F(PlayerTrain, ARedSignalOfThePathEndsTheRunWith31AFrameLater) {
    TrackItem* red = anyItem(TrackItemType::Signal, [](TrackItem& s) {
        return s.getComponent<SignalController>()->state() == SignalState::Red;
    });
    ASSERT_NE(red, nullptr);
    // Two calls with separate tasks: the crossing in the path records the missed signal and gives
    // message 2, and the crossing itself then starts the end of the run.
    p().onTrackItemCrossedInPath(red);
    EXPECT_EQ(p().playerPathStatus, PS::signal_missed);
    EXPECT_EQ(count(2), 1);
    p().onTrackItemCrossed(red);
    EXPECT_EQ(run->endCode, 0);
    world().step();  // EndGame's frame: the end of run begins
    EXPECT_EQ(count(31), 1);
    world().step();  // and stores its results one frame later
    EXPECT_EQ(run->endCode, 31);
    EXPECT_EQ(run->prefs().getInt("CareerFinished", 7), 0);
    EXPECT_FALSE(run->prefs().hasKey("SimulationsCompleted"));
    // A later cause changes nothing.
    p().BufferCrash();
    PlayerTrainManager::speed = 50;
    p().BufferCrash();
    world().runFrames(3);
    EXPECT_EQ(run->endCode, 31);
    EXPECT_EQ(count(13), 0);
}

TEST_F(PlayerTrain, SignalsCrossedInThePathCheerOnlyWhileInPath) {
    TrackItem* green = anyItem(TrackItemType::Signal, [](TrackItem& s) {
        return s.getComponent<SignalController>()->state() != SignalState::Red;
    });
    ASSERT_NE(green, nullptr);
    // Green gives the cheer 3 and a restrictive signal gives the warning 1. The signal found may
    // show either, so the id follows its state.
    const int id = green->getComponent<SignalController>()->state() == SignalState::Green ? 3 : 1;
    const int before = count(id);
    p().onTrackItemCrossedInPath(green);
    EXPECT_EQ(count(id), before + 1);
    // Without a path the same signal must neither give a message nor change the status.
    p().playerPathStatus = PS::no_path;
    p().onTrackItemCrossedInPath(green);
    EXPECT_EQ(count(id), before + 1);
    EXPECT_EQ(p().playerPathStatus, PS::no_path);
}

TEST_F(PlayerTrain, BufferStopsStopTheTrainAndEndTheRunAt20) {
    struct Case { float kmh; int code; } cases[] = {{19.9f, 0}, {20, 13}};
    for (auto& c : cases) {
        // A finished run stays finished, so each speed needs a train of its own.
        ASSERT_TRUE(start());
        PlayerTrainManager::speed = c.kmh;
        // A lever left open would drive the train into the buffer again, so the crash has to close
        // it as well as stop the train.
        levers().accCounter = 40;
        p().BufferCrash();
        EXPECT_EQ(PlayerTrainManager::speed, 0);
        EXPECT_EQ(tc().current_speed, 0);
        EXPECT_EQ(levers().accCounter, 0);
        world().runFrames(2);
        EXPECT_EQ(run->endCode, c.code) << c.kmh;
        // Below 20 the crash costs a message and the run goes on; from 20 it ends the run with 13
        // and message 32 is not given.
        EXPECT_EQ(count(32), c.code == 0 ? 1 : 0);
    }
}

TEST_F(PlayerTrain, ATurnoutCrossedAfterAMissedStationEndsWith11AtOnce) {
    TrackItem* end = anyItem(TrackItemType::trackchange);
    ASSERT_NE(end, nullptr);
    p().playerPathStatus = PS::station_missed;
    p().onTrackItemCrossed(end);
    // One frame is enough here, whereas the red signal needs two before its end code is stored.
    world().step();
    EXPECT_EQ(run->endCode, 11);
    EXPECT_EQ(count(11), 1);
    EXPECT_EQ(count(31), 0);
}

TEST_F(PlayerTrain, ComfortIsChargedOncePerSwitchEnd) {
    TrackItem* end = anyItem(TrackItemType::trackchange);
    ASSERT_NE(end, nullptr);
    ConnectingTrack& sw = *end->parentSwitch();
    const bool was = sw.switchTracks;
    sw.switchTracks = true;
    p().current_speedlimit = 30;
    PlayerTrainManager::speed = 50;
    // The charge concerns a train with cars behind the engine, so that a second crossing of the
    // same end follows the first.
    ASSERT_TRUE(tc().connected_items[1]);
    auto cross = [&] {
        p().current_speedlimit = 30;  // the crossing reads the boards afresh
        p().onTrackItemCrossed(end);
    };
    // The calls work in pairs: the first charges 2 points, the second belongs to the same passage
    // and is free, and the third opens a new passage and brings the score to 96.
    cross();  // the engine reaches it
    cross();  // the last car clears it
    EXPECT_EQ(p().scoremanager->comfort, 98);
    cross();  // a later pass over the same end
    EXPECT_EQ(p().scoremanager->comfort, 96);
    sw.switchTracks = was;
}

TEST_F(PlayerTrain, NoLimitKnownIsNoOverspeed) {
    // A limit of zero or below means none is known, so no speed exceeds it. The divisor lowers the
    // limit before the comparison: 60 / 2 is 30, which 31 exceeds and 30 does not.
    struct Case { float limit; int divisor; float kmh; bool over; } cases[] = {
        {0, 1, 40, false}, {-10, 1, 40, false}, {60, 1, 61, true}, {60, 1, 60, false},
        {60, 2, 31, true}, {60, 2, 30, false}};
    for (auto& c : cases) {
        p().current_speedlimit = c.limit;
        EXPECT_EQ(p().overLimit(c.kmh, c.divisor), c.over) << c.limit << "/" << c.divisor << " at " << c.kmh;
    }
    // The overspeed colour swaps yellow and red only, so a colour set for another reason is not
    // overwritten.
    slot(3).color = p().gameUIyellow;
    p().OverSpeedingRed(true);
    EXPECT_EQ(slot(3).color, p().gameUIred);
    p().OverSpeedingRed(false);
    EXPECT_EQ(slot(3).color, p().gameUIyellow);
    slot(3).color = Color::white();  // any other colour is left alone
    p().OverSpeedingRed(true);
    EXPECT_EQ(slot(3).color, Color::white());
}

TEST_F(PlayerTrain, EndsOfRunStoreTheirResults) {
    auto& prefs = run->prefs();
    prefs.setInt("SimulationsCompleted", 4);
    p().startSequence(p().EndGameRoutine(22));
    // Both endings are started before a frame runs. Only the first may store results, so there is
    // no message 13 and no CareerFinished key.
    p().startSequence(p().EndGameRoutine(13));
    world().runFrames(2);
    EXPECT_EQ(run->endCode, 22);
    EXPECT_EQ(prefs.getInt("SimulationsCompleted"), 5);
    EXPECT_EQ(prefs.getInt("ChapterCompleteData"), 1);
    // Asks for the absence of the key, since a stored 0 would look like the default when read.
    EXPECT_FALSE(prefs.hasKey("CareerFinished"));
    EXPECT_FALSE(prefs.hasKey("ChapterComplete"));
    EXPECT_EQ(count(22), 1);
    EXPECT_EQ(count(13), 0);
    EXPECT_EQ(p().gameState, PlayerTrainManager::GameState::gameover);
    EXPECT_TRUE(Game::inputController->reportMenuManager->ReportMenu->activeSelf());
    EXPECT_EQ(Game::inputController->reportMenuManager->simulationCompletedValue->text, "1");
}

TEST_F(PlayerTrain, AnIndexPastTheCutJourneyIsRefusedNotReadPast) {
    LogCapture log;
    const int32_t at = Game::next_station_index;
    // The index must be checked against the list's length before it is used: 7 in a list of 2
    // gives a log line instead of a read beyond its end.
    Game::next_station_index = 7;  // a journey of two stations
    p().pathFoundEventFired();
    EXPECT_TRUE(log.contains("outside a list of 2"));
    Game::next_station_index = at;
}

TEST_F(PlayerTrain, DoorLeavesOfEveryCarAreCollectedBySide) {
    // The first stop's leaves have swung open and shut again.
    ASSERT_TRUE(run->runUntil([&] { return p().doorState == PlayerTrainManager::DoorState::open; }, 30));
    ASSERT_TRUE(run->runUntil([&] { return p().doorState == PlayerTrainManager::DoorState::close; }, 30));
    world().runFrames(60);
    // Cars are counted by their TrainLength components below the player's parent. Each car brings
    // two leaves per side, so both lists must hold twice that number.
    const size_t cars = Game::player->parent()->getComponentsInChildren<TrainLength>().size();
    ASSERT_GT(cars, 1u);
    EXPECT_EQ(p().leftdoors.size(), 2 * cars);
    EXPECT_EQ(p().rightdoors.size(), 2 * cars);
    // The closed angles of the two sides: 0 on the left and 180 on the right, the same values the
    // door leaf tests expect.
    for (auto& d : p().leftdoors) EXPECT_NEAR(d->transform().localEulerAngles().z, 0, 1e-3);
    for (auto& d : p().rightdoors) EXPECT_NEAR(d->transform().localEulerAngles().z, 180, 1e-3);
}

}  // namespace
}  // namespace vk
