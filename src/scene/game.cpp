#include "scene/game.h"

namespace vk {

VK_REGISTER_COMPONENT(Game)

}  // namespace vk
