#include "trains/compartment_controller.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/spline/spline.h"
#include "track/connecting_track.h"
#include "track/game_controller.h"
#include "track/spline_walker_distance.h"
#include "track/track_manager.h"
#include "track/track_type.h"
#include "track/train_path_finder.h"
#include "trains/train_controller.h"
#include "trains/point_rules.h"

namespace vk {

using point_rules::ahead;
using point_rules::hundredths;
using point_rules::passed;

void CompartmentController::describe(Fields<CompartmentController>& f) {
    f.field("direction", &CompartmentController::direction)
        .field("coachmodeltype", &CompartmentController::coachmodeltype);
}

void CompartmentController::start() { bind(); }

void CompartmentController::bind() {
    mysplinewalkerdistance = getComponent<SplineWalkerDistance>();
    if (auto* w = mysplinewalkerdistance.get()) current_track = w->Spline;
}

TrackItem* CompartmentController::ownItem() const { return getComponent<TrackItem>(); }

CompartmentController* CompartmentController::next() const {
    TrackItem* n = connected_items[1].get();
    return n ? n->getComponent<CompartmentController>() : nullptr;
}

void CompartmentController::init(TrainController* train) {
    // Iterative: a long train must not recurse once per car.
    for (CompartmentController* c = this; c; c = c->next()) c->trainController = train;
}

void CompartmentController::Drive(float speed) {
    if (!enabled()) return;
    // The train mover starts before the points may have bound their walker.
    if (!mysplinewalkerdistance) bind();
    SplineWalkerDistance& walker = *mysplinewalkerdistance;
    const float s = std::fabs(speed);
    if (!is_connecting_spline) {
        current_speed = direction == Direction::forward ? s : -s;
    } else {
        const float length = current_track->length();
        const bool towardEnd1 = connecting_spline_direction == Direction::forward;
        current_speed = towardEnd1 ? s : -s;
        const bool leaving = towardEnd1 ? hundredths(current_position) >= hundredths(length) - TrainController::kLeaveMargin
                                        : hundredths(current_position) <= TrainController::kLeaveMargin;
        if (leaving) {
            track_change_offset = towardEnd1 ? current_position - length : -current_position;
            try {
                changedTrack(towardEnd1 ? 1 : 0);
            } catch (...) {
                log::currentException("CompartmentController.Drive");
                return;
            }
            // Back on a main track the point moves in its own sense along it
            // in this very frame, whatever the connecting spline's sense was.
            current_speed = direction == Direction::forward ? s : -s;
        }
    }
    walker.Speed = current_speed;
}

void CompartmentController::MyUpdate(bool isActive, float diff) {
    if (!enabled()) return;
    try {
        SplineWalkerDistance& walker = *mysplinewalkerdistance;
        current_position = walker.Distance();
        TrackItem* remembered = isTrackItemExists ? nextTrackItem.get() : nullptr;
        if (remembered && remembered->connected_track == current_track) reactToTrackChanger();
        detectNextTrackItems();
        if (isActive) {
            walker.doUpdate();
        } else {
            const Direction sense = is_connecting_spline ? connecting_spline_direction : direction;
            current_position += sense == Direction::forward ? std::fabs(diff) : -std::fabs(diff);
            walker.setDistance(current_position);
        }
    } catch (...) {
        log::currentException("CompartmentController.MyUpdate");
    }
}

void CompartmentController::reactToTrackChanger() {
    TrackManager& manager = *GameController::trackManager;
    for (TrackItem* crossed = nextTrackItem.get(); crossed;) {
        TrackItem& t = *crossed;
        if (!passed(current_position, t.track_position, direction, current_track.get())) return;
        TrackItem& own = deref(ownItem());
        own.track_position = current_position;
        manager.removeTrackItem(own);
        manager.AddTrackItem(own);
        if (t.trackItemType == TrackItemType::trackchange) {
            changeTrack(t);
            TrainController& train = *trainController;
            if (!train.isReverse && isLast()) train.pathFinder->track_item_crossed(&t, train.ownItem());
        }
        isTrackItemExists = false;
        // A long step (a slow frame) can carry the point past more than one
        // item. The scan looks only ahead of the point, so an item passed
        // together with the one just met would never be met: a switch end
        // lost that way leaves the car on the main track while the train
        // turned off, or the switch never released. Meet them in order now.
        if (is_connecting_spline) return;
        crossed = itemAfter(t);
        if (crossed) {
            nextTrackItem = crossed;
            isTrackItemExists = true;
        }
    }
}

TrackItem* CompartmentController::itemAfter(const TrackItem& t) const {
    TrackManager& manager = *GameController::trackManager;
    for (const Ref<TrackType>& tr : manager.tracks) {
        TrackType* type = tr.get();
        if (!type || type->track.get() != current_track.get()) continue;
        const auto& items = type->track_items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].get() != &t) continue;
            // The list is sorted by distance: walk it the point's way.
            if (direction == Direction::forward) {
                for (size_t j = i + 1; j < items.size(); ++j)
                    if (TrackItem* n = items[j].get(); n && !n->isVehicle()) return n;
            } else {
                for (size_t j = i; j-- > 0;)
                    if (TrackItem* n = items[j].get(); n && !n->isVehicle()) return n;
            }
            return nullptr;
        }
    }
    return nullptr;
}

namespace {

// A fixed item of the list at i that a scan may choose; car points are skipped
// (they move between re-sortings, so their place says nothing of their
// distance), and so is an item at no real distance, which is never ahead.
TrackItem* fixedAt(const std::vector<Ref<TrackItem>>& items, size_t i) {
    TrackItem* p = items[i].get();
    return p && !p->isVehicle() && !std::isnan(p->track_position) ? p : nullptr;
}

}  // namespace

