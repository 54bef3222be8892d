#include "trains/compartment_controller.h"

namespace vk {

void CompartmentController::describe(Fields<CompartmentController>& f) {
    f.field("direction", &CompartmentController::direction).field("coachmodeltype", &CompartmentController::coachmodeltype);
}

VK_REGISTER_COMPONENT(CompartmentController)

}  // namespace vk
