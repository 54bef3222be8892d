#pragma once
// The inset view of the train the player waits for. Only its open flag is
// here so far, which the track network's proximity check reads; the view
// itself comes with the cameras.

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class RenderCamScript : public Component {
    VK_COMPONENT(RenderCamScript)
public:
    static void describe(Fields<RenderCamScript>& f) { f.field("rendercam", &RenderCamScript::rendercam); }

    // True while the inset view is shown.
    bool isRenderCamActive = false;
    // The inset camera's object, active while the inset is shown.
    Ref<GameObject> rendercam;
};

}  // namespace vk
