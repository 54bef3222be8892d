// The pause menu's objects (stand-in until the game scene).
#include "scene/pause_menu_manager.h"

namespace vk {

// Binds the scene's object names to their members. is_pause and is_testing_pause are not listed,
// so they start from the defaults in the class.
void PauseMenuManager::describe(Fields<PauseMenuManager>& f) {
    // Each call continues the one before, so a new reference is added as another link ahead of the
    // semicolon.
    f.field("pauseMenu", &PauseMenuManager::pauseMenu)
        .field("pause_btn", &PauseMenuManager::pause_btn)
        .field("resume_btn", &PauseMenuManager::resume_btn)
        .field("exit_btn", &PauseMenuManager::exit_btn)
        .field("Hud_Component", &PauseMenuManager::Hud_Component)
        .field("gamemenu_Component", &PauseMenuManager::gamemenu_Component)
        .field("accel_percentage", &PauseMenuManager::accel_percentage)
        .field("messagemenu", &PauseMenuManager::messagemenu)
        .field("no_path_message", &PauseMenuManager::no_path_message);
}

VK_REGISTER_COMPONENT(PauseMenuManager)

}  // namespace vk
