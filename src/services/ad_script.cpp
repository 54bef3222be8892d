// The advert object's registration.
#include "services/ad_script.h"

namespace vk {

VK_REGISTER_COMPONENT(AdScript)

}  // namespace vk
