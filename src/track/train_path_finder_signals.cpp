// Reservation of a selected path, signal setting along the reserved path and
// the release of what the train passes.

#include <string>

#include "platform/core/log.h"
#include "track/connecting_track.h"
#include "track/game_controller.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/train_path_finder.h"
#include "trains/train_controller.h"

namespace vk {

namespace {
// Null passes through both helpers, so callers can chain lookups and test only the final result.
SignalController* signalOf(TrackItem* item) { return item ? item->getComponent<SignalController>() : nullptr; }
// The ConnectingTrack is looked up on the parent of the item's game object, not on the item
// itself, so an item without a parent gives null.
ConnectingTrack* switchOf(TrackItem* item) {
    GameObject* parent = item ? item->gameObject().parent() : nullptr;
    return parent ? parent->getComponent<ConnectingTrack>() : nullptr;
}
}  // namespace

// An empty queue, or an empty first slot, counts as free, so the signal goes red then as well as
// when this train heads the queue. The test reads only slot 0: a train waiting further back cannot
// change the aspect.
void TrainPathFinder::setRedIfOurs(TrackItem* signalItem, const std::string& label) {
    SignalController* sc = signalOf(signalItem);
    if (!sc) return;
    if (signalItem->getSubscribedNumber() > 0) {
        TrackItem* first = signalItem->getSubscribedItem(0);
        if (first && first != ownItem()) return;  // another train's turn: leave its aspect alone
    }
    sc->changeSignalState(SignalState::Red, label);
}

// Walks the path in travel order and queues this train at each switch, station and signal. Other
// types, speed limits among them, take no subscription. Being queued does not mean being first;
// refreshPath checks that later.
void TrainPathFinder::getPermissionForPath(const PathType& current_path) {
    Ref<TrackItem> own(ownItem());
    const size_t n = current_path.path.size();
    for (size_t i = 0; i < n; ++i) {
        TrackItem* item = current_path.item(i);
        if (!item) continue;
        switch (item->trackItemType) {
            case TrackItemType::trackchange:
                // A switch is subscribed together with the item that follows it on the path, or
                // with an empty reference when it is last. track_item_crossed passes the same kind
                // of pair when it releases the switch.
                item->subscribe(own, i + 1 < n ? current_path.path[i + 1] : Ref<TrackItem>());
                break;
            case TrackItemType::station: item->subscribe(own, Ref<TrackItem>()); break;
            case TrackItemType::Signal:
                setRedIfOurs(item, "");
                item->subscribe(own, Ref<TrackItem>());
                break;
            default: break;
        }
    }
}

// With true it acts on the first signal of the selected path. With false it acts on the signal
// held by the train controller, and only while no path is selected, so at most one of the two
// modes has an effect at a time.
void TrainPathFinder::setNextSignalToRed(bool isSelected) {
    if (isSelected) {
        if (!selected_path) return;
        for (auto& r : selected_path->path) {
            TrackItem* item = r.get();
            if (item && item->trackItemType == TrackItemType::Signal) {
                setRedIfOurs(item, name());
                // Stops at the first signal even if setRedIfOurs left it alone; signals further on
                // are not touched.
                return;
            }
        }
        return;
    }
    TrainController* tc = trainController.get();
    if (selected_path || !tc) return;
    const int k = index(TrackItemType::Signal);
    if (tc->is_item_exist[k] && tc->track_item[k]) setRedIfOurs(tc->track_item[k].get(), name());
}

// Walks the path from its front, collecting signals until something blocks the way, and sets their
// aspects only once the outcome is known. A block leads to the red-yellow-green pattern at the
// bottom, a clear run to the one inside the loop.
void TrainPathFinder::refreshPath() {
    const bool logOn = isLog();
    if (logOn) log::info("Refresh Called");
    setNextSignalToRed(false);
    if (!selected_path) return;
    // Red comes first so that a walk blocked before any signal is collected leaves the nearest
    // signal red, provided setRedIfOurs may change it. Otherwise the aspects set below replace it.
    setNextSignalToRed(true);

    TrackItem* own = ownItem();
    TrainController* tc = trainController.get();
    PathPtr path = selected_path;  // a handler below must not pull it from under the walk
    std::vector<SignalController*> collected;
    bool stopped = false;
    const size_t n = path->path.size();
    for (size_t i = 0; i < n && !stopped; ++i) {
        TrackItem* item = path->item(i);
        if (!item) continue;
        const Direction dir = deref(i < path->directions.size() ? path->directions[i].get() : nullptr).direction;

        // A vehicle standing right beyond the item.
        TrackItem* beyond = item->adjacent_track_items[dir == Direction::forward ? 1 : 0].get();
        // This runs before the switch, so a signal with another train right beyond it is not
        // collected, and the signal collected before it becomes the red one. The train's own
        // vehicles do not block.
        if (beyond && beyond->isVehicle()) {
            TrainController* other = beyond->getTrainController();
            if (other) reason = other->name();
            if (other && other != tc) {
                if (other->direction == dir) {
                    TrainPathFinder* opf = other->pathFinder.get();
                    if (!opf || !opf->selected_path) {
                        log::info(name() + "-Refresh : tried to clear path while running");
                    } else if (checkIfSubscribedBefore(own, opf->ownItem(), opf->getFirstSubscribedItem())) {
                        log::info(name() + "- Refresh : tried to clear path while running");
                    }
                }
                // The train itself is put into train_stop only with fewer than three signals
                // collected, for example 2; with 3 the walk still ends but train_state is left as
                // it was.
                if (collected.size() < 3) train_state = PathFinderStatus::train_stop;
                dependantTrain = Ref<TrainController>(other);
                stopped = true;
                break;
            }
        }

        switch (item->trackItemType) {
            case TrackItemType::Signal:
            case TrackItemType::station: {
                if (item->getSubscribedNumber() > 0) {
                    TrackItem* first = item->getSubscribedItem(0);
                    if (first && first != own) {
                        if (logOn) log::info(name() + "- Refresh: Signal/Station Wait" + item->name());
                        dependantTrain = Ref<TrainController>(first->getTrainController());
                        // The break after this leaves only the switch; the flag is what ends the
                        // walk.
                        stopped = true;
                        break;
                    }
                }
                // Stations can block the walk like signals, but only signals have an aspect to
                // set.
                if (item->trackItemType == TrackItemType::Signal)
                    if (SignalController* sc = signalOf(item)) collected.push_back(sc);
                break;
            }
            case TrackItemType::trackchange: {
                ConnectingTrack* ct = switchOf(item);
                if (ct && ct->getSubscribedNumber() > 0) {
                    TrackItem* first = ct->getSubscribedItem(0);
                    // The queue read here is the ConnectingTrack's. Another train at its head
                    // blocks the walk only if compareWithFirstElement also turns down this train
                    // and item.
                    if (first && first != own && !ct->compareWithFirstElement(Ref<TrackItem>(own), Ref<TrackItem>(item))) {
                        if (logOn) log::info(name() + "- Refresh: Track Changer Wait" + ct->name());
                        dependantTrain = Ref<TrainController>(first->getTrainController());
                        stopped = true;
                    }
                }
                break;
            }
            default: break;
        }
        // Must stay ahead of the end-of-path test, or a block at the last item would still give
        // the signals clear aspects.
        if (stopped) break;

        if (i + 1 == n) {
            if (logOn) log::info(name() + "- Refresh: Full Free/all green");
            // The last signal shows yellow because nothing is reserved past the path's end. Three
            // signals become green, green, yellow; a single one becomes yellow.
            for (size_t s = 0; s < collected.size(); ++s) {
                SignalState st = s + 1 == collected.size() ? SignalState::Yellow : SignalState::Green;
                collected[s]->changeSignalState(st, name() + ":" + collected[s]->name());
            }
            dependantTrain = nullptr;
        }
    }
    // The last collected signal guards the block. Four signals become green, green, yellow, red;
    // one becomes just red. Writing the loop test as s + 1 < last avoids subtracting from an
    // unsigned zero.
    if (stopped && !collected.empty()) {
        const size_t last = collected.size() - 1;
        collected[last]->changeSignalState(SignalState::Red, "");
        if (last >= 1) collected[last - 1]->changeSignalState(SignalState::Yellow, "");
        for (size_t s = 0; s + 1 < last; ++s) collected[s]->changeSignalState(SignalState::Green, name());
    }
}

// Search results are invalidated before anything else, even when the item is not on the path. For
// a path item the order is: raise the path event, release the subscription, remove the item,
// refresh the trains. trackItemCrossed comes last and is raised for items off the path too.
void TrainPathFinder::track_item_crossed(TrackItem* item, TrackItem* _train) {
    isPossibilitiesFound = false;
    ++invalidation_;
    abandonSearches();
    if (!selected_path) {
        log::exception("train" + name() + "No path while crossing the track item", "TrainPathFinder.track_item_crossed");
    } else if (item && selected_path->indexOf(item) >= 0) {
        PathPtr path = selected_path;
        trackItemCrossedInPath.raise(item);
        Ref<TrackItem> train(_train);
        switch (item->trackItemType) {
            case TrackItemType::Signal:
            case TrackItemType::station:
            case TrackItemType::speedlimit: {
                if (item->getSubscribedNumber() > 0 && item->getSubscribedItem(0) != _train)
                    log::exception("train" + name() + "not the first to subscribe, yet crossed first  item_name:" +
                                       item->name(),
                                   "TrainPathFinder.track_item_crossed");
                // Items should be crossed in path order, so the front entry is expected to be this
                // one. Names are compared, not pointers, and a switch at the front is exempt.
                TrackItem* first = path->empty() ? nullptr : path->item(0);
                if (first && first->trackItemType != TrackItemType::trackchange && first->name() != item->name())
                    log::exception("train" + name() + "not the first item in the list: " + first->name() +
                                       "  item_name:" + item->name(),
                                   "TrainPathFinder.track_item_crossed");
                item->removeSubscription(train, Ref<TrackItem>());
                break;
            }
            case TrackItemType::trackchange: {
                int at = path->indexOf(item);
                if (isLog()) {
                    TrackItem* there = at >= 0 ? path->item(static_cast<size_t>(at)) : nullptr;
                    log::info("try unsubscribing track change" + item->name() + " index:" + std::to_string(at) +
                              "  item at index:" + (there ? there->name() : std::string()));
                }
                // Has to run before the item is removed from the path, since getNextItem finds the
                // follower by the item's position.
                item->removeSubscription(train, Ref<TrackItem>(getNextItem(item)));
                break;
            }
            default: break;
        }
        // The index is looked up afresh because handlers of the event raised above may have
        // altered the path.
        int at = path->indexOf(item);
        if (at >= 0) path->removeAt(static_cast<size_t>(at));
        // Comes after the release and the removal so that the refresh works on the updated queue
        // and path.
        if (TrackManager* tm = GameController::trackManager.get()) tm->refreshAllTrains(nullptr);
    }
    trackItemCrossed.raise(item);
}

// Only marks the matching entries as crossed; the path keeps them and subscriptions stay. Each
// matching index needs a valid entry in directions.
void TrainPathFinder::itemCrossed(TrackItem* _item) {
    if (!selected_path) return;
    for (size_t i = 0; i < selected_path->path.size(); ++i)
        if (selected_path->path[i].get() == _item) selected_path->directions[i]->isCrossed = true;
}

TrackItem* TrainPathFinder::getNextItem(const TrackItem* from) const {
    if (!selected_path) return nullptr;
    int at = selected_path->indexOf(from);
    // The negative test must come first: -1 cast to size_t plus one wraps to 0 and would yield the
    // first item. With three items, index 2 gives null.
    if (at < 0 || static_cast<size_t>(at) + 1 >= selected_path->path.size()) return nullptr;
    return selected_path->item(static_cast<size_t>(at) + 1);
}

// Picks by type alone, using the same three types that getPermissionForPath subscribes to; the
// item's queue is not consulted.
TrackItem* TrainPathFinder::getFirstSubscribedItem() const {
    if (!selected_path) return nullptr;
    for (auto& r : selected_path->path) {
        TrackItem* item = r.get();
        if (!item) continue;
        auto t = item->trackItemType;
        if (t == TrackItemType::trackchange || t == TrackItemType::Signal || t == TrackItemType::station) return item;
    }
    return nullptr;
}

// Scans from the head, and whichever train turns up first decides. For a queue of B, A with train1
// = A the result is false. False also covers a null item and a queue holding neither train, so it
// does not prove that train2 is ahead.
bool TrainPathFinder::checkIfSubscribedBefore(const TrackItem* train1, const TrackItem* train2, const TrackItem* item) {
    if (!item) return false;
    const int n = item->getSubscribedNumber();
    for (int i = 0; i < n; ++i) {
        const TrackItem* h = item->getSubscribedItem(i);
        if (h == train1) return true;
        if (h == train2) return false;
    }
    return false;
}

// Forgets the path without touching the queues, so subscriptions made for it stay in place. Both
// counters advance here, whereas a crossing advances only invalidation_.
void TrainPathFinder::dropPath() {
    state = PathFinderState::no_path;
    selected_path = nullptr;
    isPossibilitiesFound = false;
    ++invalidation_;
    ++reservation_;
}

}  // namespace vk
