// The player's train: the watch of the items ahead (signal, turnout, limit
// boards, the next station) and its head-up read-outs.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "content/all_asset_manager.h"
#include "content/city_class.h"
#include "menus/menu_plm.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "presentation/camera_controls.h"
#include "scene/game.h"
#include "services/feature_manager.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/train_path_finder.h"
#include "trains/input_controller.h"
#include "trains/message_system.h"
#include "trains/messaging_system.h"
#include "trains/player_train_detail.h"
#include "trains/player_train_manager.h"
#include "trains/speed_limit_controller.h"
#include "trains/train_controller.h"

namespace vk {

using namespace player_detail;

namespace {
// Indexes into the four slot arrays; they must keep the order of TrackItemType, because
// getDistanceToItems casts its loop counter to that type.
constexpr int kTurnout = 0, kBoard = 1, kStation = 2, kSignal = 3;
// Also serves as a mark: CheckForStation recognises a read-out last set to "TDB" by this exact
// colour. The yellow signal lamp uses it too.
constexpr Color kTdbColour{1, 0.92156863f, 0.015686275f, 1};

std::string capitals(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

MessagingSystem* hud() { return Game::messagingSystem.get(); }

GameObject* labelObject(const std::array<Ref<Text>, MessagingSystem::kSlots>& list, int slot) {
    Text* t = list[static_cast<size_t>(slot)].get();
    return t ? &t->gameObject() : nullptr;
}
}  // namespace

// The order matters: getDistanceToItems fills the slots and distances that the four checks after
// it read.
void PlayerTrainManager::CheckForTrackItems() {
    TrainController& tc = deref(trainController.get());
    // The engine's own track item gets this frame's position before any distance is asked for.
    deref(ownItem()).track_position = tc.current_position;
    try {
        getDistanceToItems();
        if (Game::target_station) {
            TrainPathFinder* pf = tc.pathFinder.get();
            if (pf && pf->state == PathFinderState::full_path) {
                // The station check needs a full path and a run still on. Without a full path the
                // distance read-out shows "TDB"; the text comparison avoids writing it again each
                // frame.
                if (gameState == GameState::playing) CheckForStation();
            } else if (Text* t = alertText(4); t && t->text != "TDB") {
                t->text = "TDB";
                t->color = kTdbColour;
            }
        }
        CheckForSignal();
        CheckForTrackChange();
        getDistanceToSpeedLimit();
    } catch (...) {
        FeatureManager::handleCurrentException("PlayerTrainManager.CheckForTrackItems");
    }
}

TrackItem* PlayerTrainManager::getNextIteminPath(TrackItemType _type) const {
    TrainPathFinder& pf = deref(deref(trainController.get()).pathFinder.get());
    switch (_type) {
        case TrackItemType::trackchange: return pf.getNextTrackChangeItem();
        case TrackItemType::speedlimit: return pf.getNextSpeedLimitItem();
        case TrackItemType::station: return pf.getNextStationItem();
        case TrackItemType::Signal: return pf.getNextSignalItem();
        default: return nullptr;
    }
}

float PlayerTrainManager::getDistanceToItem(TrackItem* _item) const {
    TrainPathFinder& pf = deref(deref(trainController.get()).pathFinder.get());
    return pf.getDistanceToTrackChangeItem(_item);
}

// Asks the path finder for a distance only when a slot is filled or the track changes. In between,
// the distance follows from the train's own travel: measured as 240 at position 100, it is 240 -
// 60 = 180 at position 160, or 300 when reversing.
void PlayerTrainManager::getDistanceToItems() {
    TrainController& tc = deref(trainController.get());
    TrainPathFinder& pf = deref(tc.pathFinder.get());
    // Without a selected path the slots keep what they hold; CheckForSignal and
    // getDistanceToSpeedLimit then turn to the items the train controller reports.
    if (!pf.selected_path) return;
    const bool pathEmpty = pf.selected_path->empty();
    for (size_t i = 0; i < 4; ++i) {
        // Three looks cover the longest case: the first empties a slot measured on another track,
        // the second fetches and measures the next item, the third works out its distance. A slot
        // already valid leaves on the first look.
        for (int look = 0; look < 3; ++look) {
            if (!stored_track_item[i]) {
                stored_track_item[i] = getNextIteminPath(static_cast<TrackItemType>(i));
                // A newly fetched item has no measurement yet, so the flag must drop, or the old
                // distance and position would be applied to it.
                isSameTrack[i] = false;
            }
            if (isSameTrack[i]) {
                if (tc.current_track == stored_train_track[i]) {
                    // The absolute value lets the same sum serve tracks where the position rises
                    // and tracks where it falls along the way.
                    const float moved = std::fabs(stored_train_pos[i] - tc.current_position);
                    if (!pathEmpty)
                        dist_to_trackitem[i] = tc.isReverse ? stored_distance[i] + moved : stored_distance[i] - moved;
                    else if (!tc.isReverse)
                        dist_to_trackitem[i] = stored_distance[i] + moved;
                    // Below zero means that the train has passed the item. The slot is emptied and
                    // the next item is fetched on the following frame; until then 15000 keeps it
                    // outside every range.
                    if (dist_to_trackitem[i] < 0) {
                        stored_track_item[i] = nullptr;
                        dist_to_trackitem[i] = kNone;
                    }
                    break;
                }
                // The train has entered another track, where positions are counted afresh, so the
                // stored one can no longer be compared. The slot is emptied and looked up again in
                // the next look.
                stored_distance[i] = dist_to_trackitem[i];
                isSameTrack[i] = false;
                stored_track_item[i] = nullptr;
                dist_to_trackitem[i] = kNone;
                continue;
            }
            if (!stored_track_item[i]) break;
            // Distance, position and track are taken together as one reference point; the next
            // look subtracts the travel since then from it.
            stored_distance[i] = std::fabs(getDistanceToItem(stored_track_item[i].get()));
            stored_train_pos[i] = tc.current_position;
            stored_train_track[i] = tc.current_track;
            isSameTrack[i] = true;
        }
    }
}

void PlayerTrainManager::CheckForStation() {
    TrainController& tc = deref(trainController.get());
    TrackItem& target = deref(Game::target_station.get());
    // The stop window is uneven: 15 on one side of the mark and 30 on the other. Reversing swaps
    // the two bounds, so the deeper side changes with the way the train moves.
    float lower = min_value, upper = max_value;
    if (tc.isReverse) {
        actualTrainDirection = tc.direction == Direction::forward ? Direction::backward : Direction::forward;
        std::swap(lower, upper);
    } else {
        actualTrainDirection = tc.direction;
    }
    // "TDB" left its own colour on the read-out, which the green cue of the
    // stop window does not know; the distance comes back in the neutral one.
    if (Text* t = alertText(4); t && t->color == kTdbColour) t->color = gameUIyellow;
    float d = dist_to_trackitem[kStation];
    // With no station in the slot the distance is the plain difference of positions, which can be
    // negative past the mark. When reversing, the slot's value is kept.
    if (!tc.isReverse && !stored_track_item[kStation]) d = target.track_position - tc.current_position;

    if (playerPathStatus == PlayerPathStatus::station_missed) {
        // After a missed station the sign is needed, as the train may come back from beyond the
        // mark. With bounds 15 and 30, actual direction forward accepts d from -15 to 30, backward
        // from -30 to 15, ends excluded.
        d = target.track_position - tc.current_position;
        const bool inside = StationChangeActivitiesCheck &&
                            (actualTrainDirection == Direction::forward ? (-lower < d && d < upper)
                                                                        : (lower > d && d > -upper));
        DistToStationGreen(inside);
        if (inside && tc.current_speed == 0) {
            log::info(" StationChangeActivities ");
            // Stored before the stop begins, which counts its accuracy points from this value.
            stopDistance = d;
            startSequence(StationChangeActivities(false));
        }
    } else {
        // On the path only the size of the distance counts: under 30 when running forward, under
        // 15 in reverse because of the swap above.
        const bool inside = StationChangeActivitiesCheck && std::fabs(d) < upper;
        DistToStationGreen(inside);
        if (inside) {
            log::info(" StationChangeActivities ");
            // Standing inside the window is not enough: the next station item on the train's track
            // must be the target itself, so a halt near another platform does not count as the
            // stop.
            if (tc.current_speed == 0 && tc.track_item[kStation] == Game::target_station) {
                stopDistance = d;
                startSequence(StationChangeActivities(false));
            }
        }
        TrainPathFinder& pf = deref(tc.pathFinder.get());
        if (pf.selected_path) {
            // Leaving the 200 range, or the start of a stop, clears the flag. That ends the
            // flashing sequence and lets the approach message be given again for the next station.
            if (!StationChangeActivitiesCheck || std::fabs(d) >= kApproachRange) {
                distToStationBlinker = false;
            } else if (!distToStationBlinker) {
                std::string name;
                if (AllAssetManager* am = MenuPLM::allAssetManager.get())
                    if (CityClass* c = am->GetCityClassFromID(tc.target_station)) name = c->name();
                if (MessageSystem* m = messageSystem.get()) m->kind[6].phrase = "APPROACHING STATION:\t" + capitals(name);
                queueMessage(6);
                // Set before the sequence starts, since its loop runs only while the flag is set;
                // it also keeps later frames from queueing the message again.
                distToStationBlinker = true;
                startSequence(DistToStationFlash());
            }
        }
    }
    if (StationChangeActivitiesCheck) setText(4, decimal(std::fabs(d)));
}

void PlayerTrainManager::DistToStationGreen(bool setgreen) {
    Text* t = alertText(4);
    if (!t) return;
    // Switches only between the neutral yellow and green, so any other colour is left alone. That
    // is why CheckForStation first turns the "TDB" colour back to yellow.
    if (t->color == gameUIyellow && setgreen)
        t->color = gameUIgreen;
    else if (t->color == gameUIgreen && !setgreen)
        t->color = gameUIyellow;
}

Co PlayerTrainManager::DistToStationFlash() {
    MessagingSystem* ms = hud();
    // kStation + 2 is slot 4, the label beside the distance that CheckForStation writes.
    GameObject* label = ms ? labelObject(ms->alertLabel, kStation + 2) : nullptr;
    Ref<GameObject> lbl(label);
    // The flag is tested once per cycle of about 0.8 seconds, so the flashing may run on briefly
    // after it clears. The label is shown at the end of each cycle and again after the loop, so it
    // is not left hidden.
    while (distToStationBlinker) {
        setActive(lbl.get(), false);
        co_await waitSeconds(0.4f);
        setActive(lbl.get(), true);
        co_await waitSeconds(0.4f);
        co_await nextFrame();
    }
    setActive(lbl.get(), true);
    co_await nextFrame();
}

void PlayerTrainManager::CheckForSignal() {
    TrainController& tc = deref(trainController.get());
    TrainPathFinder* pf = tc.pathFinder.get();
    bool present = false;
    // Without a path or a stored signal the next signal on the train's own track is used, with its
    // distance taken directly from the positions.
    if (!stored_track_item[kSignal] || !pf || !pf->selected_path) {
        if (tc.is_item_exist[kSignal]) {
            TrackItem& sig = deref(tc.track_item[kSignal].get());
            traincon_state = static_cast<int32_t>(deref(sig.getComponent<SignalController>()).state());
            if (traincon_state != stored_state) {
                // The slot has to be filled before the refresh, as refreshSignalLights reads the
                // signal from it and returns when it is empty.
                stored_track_item[kSignal] = &sig;
                stored_state = traincon_state;
                refreshSignalLights();
            }
            dist_to_trackitem[kSignal] = std::fabs(tc.current_position - sig.track_position);
            present = true;
        }
    } else {
        TrackItem& sig = deref(stored_track_item[kSignal].get());
        traincon_state = static_cast<int32_t>(deref(sig.getComponent<SignalController>()).state());
        if (traincon_state != stored_state) {
            stored_state = traincon_state;
            refreshSignalLights();
        }
        present = true;
    }
    const float dd = dist_to_trackitem[kSignal];
    // The panel shows for distances above 3 and below near_limit, 300 by default, and not in
    // reverse. An empty slot's 15000 falls outside, so it hides the panel by itself.
    if (present && 3 < dd && dd < near_limit && !tc.isReverse) {
        if (!withinSignalRange) {
            withinSignalRange = true;
            // Lamp and position are set before the panel appears, since the signal may have been
            // stored without a change of state to trigger a refresh.
            refreshSignalLights();
            setSignalActive(true);
        }
        // Counts down to the lower end of the range, not to the signal itself: 250.7 shows 247,
        // and 3.5 shows 0.
        setText(0, std::to_string(static_cast<int64_t>(std::trunc(dd)) - 3));
    } else if (withinSignalRange) {
        withinSignalRange = false;
        setSignalActive(false);
    }
}

void PlayerTrainManager::refreshSignalLights() {
    TrackItem* sig = stored_track_item[kSignal].get();
    MessagingSystem* ms = hud();
    if (!sig || !ms || !ms->SignalLight) return;
    float y = 0;
    Color c;
    switch (deref(sig->getComponent<SignalController>()).state()) {
        case SignalState::Red: y = -2231.177f; c = gameUIred; break;
        case SignalState::Yellow: y = -1910; c = kTdbColour; break;
        case SignalState::Green: y = -1632; c = Color(0, 1, 0, 1); break;
    }
    ms->SignalLight->transform().setLocalPosition({-241.5856f, y, 3839.565f});
    if (UiImage* lamp = ms->signalLamp()) lamp->color = c;
}

void PlayerTrainManager::setSignalActive(bool active) {
    MessagingSystem* ms = hud();
    if (!ms) return;
    GameObject* group = ms->text_parent[0].get();
    const bool shown = group && group->activeSelf();
    // Returns when nothing changes, so stoppedAtSignal is reset only when the panel really appears
    // or disappears, and message 9 can be given once for each showing.
    if (active == shown) return;
    setActive(group, active);
    setActive(ms->SignalDisplay.get(), active);
    setActive(ms->SignalLight.get(), active);
    stoppedAtSignal = false;
}

void PlayerTrainManager::CheckForTrackChange() {
    TrainController& tc = deref(trainController.get());
    TrackItem* item = stored_track_item[kTurnout].get();
    // The turnout must lie on the track the train is on, and the train must not be on a connecting
    // piece; a nearer distance along the path alone does not bring up the read-out.
    const bool due = item && item->connected_track == tc.current_track && !tc.is_connecting_spline &&
                     dist_to_trackitem[kTurnout] < near_limit;
    MessagingSystem* ms = hud();
    auto show = [&](bool on) {
        if (!ms) return;
        setActive(labelObject(ms->alertText, 1), on);
        setActive(labelObject(ms->alertLabel, 1), on);
        setActive(labelObject(ms->alertUnit, 1), on);
    };
    if (due) {
        // The message is queued once, when the read-out appears: 27 if the train is over the limit
        // at that moment, otherwise 29.
        if (!isShowing[0]) {
            isShowing[0] = true;
            queueMessage(overLimit(speed, 1) ? 27 : 29);
            show(true);
        }
        setText(1, std::to_string(static_cast<int64_t>(std::trunc(dist_to_trackitem[kTurnout]))));
    } else if (isShowing[0]) {
        isShowing[0] = false;
        show(false);
        // Forces a fresh measurement on the next frame if the slot still holds the turnout.
        isSameTrack[0] = false;
    }
}

void PlayerTrainManager::getDistanceToSpeedLimit() {
    TrainController& tc = deref(trainController.get());
    TrainPathFinder* pf = tc.pathFinder.get();
    MessagingSystem* ms = hud();
    GameObject* nextGroup = ms ? ms->text_parent[5].get() : nullptr;
    TrackItem* board = stored_track_item[kBoard].get();
    if (board) {
        // A board on the path comes first. The controller's board is used only without one, and
        // then only if no path is selected or the target platform is on this track.
        speedlimit_item = board;
    } else if (tc.is_item_exist[kBoard] && (!pf || !pf->selected_path || boardAheadGoverns(tc))) {
        // Past the last board of the path the limit in force is that of the
        // next board on the track, which governs the stretch up to it; the
        // last board read only governed the stretch before itself.
        board = tc.track_item[kBoard].get();
        speedlimit_item = board;
        dist_to_trackitem[kBoard] = std::fabs(deref(board).track_position - tc.current_position);
    }
    if (!board) {
        setActive(nextGroup, false);
        return;
    }
    const auto& lim = deref(board->getComponent<SpeedLimitController>()).speedlimit;
    // Each board carries one limit per direction, entry 0 for forward. Running forward takes entry
    // 0 as the current limit and entry 1 as the next; running backward swaps them.
    const size_t ahead = tc.direction == Direction::forward ? 0 : 1;
    current_speedlimit = static_cast<float>(lim.at(ahead));
    next_speedlimit = static_cast<float>(lim.at(1 - ahead));
    // The limits are already stored at this point, so overLimit sees the negative value and
    // reports no overspeed; only the read-outs are skipped.
    if (current_speedlimit == SpeedLimitController::kBufferStop) {
        setActive(nextGroup, false);
        return;
    }
    // The chapter's divisor lowers the limit on display only; current_speedlimit stays undivided,
    // and overLimit takes its divisor as an argument.
    const float shown = current_speedlimit / static_cast<float>(Game::chapterSpeedLimitChanges);
    const bool nextDue = dist_to_trackitem[kBoard] < near_limit;
    if (is_kmph) {
        setText(2, general(shown));
        if (nextDue) setText(7, decimal(next_speedlimit));
    } else {
        // Limits are kept in km/h and converted for display alone: 100 km/h becomes 62.14 mph.
        setText(2, decimal(std::fabs(shown * kMph)));
        if (nextDue) setText(7, decimal(std::fabs(next_speedlimit * kMph)));
    }
    if (nextGroup && !nextGroup->activeSelf()) {
        // While an inset is open the group stays hidden and the saved camera view is applied
        // instead.
        if (insetOpen()) {
            InputController* ic = Game::inputController.get();
            if (ic && ic->cameracontrols)
                ic->cameracontrols->CameraScripts(preference(*this, "lastCameraAngle", 0));
        } else {
            nextGroup->setActive(true);
        }
    }
    setText(5, decimal(dist_to_trackitem[kBoard]));
}

bool PlayerTrainManager::boardAheadGoverns(const TrainController& tc) const {
    const TrackItem* target = Game::target_station.get();
    // False without a target station, and also while the train is on a connecting piece, even if
    // its track matches.
    return target && target->connected_track == tc.current_track && !tc.is_connecting_spline;
}

bool PlayerTrainManager::overLimit(float v, int32_t divisor) const {
    // A buffer stop (-10) or no board read yet (0) is no limit to exceed.
    if (current_speedlimit <= 0) return false;
    // A divisor below 1 counts as 1, which also rules out division by zero. With a limit of 80 and
    // divisor 2, 41 is over and exactly 40 is not.
    return v > current_speedlimit / static_cast<float>(divisor < 1 ? 1 : divisor);
}

int32_t PlayerTrainManager::getDistanceToSignal() const {
    const TrainController& tc = deref(trainController.get());
    // Halves round to the even neighbour, so 2.5 gives 2 and 0.5 gives 0. A result of 0 is taken
    // as no answer from the path finder, and the signal on the train's own track is measured
    // instead, if there is one.
    int32_t d = roundHalfEven(std::fabs(deref(tc.pathFinder.get()).getDistanceToSignal()));
    if (d == 0 && tc.is_item_exist[kSignal])
        d = roundHalfEven(std::fabs(deref(tc.track_item[kSignal].get()).track_position - tc.current_position));
    return d;
}

int32_t PlayerTrainManager::getDistanceToTrackChangeItem() const {
    const TrainController& tc = deref(trainController.get());
    // Works as getDistanceToSignal does, with the turnout slot as fallback; 0 is returned when
    // neither source gives a distance.
    int32_t d = roundHalfEven(std::fabs(deref(tc.pathFinder.get()).getDistanceToTrackChangeItem()));
    if (d == 0 && tc.is_item_exist[kTurnout])
        d = roundHalfEven(std::fabs(deref(tc.track_item[kTurnout].get()).track_position - tc.current_position));
    return d;
}

}  // namespace vk
