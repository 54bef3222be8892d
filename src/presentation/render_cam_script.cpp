// The waiting-train inset view's registration (its behaviour comes with the cameras).
#include "presentation/render_cam_script.h"

namespace vk {

VK_REGISTER_COMPONENT(RenderCamScript)

}  // namespace vk
