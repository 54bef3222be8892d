/*
 * Holds one signal's colour and repeats it to listeners. changeSignalState only stores the new
 * state; broadcastLoop, started with the component, raises whatever is stored at that moment, so a
 * change can reach listeners about 3.2 s late and a state replaced between two raises is not sent.
 */
#include "track/signal_controller.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace vk {

void SignalController::describe(Fields<SignalController>& f) {
    f.field("isLog", &SignalController::isLog).field("direction", &SignalController::direction);
}

void SignalController::setState(SignalState) { log::info("CANT SET SIGNAL THIS WAY"); }

void SignalController::changeSignalState(SignalState s, const std::string& name) {
    if (isLog && !name.empty()) trains.push_back(name);
    actualState = s;
}

void SignalController::crossedSignal(const Ref<TrackItem>&) {
    // track_item is empty until start has run, so an earlier call looks the item up directly; with
    // no item at all the signal goes red.
    const TrackItem* item = track_item ? track_item.get() : getComponent<TrackItem>();
    if (!item || item->getSubscribedNumber() == 0) changeSignalState(SignalState::Red, "");
}

void SignalController::start() {
    track_item = getComponent<TrackItem>();
    changeSignalState(SignalState::Red, "");
    startSequence(broadcastLoop());
}

Co SignalController::broadcastLoop() {
    for (;;) {
        co_await nextFrame();
        signalStateChangedEvent.raise(actualState);
        co_await waitSeconds(world().random().range(kBroadcastMinSeconds, kBroadcastMaxSeconds));
    }
}

Co SignalController::checkIfActive() {
    co_await waitSeconds(3.0f);
    for (;;) {
        const TrackItem* item = track_item.get();
        if (!item || item->getSubscribedNumber() == 0) changeSignalState(SignalState::Red, "");
        co_await waitSeconds(3.0f);
    }
}

VK_REGISTER_COMPONENT(SignalController)

}  // namespace vk
