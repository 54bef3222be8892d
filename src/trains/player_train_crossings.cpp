// The player's train: the items its engine crosses, buffer stops and the
// periodic overspeed checks.

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/ui.h"
#include "scene/game.h"
#include "services/feature_manager.h"
#include "track/connecting_track.h"
#include "track/platform_controller.h"
#include "track/signal_controller.h"
#include "track/spline_walker_distance.h"
#include "track/track_item.h"
#include "trains/acc_brake_controls.h"
#include "trains/messaging_system.h"
#include "trains/player_train_detail.h"
#include "trains/player_train_manager.h"
#include "trains/score_manager.h"
#include "trains/speed_limit_controller.h"
#include "trains/train_controller.h"

namespace vk {

using namespace player_detail;

namespace {
// Reacts to the items the player's engine passes and polls for overspeed and for buffer stops
// behind a reversing train. The two crossing handlers share playerPathStatus:
// onTrackItemCrossedInPath marks a red signal as missed, while onTrackItemCrossed marks a missed
// station and ends the run for either status. Both ways of meeting a buffer, crossing its board or
// backing up to it, end in BufferCrash, which stops the train. The check routines loop without end
// and depend on the current speed and the limit in force.
bool isBufferFor(const TrackItem& board, Direction d) {
    const auto& lim = deref(board.getComponent<SpeedLimitController>()).speedlimit;
    if (d == Direction::forward) return lim.at(0) == SpeedLimitController::kBufferStop;
    if (d == Direction::backward) return lim.at(1) == SpeedLimitController::kBufferStop;
    return false;
}
}  // namespace

void PlayerTrainManager::onTrackItemCrossed(TrackItem* _item) {
    try {
        TrackItem& item = deref(_item);
        TrainController& tc = deref(trainController.get());
        // The status is set before the switch, so crossing the target station already counts as a
        // miss in the handling of this same item.
        if (Game::target_station == _item) playerPathStatus = PlayerPathStatus::station_missed;
        switch (item.trackItemType) {
            case TrackItemType::trackchange: {
                // A forward train with cars reports each switch end twice: its
                // engine reaches it, then its last car clears it. The ride
                // over the turnout is felt once.
                auto pending = std::find(awaitingRelease_.begin(), awaitingRelease_.end(), Ref<TrackItem>(_item));
                if (pending != awaitingRelease_.end()) {
                    awaitingRelease_.erase(pending);
                } else {
                    // Only a train that has a car behind it and is not reversing gets the second
                    // report, so only then is the item remembered. Remembering it in other cases
                    // would swallow the next real crossing.
                    if (tc.connected_items[1] && !tc.isReverse) awaitingRelease_.push_back(_item);
                    ConnectingTrack& sw = deref(item.parentSwitch());
                    if (overLimit(speed, 1) && sw.switchTracks) deref(scoremanager.get()).PenaliseForComfort();
                }
                if (playerPathStatus == PlayerPathStatus::station_missed) {
                    log::info(" 11 ");
                    startSequence(EndGameRoutine(11));
                } else if (playerPathStatus == PlayerPathStatus::signal_missed) {
                    log::info(" 31 ");
                    startSequence(EndGameRoutine(31));
                }
                break;
            }
            case TrackItemType::speedlimit:
                startSequence(SpeedLimitLabelFlash());
                // Only the side of the board that applies to the travel direction counts:
                // speedlimit[0] going forward, speedlimit[1] going backward.
                if (isBufferFor(item, tc.direction)) BufferCrash();
                break;
            case TrackItemType::Signal:
                if (playerPathStatus == PlayerPathStatus::station_missed) {
                    queueMessage(8);
                    TrackItem& target = deref(Game::target_station.get());
                    deref(scoremanager.get())
                        .PenaliseForStationMissed(deref(target.getComponent<PlatformController>()).station_id);
                }
                break;
            default: break;
        }
        if (playerPathStatus == PlayerPathStatus::station_missed ||
            playerPathStatus == PlayerPathStatus::signal_missed)
            startSequence(EndGame());
        // The slots may still hold the item just passed, so they are emptied before
        // CheckForTrackItems looks again.
        emptySlots();
        if (StationChangeActivitiesCheck) CheckForTrackItems();
    } catch (...) {
        FeatureManager::handleCurrentException("PlayerTrainManager.onTrackItemCrossed");
    }
}

void PlayerTrainManager::onTrackItemCrossedInPath(TrackItem* _item) {
    if (!_item || _item->trackItemType != TrackItemType::Signal) return;
    SignalController* sig = _item->getComponent<SignalController>();
    if (!sig) return;
    switch (sig->state()) {
        // Red marks the signal as missed whatever the status was; yellow and green only raise a
        // message, and only while the train is in its path.
        case SignalState::Red:
            playerPathStatus = PlayerPathStatus::signal_missed;
            queueMessage(2);
            break;
        case SignalState::Yellow:
            if (playerPathStatus == PlayerPathStatus::in_path) queueMessage(1);
            break;
        case SignalState::Green:
            if (playerPathStatus == PlayerPathStatus::in_path) queueMessage(3);
            break;
    }
}

void PlayerTrainManager::SignalCrossed(TrackItem*) {}

Co PlayerTrainManager::SpeedLimitLabelFlash() {
    MessagingSystem* ms = Game::messagingSystem.get();
    Text* t = ms ? ms->alertLabel[2].get() : nullptr;
    // The label is held as a Ref across the waits and fetched anew at each step; setActive accepts
    // null.
    Ref<GameObject> label(t ? &t->gameObject() : nullptr);
    if (insetOpen()) {
        setActive(label.get(), false);
        co_await nextFrame();
        co_return;
    }
    // Three rounds of 0.4 s hidden and 0.4 s shown take about 2.4 s and leave the label visible.
    for (int i = 0; i < 3; ++i) {
        setActive(label.get(), false);
        co_await waitSeconds(0.4f);
        setActive(label.get(), true);
        co_await waitSeconds(0.4f);
    }
    co_await nextFrame();
}

void PlayerTrainManager::BufferCrash() {
    // The impact speed must be judged before speed is zeroed below: a slow touch only queues a
    // message, while kBufferCrashSpeed or more ends the run.
    if (speed < kBufferCrashSpeed) {
        queueMessage(32);
    } else {
        log::info(" 13 ");
        startSequence(EndGameRoutine(13));
    }
    // The speed is kept in three places, here, in the controller and in the walker, and all are
    // cleared together with the lever counters.
    speed = 0;
    TrainController& tc = deref(trainController.get());
    tc.current_speed = 0;
    if (SplineWalkerDistance* w = tc.mysplinewalkerdistance.get()) w->Speed = 0;
    if (AccBrakeControls* ab = levers()) {
        ab->accCounter = 0;
        ab->brakeCounter = 0;
    }
}

Co PlayerTrainManager::SpeedLimitCheck() {
    for (;;) {
        // The check compares with the board's own limit, not the career
        // stretch's lowered one.
        if (current_speedlimit != SpeedLimitController::kBufferStop) {
            const bool over = overLimit(speed, 1);
            if (over) queueMessage(10);
            // Called with false as well, so the score manager hears of every check made outside a
            // buffer board, not just the failed ones.
            deref(scoremanager.get()).PenaliseForSpeed(over);
        }
        co_await waitSeconds(7);
    }
}

Co PlayerTrainManager::OverspeedingCheckRoutine() {
    for (;;) {
        // Values below 1 count as 1, which also rules out a division by zero. With a limit of 60
        // and a divisor of 2, the speed is compared with 30.
        const int32_t divisor = Game::chapterSpeedLimitChanges < 1 ? 1 : Game::chapterSpeedLimitChanges;
        OverSpeedingRed(overLimit(speed, divisor));
        const float shown = current_speedlimit / static_cast<float>(divisor);
        // Near the limit the colour has to change promptly, so the check repeats every 0.1 s; more
        // than 10 away from it, once a second will do. At a limit of 60, 75 waits 1 s and 65 waits
        // 0.1 s.
        co_await waitSeconds(std::fabs(speed - shown) > 10 ? 1.0f : 0.1f);
    }
}

void PlayerTrainManager::OverSpeedingRed(bool setred) {
    Text* t = alertText(3);
    if (!t) return;
    // Only these two colours are swapped; a text in some other colour is left alone.
    if (t->color == gameUIyellow && setred)
        t->color = gameUIred;
    else if (t->color == gameUIred && !setred)
        t->color = gameUIyellow;
}

Co PlayerTrainManager::ReverseBufferCheckCoroutine() {
    co_await waitSeconds(0.4f);
    for (;;) {
        TrainController* tc = trainController.get();
        if (gameState == GameState::playing && speed > 0 && tc && tc->isReverse) ReverseBufferCheck();
        co_await waitSeconds(0.4f);
    }
}

void PlayerTrainManager::ReverseBufferCheck() {
    TrainController& tc = deref(trainController.get());
    if (!tc.is_item_exist[1]) return;
    TrackItem& board = deref(tc.track_item[1].get());
    // The engine leads the position, so when reversing the tail reaches the buffer first. The
    // crash is therefore triggered once the board is less than a train length from
    // current_position.
    if (std::fabs(board.track_position - tc.current_position) < train_length && isBufferFor(board, tc.direction))
        BufferCrash();
}

}  // namespace vk
