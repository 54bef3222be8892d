// The menu screens' shared pattern: showing, clearing, the back key and
// button rebinding.
#include "menus/menu_screen.h"

#include "menus/menu_bars.h"
#include "menus/menu_plm.h"
#include "menus/ui_manager.h"
#include "platform/core/world.h"
#include "platform/media/input.h"

namespace vk {

VK_REGISTER_COMPONENT(MenuScreen)

void MenuScreen::DrawScreen() { Show(); }

void MenuScreen::ClearScreen() {
    if (BottomBar* bar = bottomBar()) bar->gameObject().setActive(false);
    gameObject().setActive(false);
}

void MenuScreen::BackAction() {
    ClearScreen();
    if (UIManager* ui = uiManager()) ui->DrawMenu(MenuType::MainMenu);
}

void MenuScreen::Show() {
    shownFrame_ = world().time().frameCount;
    gameObject().setActive(true);
}

void MenuScreen::update() {
    if (world().time().frameCount == shownFrame_) return;
    // The back key belongs to the screen drawn last: the store's object
    // stays active beside the others.
    if (UIManager* ui = uiManager(); ui && ui->screen(ui->currentMenu) != this) return;
    Input* input = world().service<Input>();
    if (input && input->backReleased()) BackAction();
}

void MenuScreen::bindClick(Button* button, std::function<void()> handler) {
    if (!button) return;
    button->onClick.clear();
    if (handler) button->onClick.subscribe(std::move(handler));
}

void MenuScreen::setShown(const Ref<GameObject>& obj, bool shown) {
    if (GameObject* o = obj.get()) o->setActive(shown);
}

UIManager* MenuScreen::uiManager() { return MenuPLM::uiManager.get(); }

BottomBar* MenuScreen::bottomBar() {
    UIManager* ui = uiManager();
    if (!ui || !ui->bottomBar) return nullptr;
    return ui->bottomBar->getComponent<BottomBar>();
}

}  // namespace vk
