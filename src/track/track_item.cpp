/*
 * Registers a point on a track and keeps the list of trains that hold it. At start a sequence
 * waits for the track manager, reads spline and distance from a component on the same object, and
 * only then enters the item in the track's list; destruction takes it out again. Reservation calls
 * on a trackchange item go to the switch on its parent object, while other kinds use their own
 * list.
 */
#include "track/track_item.h"

#include "platform/core/log.h"
#include "platform/spline/spline.h"
#include "platform/core/world.h"
#include "track/connecting_track.h"
#include "track/game_controller.h"
#include "track/signal_controller.h"
#include "track/spline_walker_distance.h"
#include "track/track_manager.h"
#include "trains/compartment_controller.h"
#include "trains/train_controller.h"

namespace vk {

void TrackItem::describe(Fields<TrackItem>& f) { f.field("trackItemType", &TrackItem::trackItemType); }

ConnectingTrack* TrackItem::parentSwitch() const {
    GameObject* p = gameObject().parent();
    return p ? p->getComponent<ConnectingTrack>() : nullptr;
}

void TrackItem::subscribe(const Ref<TrackItem>& train, const Ref<TrackItem>& next) {
    if (trackItemType == TrackItemType::trackchange) {
        if (ConnectingTrack* sw = parentSwitch())
            sw->Subscribe(Ref<TrackItem>(this), next, train);
        else
            log::error("Switch end \"" + name() + "\" has no switch (ConnectingTrack) on its parent; not reserved");
        return;
    }
    if (!train) return;
    // A train that reserves twice keeps its first place and needs one release, since removal
    // erases a single entry.
    for (auto& t : subscribed)
        if (t == train) return;
    subscribed.push_back(train);
}

void TrackItem::removeSubscription(const Ref<TrackItem>& train, const Ref<TrackItem>& next) {
    if (!train) return;
    if (trackItemType == TrackItemType::trackchange) {
        if (ConnectingTrack* sw = parentSwitch()) sw->removeSubscription(train, next);
        return;
    }
    for (auto it = subscribed.begin(); it != subscribed.end(); ++it)
        if (*it == train) {
            subscribed.erase(it);
            break;
        }
    // Runs after the erase because crossedSignal reads the holder count: with two holders, the
    // first release leaves 1 and the signal as it is, the second leaves 0 and turns it red. It
    // also runs when the train held nothing.
    if (trackItemType == TrackItemType::Signal)
        if (auto* signal = getComponent<SignalController>()) signal->crossedSignal(train);
}

int TrackItem::getSubscribedNumber() const {
    if (trackItemType == TrackItemType::trackchange) {
        // The count belongs to the switch, so every end under the same parent reports the same
        // number.
        ConnectingTrack* sw = parentSwitch();
        return sw ? sw->getSubscribedNumber() : 0;
    }
    return static_cast<int>(subscribed.size());
}

TrackItem* TrackItem::getSubscribedItem(int id) const {
    if (trackItemType == TrackItemType::trackchange) {
        ConnectingTrack* sw = parentSwitch();
        return sw ? sw->getSubscribedItem(id) : nullptr;
    }
    if (id < 0 || id >= static_cast<int>(subscribed.size())) return nullptr;
    return subscribed[static_cast<size_t>(id)].get();
}

TrainController* TrackItem::getTrainController() const {
    if (trackItemType == TrackItemType::Train) return getComponent<TrainController>();
    if (trackItemType == TrackItemType::Compartment) {
        // A car reaches its train through its CompartmentController; without that component the
        // result is null and nothing is logged.
        auto* car = getComponent<CompartmentController>();
        return car ? car->trainController.get() : nullptr;
    }
    log::info("Non train asks for train controller, bad coding.");
    return nullptr;
}

Direction TrackItem::getDirection() const {
    if (trackItemType == TrackItemType::Compartment) {
        if (auto* car = getComponent<CompartmentController>()) return car->direction;
    } else if (trackItemType == TrackItemType::Train) {
        if (auto* train = getComponent<TrainController>()) return train->direction;
    }
    // Also the answer for a bogie point whose controller component is missing.
    return Direction::both;
}

void TrackItem::start() { startSequence(registerWithTrack()); }

void TrackItem::onDestroy() {
    // A destroyed item must not stay in a list that others walk.
    if (!isInitialized) return;
    // removeTrackItem searches the track of the current connected_track, so code that moves an
    // item to another spline must take it out of the old list first.
    if (TrackManager* manager = GameController::trackManager.get()) manager->removeTrackItem(*this);
}

Co TrackItem::registerWithTrack() {
    const double since = world().time().time;
    while (!GameController::trackManager) {
        // Once the wait reaches 10 s this is called on every further frame until the manager
        // appears.
        if (world().time().time - since >= kBindingWarnSeconds)
            GameController::reportUnboundWait(*this, static_cast<float>(world().time().time - since));
        co_await nextFrame();
    }

    if (isVehicle()) {
        auto* walker = getComponent<SplineWalkerDistance>();
        if (!walker) {
            log::error("Track item \"" + name() + "\" is a bogie point without a spline walker; not registered");
            co_return;
        }
        connected_track = walker->Spline;
        // InitialDistance and not mDistance, which the walker copies from it in its own start
        // sequence and which may still be 0 here. An empty Spline is let through: AddTrackItem
        // then inserts nothing.
        track_position = walker->InitialDistance;
    } else {
        auto* align = getComponent<SplineAlign>();
        if (!align || !align->spline) {
            log::error("Track item \"" + name() + "\" is not aligned to a spline (SplineAlign); not registered");
            co_return;
        }
        connected_track = align->spline;
        track_position = align->distance;
    }
    // Spline and position must be set by now: the first selects the track, the second the place in
    // its sorted list.
    GameController::trackManager->AddTrackItem(*this);
    // Tells onDestroy that there may be an entry to remove; the early exits above leave it false.
    isInitialized = true;
}

VK_REGISTER_COMPONENT(TrackItem)

}  // namespace vk
