#include "track/changing_signal.h"

#include "platform/core/log.h"
#include "platform/media/render.h"
#include "scene/game.h"
#include "track/signal_controller.h"
#include "trains/input_controller.h"

namespace vk {

void ChangingSignal::describe(Fields<ChangingSignal>& f) {
    f.field("signalitem", &ChangingSignal::signalitem).field("current_state", &ChangingSignal::current_state);
}

void ChangingSignal::onEnable() { startSequence(attachToSignal()); }

Co ChangingSignal::attachToSignal() {
    co_await waitUntil([this] {
        GameObject* s = signalitem.get();
        return s && s->getComponent<SignalController>();
    });
    auto* signal = signalitem->getComponent<SignalController>();
    if (attachedTo_.get() == signal) co_return;  // enabled again: already listening
    // The handler holds a handle, not the head: a head destroyed before its
    // signal is never called again.
    Ref<ChangingSignal> self(this);
    subscription_ = signal->signalStateChangedEvent.subscribe(
        [self](SignalState s) {
            if (ChangingSignal* head = self.get()) head->changeSignal(s);
        },
        this);
    attachedTo_ = signal;
}

void ChangingSignal::onDestroy() {
    if (SignalController* signal = attachedTo_.get()) signal->signalStateChangedEvent.unsubscribe(subscription_);
}

void ChangingSignal::changeSignal(SignalState state) {
    if (state == current_state) return;
    // A missing lamp must not stop the signal's broadcast to its other heads.
    // The state is recorded only once shown, so a later broadcast tries again.
    GameObject* lamp = gameObject().findChild("SignalRed");
    Renderer* renderer = lamp ? lamp->getComponent<Renderer>() : nullptr;
    InputController* input = Game::inputController.get();
    const auto i = static_cast<size_t>(state);
    if (!renderer || !input || i >= input->signal_mat.size() || !input->signal_mat[i]) {
        if (!warned_)
            log::warning("Signal head \"" + name() + "\" cannot show its state: " +
                         (!renderer ? "no renderer on its child \"SignalRed\""
                                    : !input ? "no input controller with the signal lamp materials"
                                             : "fewer than three signal lamp materials"));
        warned_ = true;  // once until it shows a state again: the signal broadcasts every few seconds
        return;
    }
    renderer->setMaterials({input->signal_mat[i]});
    current_state = state;
    warned_ = false;
}

void RedLight::start() { startSequence(blink()); }

Co RedLight::blink() {
    auto* renderer = getComponent<Renderer>();
    if (!renderer) {
        log::warning("Blinking lamp \"" + name() + "\" has no renderer");
        co_return;
    }
    Material* m = renderer->material();
    if (!m) co_return;
    const Color white = color32(255, 255, 255, 255);
    const Color grey = color32(133, 133, 133, 255);
    m->color = white;
    for (;;) {
        // Re-read each time: the lamp's own material copy may be replaced.
        if (Material* cur = renderer->material()) cur->color = cur->color == white ? grey : white;
        co_await waitSeconds(kBlinkSeconds);
    }
}

VK_REGISTER_COMPONENT(ChangingSignal)
VK_REGISTER_COMPONENT(RedLight)

}  // namespace vk
