#include "trains/train_controller.h"

#include "platform/spline.h"

namespace vk {

void TrainController::describe(Fields<TrainController>& f) {
    f.field("trainType", &TrainController::trainType)
        .field("platformType", &TrainController::platformType)
        .field("direction", &TrainController::direction)
        .field("target_station", &TrainController::target_station)
        .field("isLog", &TrainController::isLog);
}

VK_REGISTER_COMPONENT(TrainController)

}  // namespace vk
