#pragma once
// What a player sees of a signal: a head that follows its signal's broadcast
// and shows one of the input controller's three lamp materials on its child
// "SignalRed"; and a lamp that blinks white and grey on its own.

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "shared/track_types.h"

namespace vk {

class SignalController;

class ChangingSignal : public Component {
    VK_COMPONENT(ChangingSignal)
public:
    static void describe(Fields<ChangingSignal>& f);

    Ref<GameObject> signalitem;  // authored: the signal's track item object
    SignalState current_state = SignalState::Red;

    void changeSignal(SignalState state);

protected:
    void onEnable() override;
    void onDestroy() override;

private:
    Co attachToSignal();
    Ref<SignalController> attachedTo_;
    bool warned_ = false;  // the head could not show a state and said so
    uint64_t subscription_ = 0;
};

class RedLight : public Component {
    VK_COMPONENT(RedLight)
public:
    static void describe(Fields<RedLight>&) {}
    static constexpr float kBlinkSeconds = 0.5f;

protected:
    void start() override;

private:
    Co blink();
};

}  // namespace vk
