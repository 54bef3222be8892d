#include "trains/player_train_manager.h"

namespace vk {

VK_REGISTER_COMPONENT(PlayerTrainManager)

void PlayerTrainManager::describe(Fields<PlayerTrainManager>&) {}

}  // namespace vk
