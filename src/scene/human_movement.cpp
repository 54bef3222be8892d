#include "scene/human_movement.h"

namespace vk {

VK_REGISTER_COMPONENT(HumanMovement)

}  // namespace vk
