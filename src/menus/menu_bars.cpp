// Registration of the menu scene's holder components.
#include "menus/menu_bars.h"

namespace vk {

VK_REGISTER_COMPONENT(BottomBar)
VK_REGISTER_COMPONENT(TopBar)
VK_REGISTER_COMPONENT(BaseData)

}  // namespace vk
