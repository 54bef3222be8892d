/*
 * Describes the board's limit list as a field under the name "speedlimit".
 */
#include "trains/speed_limit_controller.h"

namespace vk {

void SpeedLimitController::describe(Fields<SpeedLimitController>& f) {
    f.field("speedlimit", &SpeedLimitController::speedlimit);
}

VK_REGISTER_COMPONENT(SpeedLimitController)

}  // namespace vk
