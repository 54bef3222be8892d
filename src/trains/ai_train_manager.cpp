#include "trains/ai_train_manager.h"

namespace vk {

VK_REGISTER_COMPONENT(AITrainManager)

}  // namespace vk
