#pragma once
// The head-up read-outs of a driving run, on the child "MessagingSystem" of
// the head-up display (Game::messagingSystem). init finds the named panels,
// value texts, labels and units, the signal panel and lamp and the
// route-found bar, and gives them their first state; the Parts of the
// player's train, the levers and the career logic write the values.

#include <array>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class Text;
class UiImage;

// Slot names of the read-outs; the values are the slot indices.
enum class AlertType {
    upcoming_signal = 0,
    upcoming_trackchange = 1,
    speedlimit = 2,
    trainspeed = 3,
    next_station = 4,
    upcoming_speedlimit_dist = 5,
    acceleration = 6,
    upcoming_speedlimit_number = 7,
    message = 8,
};

class MessagingSystem : public Component {
    VK_COMPONENT(MessagingSystem)
public:
    static void describe(Fields<MessagingSystem>&) {}

    static constexpr size_t kSlots = 29;  // slots 0 to 8 are used

    Ref<GameObject> SignalDisplay;  // "SignalDisp": shown while a signal is watched
    Ref<GameObject> SignalLight;    // "signallight": the lamp image
    std::array<Ref<Text>, kSlots> alertText{};
    std::array<Ref<Text>, kSlots> alertLabel{};
    std::array<Ref<Text>, kSlots> alertUnit{};
    std::array<Ref<GameObject>, kSlots> text_parent{};
    Ref<GameObject> textBottom;  // "textBottom": the route-found bar

    // The scene-object name of a slot's panel (slots 0 to 7).
    static const char* panelName(AlertType slot);

    void init();
    // Shows (true) or hides the route-found bar.
    void PathFound(bool check);

    // The lamp's image (its colour shows the signal's state).
    UiImage* signalLamp() const;
    Text* text(AlertType slot) const { return alertText[static_cast<size_t>(slot)].get(); }
};

}  // namespace vk
