// The career banner's registration.
#include "menus/career_scenario.h"

namespace vk {

VK_REGISTER_COMPONENT(CareerScenario)

}  // namespace vk
