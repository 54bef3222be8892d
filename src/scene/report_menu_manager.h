#pragma once
// The end-of-run report, part of the head-up display template. So far only
// the objects the screen-aspect layout places; filling it and its exits come
// with the game scene.

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/media/ui.h"

namespace vk {

class ReportMenuManager : public Component {
    VK_COMPONENT(ReportMenuManager)
public:
    static void describe(Fields<ReportMenuManager>& f);

    Ref<GameObject> ReportMenu;  // the report panel
    Ref<UiImage> reportbg;       // its background, scaled per aspect class
    Ref<GameObject> gametitle;   // its title, placed per aspect class
    Ref<Button> ok_btn;
    Ref<Text> simulationCompletedValue;

    // Stand-in until the game scene: changes nothing yet.
    void Init() {}
};

}  // namespace vk
