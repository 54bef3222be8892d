// The menu screens' shared helpers.

#include "menus/screen_helpers.h"

#include "menus/main_menu.h"
#include "menus/menu_plm.h"
#include "menus/ui_manager.h"

namespace vk {

// Follows the static UI manager to its main menu and on to the title art afresh on each call; an
// unset link gives null.
GameObject* titleArt() {
    UIManager* ui = MenuPLM::uiManager.get();
    MainMenu* main = ui ? ui->mainmenu.get() : nullptr;
    return main ? main->gameTitles.get() : nullptr;
}

GameObject* titleButton() {
    GameObject* titles = titleArt();
    return titles ? titles->findChild("GameButton") : nullptr;
}

Text* childText(GameObject& o, const char* name) {
    GameObject* c = o.findChild(name);
    // Null means either no such child or a child without a Text.
    return c ? c->getComponent<Text>() : nullptr;
}

}  // namespace vk
