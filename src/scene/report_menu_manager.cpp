// The end-of-run report's objects (stand-in until the game scene).
#include "scene/report_menu_manager.h"

namespace vk {

// shownFor is left out of the described fields, because SetValues sets it while the program runs.
void ReportMenuManager::describe(Fields<ReportMenuManager>& f) {
    f.field("ReportMenu", &ReportMenuManager::ReportMenu)
        .field("reportbg", &ReportMenuManager::reportbg)
        .field("gametitle", &ReportMenuManager::gametitle)
        .field("ok_btn", &ReportMenuManager::ok_btn)
        .field("simulationCompletedValue", &ReportMenuManager::simulationCompletedValue);
}

// The mode is recorded even when no panel is bound; a null ReportMenu skips only the showing.
void ReportMenuManager::SetValues(GameMode mode) {
    shownFor = mode;
    if (GameObject* panel = ReportMenu.get()) panel->setActive(true);
}

VK_REGISTER_COMPONENT(ReportMenuManager)

}  // namespace vk
