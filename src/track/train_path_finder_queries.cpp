// The drivers' look-ahead along the reserved path: next items and distances.

#include <cmath>
#include <exception>
#include <functional>
#include <string>

#include "platform/core/log.h"
#include "platform/spline/spline.h"
#include "services/feature_manager.h"
#include "track/connecting_track.h"
#include "track/track_item.h"
#include "track/train_path_finder.h"
#include "trains/train_controller.h"

namespace vk {

namespace {

// Call it from inside a catch block only: the bare throw rethrows the exception being handled, and
// with none active it would terminate the program.
std::string currentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown exception";
}

// Paths are stored in travel order, so the first match is the next one ahead. Null entries are
// passed over.
TrackItem* firstOfKind(const PathPtr& p, TrackItemType kind) {
    if (!p) return nullptr;
    for (auto& r : p->path)
        if (TrackItem* it = r.get(); it && it->trackItemType == kind) return it;
    return nullptr;
}

float connectingLength(const TrackItem& item) {
    GameObject* parent = item.gameObject().parent();
    ConnectingTrack& ct = deref(parent ? parent->getComponent<ConnectingTrack>() : nullptr);
    return deref(ct.spline.get()).length();
}

// The path length walk. Rule A counts from the path's first item; rule B from
// its first item not yet cleared by the whole train. `isTarget` ends the walk.
// `guardSwitch` catches a failure reading a switch's connecting spline and
// walks on from the item's own spline.
float walkPath(const PathType& path, const TrainController& tc, bool ruleB,
               const std::function<bool(const TrackItem*)>& isTarget, bool guardSwitch) {
    // Index into both path and directions, which run in parallel: entry i of one belongs to entry
    // i of the other.
    size_t first = 0;
    if (ruleB) {
        while (first < path.path.size() && path.directions[first]->isCrossed) ++first;
    }
    // The walk also returns 0 when the target is not on the path, so callers cannot tell "no
    // target" from "already there".
    if (first >= path.path.size()) return 0;
    float sum = 0;
    const Spline* cur = nullptr;
    float mark = 0;
    size_t from = first;
    if (!tc.is_connecting_spline) {
        cur = tc.current_track.get();
        mark = tc.current_position;
    } else {
        Spline* here = tc.current_track.get();
        float len = here ? here->length() : 0.0f;
        const bool fwd = tc.direction == Direction::forward;
        if (!ruleB) sum = fwd ? tc.current_position : std::fabs(len - tc.current_position);
        else sum = fwd ? std::fabs(len - tc.current_position) : tc.current_position;
        // Past the connecting spline, measuring resumes at the first item's place on its own
        // spline. Rule B visits that item again in the loop: it adds a distance of 0 but can then
        // be the target itself.
        const TrackItem& start = deref(path.item(first));
        cur = start.connected_track.get();
        mark = start.track_position;
        from = ruleB ? first : first + 1;
    }
    for (size_t i = from; i < path.path.size(); ++i) {
        const TrackItem& item = deref(path.item(i));
        const Spline* sp = item.connected_track.get();
        // On one spline the gaps add up whichever way the train runs: from 120, items at 150 and
        // 200 add 30 and 50, so 80 in all.
        if (sp == cur) {
            sum += std::fabs(mark - item.track_position);
        } else {
            // A change of spline means the path crossed a switch, and the item is the end where it
            // comes out. Just the connecting spline's length is added here; the next gap is
            // measured from this item's own position.
            if (guardSwitch) {
                try {
                    sum += connectingLength(item);
                } catch (...) {
                    log::info(currentExceptionText());
                }
            } else {
                sum += connectingLength(item);
            }
            cur = sp;
        }
        mark = item.track_position;
        if (isTarget(&item)) return sum;
    }
    return 0;
}

}  // namespace

TrackItem* TrainPathFinder::getNextSignalItem() const {
    try {
        return firstOfKind(selected_path, TrackItemType::Signal);
    } catch (...) {
        return nullptr;
    }
}

TrackItem* TrainPathFinder::getNextSpeedLimitItem() const {
    try {
        return firstOfKind(selected_path, TrackItemType::speedlimit);
    } catch (...) {
        return nullptr;
    }
}

