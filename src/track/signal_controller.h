#pragma once
// A signal's state (red, yellow, green) on its track item. Only the path
// finders set it; it turns red by itself when its last holder leaves. Heads
// learn the state from a broadcast that each signal repeats at its own random
// rhythm of 1.5 to 3.2 s.

#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "shared/track_types.h"
#include "track/track_item.h"

namespace vk {

using SingalStateChangedDelegate = std::function<void(SignalState)>;

class SignalController : public Component {
    VK_COMPONENT(SignalController)
public:
    static void describe(Fields<SignalController>& f);

    static constexpr float kBroadcastMinSeconds = 1.5f;
    static constexpr float kBroadcastMaxSeconds = 3.2f;

    SignalState actualState = SignalState::Red;
    bool isLog = false;             // authored: record the setters' names
    std::vector<std::string> trains;  // setter names recorded while isLog
    Event<SignalState> signalStateChangedEvent;
    Direction direction = Direction::both;  // authored: the travel direction it governs
    Ref<TrackItem> track_item;              // the signal's own item, taken at start

    SignalState state() const { return actualState; }
    // Refused: the state is set only through changeSignalState.
    void setState(SignalState);
    void changeSignalState(SignalState s, const std::string& name);
    // Red when nobody holds the signal's item any more.
    void crossedSignal(const Ref<TrackItem>& train);
    // Every 3 s, red while nobody holds it; nothing starts it.
    Co checkIfActive();

protected:
    void start() override;

private:
    Co broadcastLoop();
};

}  // namespace vk