size_t CompartmentController::nearestFixedAhead(const std::vector<Ref<TrackItem>>& items, size_t from, float at,
                                                Direction d) {
    // The fixed items keep their distance order in the list, so the nearest
    // one ahead sits just beside the place where the point's distance falls;
    // the walk starts from `from` (last frame's choice) and first backs up
    // past any fixed item that is still ahead on the near side. Among equal
    // distances it takes the first in list order, as a walk of the whole list
    // keeping only strictly nearer items would.
    const size_t n = items.size();
    if (n == 0) return n;
    size_t i = from < n ? from : n - 1;
    if (d == Direction::forward) {
        while (i > 0) {
            TrackItem* p = fixedAt(items, i - 1);
            if (p && !ahead(p->track_position, at, d)) break;
            --i;
        }
        for (; i < n; ++i)
            if (TrackItem* p = fixedAt(items, i); p && ahead(p->track_position, at, d)) return i;
        return n;
    }
    for (; i < n; ++i)
        if (TrackItem* p = fixedAt(items, i); p && !ahead(p->track_position, at, d)) break;
    size_t best = n;
    while (i-- > 0) {
        TrackItem* p = fixedAt(items, i);
        if (!p) continue;
        if (best == n) {
            if (ahead(p->track_position, at, d)) best = i;
        } else if (p->track_position == items[best]->track_position) {
            best = i;
        } else {
            break;
        }
    }
    return best;
}

void CompartmentController::detectNextTrackItems() {
    TrackManager& manager = *GameController::trackManager;
    const Spline* track = current_track.get();
    if (!track) return;
    for (const Ref<TrackType>& tr : manager.tracks) {
        TrackType* type = tr.get();
        if (!type || type->track.get() != track) continue;
        const auto& items = type->track_items;
        const size_t at = nearestFixedAhead(items, scan_hint_, current_position, direction);
        if (at == items.size()) continue;
        scan_hint_ = at;
        TrackItem* item = items[at].get();
        TrackItem* held = isTrackItemExists ? nextTrackItem.get() : nullptr;
        if (!held) {
            nextTrackItem = item;
            isTrackItemExists = true;
        } else if (direction == Direction::forward ? item->track_position < held->track_position
                                                   : item->track_position > held->track_position) {
            nextTrackItem = item;
        }
    }
}

void CompartmentController::changeTrack(TrackItem& ti) {
    const int e = ti.name() == "CP000" ? 0 : 1;
    ConnectingTrack& sw = deref(ti.parentSwitch());
    connectingTrack = &sw;
    if (sw.canEnter(e, direction)) {
        SplineWalkerDistance& walker = *mysplinewalkerdistance;
        Spline& spline = *sw.spline;
        is_connecting_spline = true;
        current_track = &spline;
        walker.Spline = &spline;
        GameController::trackManager->removeTrackItem(deref(ownItem()));
        float overshoot = std::fabs(current_position - ti.track_position);
        if (overshoot < TrainController::kMinEntry) overshoot = TrainController::kMinEntry;
        if (e == 0) {
            connecting_spline_direction = Direction::forward;
            walker.setDistance(overshoot);
        } else {
            connecting_spline_direction = Direction::backward;
            walker.setDistance(spline.length() - overshoot);
        }
        current_position = walker.Distance();
    }
    isTrackItemExists = false;
}

void CompartmentController::changedTrack(int d) {
    d = d == 1 ? 1 : 0;
    ConnectingTrack& sw = *connectingTrack;
    TrackItem& exit = *sw.connectedTrackItems[static_cast<size_t>(d)];
    SplineWalkerDistance& walker = *mysplinewalkerdistance;
    current_track = exit.connected_track;
    walker.Spline = exit.connected_track;
    if (sw.isSwappedDirection) {
        direction = opposite(direction);
        current_speed = -current_speed;
    }
    // A car point places itself with its direction after a swap.
    walker.setDistance(direction == Direction::forward ? exit.track_position + track_change_offset
                                                       : exit.track_position - track_change_offset);
    current_position = walker.Distance();
    TrackItem& own = deref(ownItem());
    own.connected_track = current_track;
    own.track_position = current_position;
    GameController::trackManager->AddTrackItem(own);
    is_connecting_spline = false;
    if (isLast()) {
        TrainController& train = *trainController;
        train.pathFinder->track_item_crossed(&exit, train.ownItem());
    }
    nextTrackItem.reset();
    isTrackItemExists = false;
    connectingTrack.reset();
}

void CompartmentController::swapDirection() {
    for (CompartmentController* c = this; c; c = c->next()) {
        c->direction = opposite(c->direction);
        c->nextTrackItem.reset();
        c->isTrackItemExists = false;
    }
}

void CompartmentController::flushValues() {
    for (CompartmentController* c = this; c; c = c->next()) {
        c->nextTrackItem.reset();
        c->isTrackItemExists = false;
    }
}

bool CompartmentController::checkIfConnectingSpline() const {
    for (const CompartmentController* c = this; c; c = c->next())
        if (c->is_connecting_spline) return true;
    return false;
}

void CompartmentController::fastInterpolation(bool on) {
    for (CompartmentController* c = this; c; c = c->next())
        if (auto* w = c->mysplinewalkerdistance.get()) w->FastInterpolation = on;
}

void CompartmentController::changeDirection(bool isDynamic) {
    direction = opposite(direction);
    if (isDynamic) current_speed = -current_speed;
}

VK_REGISTER_COMPONENT(CompartmentController)

}  // namespace vk