// The search ends its candidates at a platform, so the last item is the station the path leads to.
// On a half path that is a platform on the way, not the train's target.
TrackItem* TrainPathFinder::getNextStationItem() const {
    try {
        return selected_path ? selected_path->last() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// Compares bare positions, so the item must lie on the train's current spline. Both callers first
// match the item's spline against that of the train's next switch item. An item exactly at the
// train's position does not count as ahead.
bool TrainPathFinder::checkIfForward(const TrackItem* _item) const {
    const TrainController& tc = deref(trainController.get());
    const TrackItem& it = deref(_item);
    return tc.direction == Direction::forward ? tc.current_position < it.track_position
                                              : tc.current_position > it.track_position;
}

TrackItem* TrainPathFinder::getNextTrackChangeItem() const {
    try {
        if (!selected_path) return nullptr;
        const TrainController& tc = deref(trainController.get());
        Ref<TrackItem> own(ownItem());
        const int k = index(TrackItemType::trackchange);
        for (auto& r : selected_path->path) {
            TrackItem* item = r.get();
            if (!item || item->trackItemType != TrackItemType::trackchange) continue;
            GameObject* parent = item->gameObject().parent();
            ConnectingTrack& ct = deref(parent ? parent->getComponent<ConnectingTrack>() : nullptr);
            // The is_item_exist test has to come before the deref of track_item[k] below, which
            // needs a recorded switch item.
            if (!ct.getSwitchState(own) || !tc.is_item_exist[k]) continue;
            const TrackItem& next = deref(tc.track_item[k].get());
            if (next.connected_track != item->connected_track) continue;
            if (checkIfForward(item)) return item;
        }
    } catch (...) {
        // The drivers ask every frame; a failure goes to the game's exception
        // hook like the other catch-alls of the frame steps.
        FeatureManager::handleCurrentException("TrainPathFinder.getNextTrackChangeItem");
    }
    return nullptr;
}

// Applies the same tests as getNextTrackChangeItem but measures to the train's own recorded switch
// item: with that item at 250 and the train at 180 the result is 70. The result is 0 without a
// path, without a match or after a failure.
float TrainPathFinder::getDistanceToTrackChangeItem() const {
    try {
        if (!selected_path) return 0;
        const TrainController& tc = deref(trainController.get());
        Ref<TrackItem> own(ownItem());
        const TrackItem* next = tc.track_item[index(TrackItemType::trackchange)].get();
        for (auto& r : selected_path->path) {
            TrackItem* item = r.get();
            if (!item || item->trackItemType != TrackItemType::trackchange) continue;
            GameObject* parent = item->gameObject().parent();
            ConnectingTrack& ct = deref(parent ? parent->getComponent<ConnectingTrack>() : nullptr);
            if (!ct.getSwitchState(own)) continue;
            if (!next || next->connected_track != item->connected_track) continue;
            if (checkIfForward(item)) return std::fabs(next->track_position - tc.current_position);
        }
    } catch (...) {
        log::info(currentExceptionText());
    }
    return 0;
}

// The one distance query that guards the switches: an unreadable connecting spline adds nothing to
// the sum and the walk goes on to the station. Other failures reach the caller, as there is no
// catch here.
float TrainPathFinder::getDistanceToStation() const {
    if (!selected_path || selected_path->empty()) return 0;
    const TrackItem* target = selected_path->last();
    return walkPath(*selected_path, deref(trainController.get()), false,
                    [target](const TrackItem* it) { return it == target; }, true);
}

float TrainPathFinder::getDistanceToSignal() const {
    try {
        if (!selected_path) return 0;
        return walkPath(*selected_path, deref(trainController.get()), false,
                        [](const TrackItem* it) { return it->trackItemType == TrackItemType::Signal; }, false);
    } catch (...) {
        log::info(currentExceptionText());
        return 0;
    }
}

// Unlike getDistanceToSignal this has no catch, so a failure during the walk reaches the caller.
float TrainPathFinder::getDistanceToSpeedLimitItem() const {
    if (!selected_path) return 0;
    return walkPath(*selected_path, deref(trainController.get()), false,
                    [](const TrackItem* it) { return it->trackItemType == TrackItemType::speedlimit; }, false);
}

// Uses rule B, which starts at the first item the whole train has not yet cleared, so an item
// under the train can still be measured.
float TrainPathFinder::getDistanceToTrackChangeItem(const TrackItem* _item) const {
    try {
        if (!selected_path || !_item) return 0;
        return walkPath(*selected_path, deref(trainController.get()), true,
                        [_item](const TrackItem* it) { return it == _item; }, false);
    } catch (...) {
        log::info(currentExceptionText());
        return 0;
    }
}

}  // namespace vk
