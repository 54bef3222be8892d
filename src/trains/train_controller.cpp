#include "trains/train_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/spline/spline.h"
#include "platform/core/world.h"
#include "services/feature_manager.h"
#include "track/connecting_track.h"
#include "track/game_controller.h"
#include "track/spline_walker_distance.h"
#include "track/track_manager.h"
#include "track/track_type.h"
#include "track/train_path_finder.h"
#include "trains/compartment_controller.h"
#include "trains/point_rules.h"

namespace vk {

using point_rules::ahead;
using point_rules::hundredths;
using point_rules::passed;

void TrainController::describe(Fields<TrainController>& f) {
    f.field("trainType", &TrainController::trainType)
        .field("platformType", &TrainController::platformType)
        .field("direction", &TrainController::direction)
        .field("target_station", &TrainController::target_station)
        .field("isLog", &TrainController::isLog);
}

void TrainController::start() {
    is_item_exist.fill(false);
    mysplinewalkerdistance = getComponent<SplineWalkerDistance>();
    if (auto* w = mysplinewalkerdistance.get()) current_track = w->Spline;
    if (!pathFinder) pathFinder = getComponent<TrainPathFinder>();
    if (!pathFinder) pathFinder = &gameObject().addComponent<TrainPathFinder>();
    initCompartments();
    if (TrackManager* tm = GameController::trackManager.get())
        addTo(*tm);
    else
        // Trains are built on a bound network; a train made before the binding
        // (a test, a tool) joins the registry as soon as there is one.
        startSequence(registerWhenBound());
}

Co TrainController::registerWhenBound() {
    co_await waitUntil([] { return GameController::trackManager.get() != nullptr; });
    addTo(*GameController::trackManager);
}

void TrainController::addTo(TrackManager& manager) {
    // A train equipped by hand (tools, tests) may be listed already.
    for (auto& r : manager.train_list)
        if (r.get() == this) return;
    manager.AddTrain(*this);
}

TrackItem* TrainController::ownItem() const { return getComponent<TrackItem>(); }

CompartmentController* TrainController::firstCompartment() const {
    TrackItem* first = connected_items[1].get();
    return first ? first->getComponent<CompartmentController>() : nullptr;
}

void TrainController::MyUpdate(bool active) {
    if (!enabled()) return;
    try {
        SplineWalkerDistance& walker = *mysplinewalkerdistance;
        if (!current_track) {
            current_track = walker.Spline;
            return;
        }
        current_position = walker.mDistance;
        Drive();
        reactToTrackItems();
        detectNextTrackItems();
        prev_value = walker.mDistance;
        walker.doUpdate();
        diff = walker.mDistance - prev_value;
        if (TrackItem* first = connected_items[1].get()) moveConnectedItems(first, active, diff);
    } catch (...) {
        FeatureManager::handleCurrentException("TrainController.MyUpdate");
    }
}

void TrainController::Drive() {
    SplineWalkerDistance& walker = *mysplinewalkerdistance;
    walker.Speed = current_speed;
    if (!is_connecting_spline) return;
    const float length = current_track->length();
    if (connecting_spline_direction == Direction::forward) {
        walker.Speed = std::fabs(current_speed);
        if (hundredths(current_position) >= hundredths(length) - kLeaveMargin) {
            track_change_offset = current_position - length;
            changedTrack(1);
            // Back on a main track the step of this frame goes the train's way
            // along it, not the connecting spline's sense (which differs after
            // a swapped switch or where the connecting spline runs against
            // the main track).
            walker.Speed = current_speed;
        }
    } else {
        walker.Speed = -std::fabs(current_speed);
        if (hundredths(current_position) <= kLeaveMargin) {
            track_change_offset = -current_position;
            changedTrack(0);
            walker.Speed = current_speed;
        }
    }
}

void TrainController::reactToTrackItems() {
    TrackManager& manager = *GameController::trackManager;
    unvisited_.fill(false);
    for (int k = 0; k < 4; ++k) {
        if (!is_item_exist[k]) continue;
        TrackItem* t = track_item[k].get();
        if (!t) continue;
        const float q = t->track_position;
        track_change_offset = direction == Direction::forward ? current_position - q : q - current_position;
        if (!passed(current_position, q, direction, current_track.get())) continue;

        // Crossed: re-sort the front point so it now lies after the item.
        TrackItem& own = deref(ownItem());
        own.track_position = current_position;
        manager.removeTrackItem(own);
        manager.AddTrackItem(own);

        TrainPathFinder& finder = *pathFinder;
        switch (t->trackItemType) {
            case TrackItemType::trackchange: {
                const Spline* mainTrack = current_track.get();
                const float from = current_position;
                const Direction sense = direction;
                changeTrack(*t);
                if (isReverse || !connected_items[1]) {
                    finder.track_item_crossed(t, &own);
                } else {
                    // The last car point releases it once the train has cleared it.
                    finder.itemCrossed(t);
                    finder.trackItemCrossed.raise(t);
                }
                // On the connecting spline the scan empties every slot: items of
                // the other kinds that this step also passed, short of the switch
                // end, are met now, or a signal just before a switch would stay
                // held for ever. (The front point is in no list now: no re-sort.)
                for (int j = k + 1; j < 4 && is_connecting_spline; ++j) {
                    TrackItem* u = is_item_exist[j] ? track_item[j].get() : nullptr;
                    if (!u || u->connected_track.get() != mainTrack) continue;
                    if (!ahead(from, u->track_position, sense) || ahead(u->track_position, q, sense)) continue;
                    if (u->trackItemType == TrackItemType::Signal) trainSignalCrossed.raise(u);
                    finder.track_item_crossed(u, &own);
                }
                break;
            }
            case TrackItemType::speedlimit:
            case TrackItemType::station:
                finder.track_item_crossed(t, &own);
                break;
            case TrackItemType::Signal:
                trainSignalCrossed.raise(t);
                finder.track_item_crossed(t, &own);
                break;
            default:
                break;
        }
        fastInterpolation(!checkIfConnectingSpline());
        // A long step (a slow frame) can pass several items of one kind; the
        // slot holds one, and the scan looks only ahead, so the others would
        // never be met. The next one passed takes the slot for the next frame.
        if (!is_connecting_spline && is_item_exist[k] && track_item[k].get() == t) {
            if (TrackItem* more = passedAfter(*t)) {
                track_item[k] = more;
                unvisited_[k] = true;
            }
        }
        // Items of the other kinds passed in the same frame are met next frame.
        if (t->trackItemType == TrackItemType::trackchange) {
            for (int j = k + 1; j < 4; ++j) unvisited_[j] = is_item_exist[j];
            break;
        }
    }
}

TrackItem* TrainController::passedAfter(const TrackItem& t) const {
    TrackManager& manager = *GameController::trackManager;
    const Spline* track = current_track.get();
    for (const Ref<TrackType>& tr : manager.tracks) {
        TrackType* type = tr.get();
        if (!type || !track || type->track.get() != track) continue;
        const auto& items = type->track_items;
        auto at = std::find_if(items.begin(), items.end(), [&](const Ref<TrackItem>& r) { return r.get() == &t; });
        if (at == items.end()) return nullptr;
        const size_t i = static_cast<size_t>(at - items.begin());
        // The list is sorted by distance: walk it the train's way, up to the
        // front point's position.
        for (size_t step = 1;; ++step) {
            if (direction == Direction::forward ? i + step >= items.size() : step > i) return nullptr;
            TrackItem* n = items[direction == Direction::forward ? i + step : i - step].get();
            if (!n) continue;
            if (!ahead(current_position, n->track_position, direction)) return nullptr;
            if (n->trackItemType == t.trackItemType && n->isInitialized && n->connected_track.get() == track) return n;
        }
    }
    return nullptr;
}

void TrainController::detectNextTrackItems() {
    iterations.fill(0);
    TrackManager& manager = *GameController::trackManager;
    const Spline* track = current_track.get();
    for (const Ref<TrackType>& tr : manager.tracks) {
        TrackType* type = tr.get();
        if (!type || !track || type->track.get() != track) continue;
        for (const Ref<TrackItem>& r : type->track_items) {
            TrackItem* item = r.get();
            if (!item) continue;
            const int k = static_cast<int>(item->trackItemType);
            if (k < 0 || k > 3 || !item->isInitialized || item->connected_track.get() != track) continue;
            is_front = ahead(item->track_position, current_position, direction);
            if (!is_front) continue;
            ++iterations[k];
            TrackItem* held = is_item_exist[k] ? track_item[k].get() : nullptr;
            if (!held) {
                track_item[k] = item;
                is_item_exist[k] = true;
            } else if (direction == Direction::forward ? item->track_position < held->track_position
                                                       : item->track_position > held->track_position) {
                track_item[k] = item;
            }
        }
    }
    for (int k = 0; k < 4; ++k) {
        TrackItem* held = track_item[k].get();
        bool behind = held && (direction == Direction::forward ? held->track_position < current_position
                                                               : held->track_position > current_position);
        // An item passed in the frame that a switch end ended the visit must
        // still be met (released) next frame; dropping it here as "behind"
        // would leave a board or signal held for ever. Only while the front
        // point is still on that item's track (it passed the switch straight on).
        const bool pending = unvisited_[k] && is_item_exist[k] && held && held->connected_track.get() == track;
        if (pending) continue;
        if (iterations[k] == 0 || !held || behind) {
            track_item[k].reset();
            is_item_exist[k] = false;
        }
    }
}

void TrainController::changeTrack(TrackItem& ti) {
    const int e = ti.name() == "CP000" ? 0 : 1;
    ConnectingTrack& sw = deref(ti.parentSwitch());
    connectingTrack = &sw;
    if (!sw.canEnter(e, direction)) return;

    SplineWalkerDistance& walker = *mysplinewalkerdistance;
    Spline& spline = *sw.spline;
    is_connecting_spline = true;
    current_track = &spline;
    walker.Spline = &spline;
    // On a connecting spline the point belongs to no track's list; its item
    // keeps the main-track values until it leaves.
    GameController::trackManager->removeTrackItem(deref(ownItem()));
    const float overshoot = track_change_offset < kMinEntry ? kMinEntry : track_change_offset;
    if (e == 0) {
        connecting_spline_direction = Direction::forward;
        walker.mDistance = overshoot;
    } else {
        connecting_spline_direction = Direction::backward;
        walker.mDistance = spline.length() - overshoot;
    }
    current_position = walker.mDistance;
}

void TrainController::changedTrack(int d) {
    d = d == 1 ? 1 : 0;
    ConnectingTrack& sw = *connectingTrack;
    TrackItem& exit = *sw.connectedTrackItems[static_cast<size_t>(d)];
    SplineWalkerDistance& walker = *mysplinewalkerdistance;
    current_track = exit.connected_track;
    walker.Spline = exit.connected_track;
    // The front point places itself with its direction from before a swap.
    walker.mDistance = direction == Direction::forward ? exit.track_position + track_change_offset
                                                       : exit.track_position - track_change_offset;
    current_position = walker.mDistance;
    if (sw.isSwappedDirection) {
        direction = opposite(direction);
        current_speed = -current_speed;
    }
    TrackItem& own = deref(ownItem());
    own.connected_track = current_track;
    own.track_position = current_position;
    GameController::trackManager->AddTrackItem(own);
    is_connecting_spline = false;

    TrainPathFinder& finder = *pathFinder;
    if (!connected_items[1]) {
        finder.track_item_crossed(&exit, &own);
    } else {
        finder.itemCrossed(&exit);
        finder.trackItemCrossed.raise(&exit);
    }
    const bool forced = static_cast<size_t>(d) < sw.force_change.size() && sw.force_change[static_cast<size_t>(d)];
    if (!sw.switchTracks && !forced) trainDerail.raise(nullptr);
    connectingTrack.reset();
}

void TrainController::moveConnectedItems(TrackItem* first, bool active, float diff_) {
    for (TrackItem* point = first; point && point->trackItemType == TrackItemType::Compartment;) {
        CompartmentController& car = deref(point->getComponent<CompartmentController>());
        car.Drive(current_speed);
        car.MyUpdate(active, diff_);
        point = car.connected_items[1].get();
    }
}

bool TrainController::checkIfConnectingSpline() const {
    if (is_connecting_spline) return true;
    CompartmentController* first = firstCompartment();
    return first && first->checkIfConnectingSpline();
}

void TrainController::FlushNextTrackItems() {
    unvisited_.fill(false);
    for (int k = 0; k < 4; ++k) {
        track_item[k].reset();
        is_item_exist[k] = false;
    }
    if (CompartmentController* first = firstCompartment()) first->flushValues();
}

void TrainController::reverseTrain() {
    direction = opposite(direction);
    if (CompartmentController* first = firstCompartment()) first->swapDirection();
    FlushNextTrackItems();
    isReverse = !isReverse;
}

void TrainController::changeDirection(bool isDynamic) {
    direction = opposite(direction);
    if (isDynamic) current_speed = -current_speed;
}

void TrainController::initCompartments() {
    if (CompartmentController* first = firstCompartment()) first->init(this);
}

void TrainController::fastInterpolation(bool on) {
    if (auto* w = mysplinewalkerdistance.get()) w->FastInterpolation = on;
    if (CompartmentController* first = firstCompartment()) first->fastInterpolation(on);
}

VK_REGISTER_COMPONENT(TrainController)

}  // namespace vk
