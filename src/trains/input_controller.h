#pragma once
// The driving head-up display's root component. Only the shared signal lamp
// materials are here so far; the cab buttons and layout come with the trains.

#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"

namespace vk {

class InputController : public Component {
    VK_COMPONENT(InputController)
public:
    static void describe(Fields<InputController>& f) { f.field("signal_mat", &InputController::signal_mat); }

    // Signal lamp materials indexed by SignalState (Red, Yellow, Green).
    std::vector<Ref<Material>> signal_mat;
};

}  // namespace vk
