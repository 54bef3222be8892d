#pragma once
// The end-of-run report, part of the head-up display template. So far only
// the objects the screen-aspect layout places; filling it and its exits come
// with the game scene.

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/media/ui.h"
#include "shared/run_types.h"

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
    // Opens the report for a run of `mode`. Until the game scene fills it
    // and runs its automatic exit, only the panel is shown.
    void SetValues(GameMode mode);
    GameMode shownFor = GameMode::playnow;
};

}  // namespace vk
