#include "trains/input_controller.h"

namespace vk {

VK_REGISTER_COMPONENT(InputController)

}  // namespace vk
