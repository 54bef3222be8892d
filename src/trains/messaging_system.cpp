// The head-up read-outs: finding the named objects and their first state.
#include "trains/messaging_system.h"

#include <stdexcept>
#include <string>

#include "platform/core/world.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "services/feature_manager.h"

namespace vk {

namespace {

// Binds the head-up objects to the read-out slots by scene name and gives them their first look.
// Entry i here names the panel of AlertType value i, so the order must follow the enum; init also
// builds the names of the value, label and unit texts from it. A failed lookup throws, and init
// catches and reports it, which leaves the later bindings unmade.
constexpr const char* kPanels[] = {"upcoming_signal",  "upcoming_trackchange",     "speedlimit",
                                   "trainspeed",       "next_station",             "upcoming_speedlimit_dist",
                                   "acceleration",     "upcoming_speedlimit_number"};

GameObject& named(World& w, const std::string& name) {
    GameObject* o = w.find(name);
    if (!o) throw std::runtime_error("no scene object \"" + name + "\"");
    return *o;
}

Text& textOf(World& w, const std::string& name) {
    Text* t = named(w, name).getComponent<Text>();
    if (!t) throw std::runtime_error("scene object \"" + name + "\" has no text");
    return *t;
}

}  // namespace

// The slot message (8) lies past the eight names and gives an empty string, as does a negative
// value, which becomes a huge size_t.
const char* MessagingSystem::panelName(AlertType slot) {
    auto i = static_cast<size_t>(slot);
    return i < std::size(kPanels) ? kPanels[i] : "";
}

UiImage* MessagingSystem::signalLamp() const {
    GameObject* o = SignalLight.get();
    return o ? o->getComponent<UiImage>() : nullptr;
}

void MessagingSystem::init() {
    try {
        World& w = world();
        SignalDisplay = &named(w, "SignalDisp");
        SignalLight = &named(w, "signallight");
        UiImage* lamp = SignalLight->getComponent<UiImage>();
        if (!lamp) throw std::runtime_error("scene object \"signallight\" has no image");
        lamp->setColor(color32(255, 0, 0, 255));
        textBottom = &named(w, "textBottom");
        for (size_t i = 0; i < std::size(kPanels); ++i) text_parent[i] = &named(w, kPanels[i]);
        // Slots 0 to 5 have all three texts: slot 1 binds "upcoming_trackchange_Text",
        // "upcoming_trackchange_Label" and "upcoming_trackchange_Unit". Slots 6 to 8 get only a
        // value text.
        for (size_t i = 0; i <= 5; ++i) {
            std::string p = kPanels[i];
            alertText[i] = &textOf(w, p + "_Text");
            alertLabel[i] = &textOf(w, p + "_Label");
            alertUnit[i] = &textOf(w, p + "_Unit");
        }
        alertText[6] = &textOf(w, "acceleration_Text");
        alertText[8] = &textOf(w, "message_Text");
        alertText[7] = &textOf(w, "upcoming_speedlimit_number_Text");
        alertText[0]->setText("60");
        // Slots 9 to 15 are not bound above, so the null test is needed.
        for (size_t i = 4; i <= 15; ++i)
            if (Text* t = alertText[i].get()) t->setText("");
        textBottom->setActive(false);
    } catch (...) {
        FeatureManager::handleCurrentException("MessagingSystem.init");
    }
}

void MessagingSystem::PathFound(bool check) {
    try {
        (*textBottom).setActive(check);
    } catch (...) {
        FeatureManager::handleCurrentException("MessagingSystem.PathFound");
    }
}

VK_REGISTER_COMPONENT(MessagingSystem)

}  // namespace vk
