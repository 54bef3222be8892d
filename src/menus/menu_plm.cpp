// The menu scene's registry binding.
#include "menus/menu_plm.h"

#include "content/all_asset_manager.h"
#include "content/catalogue.h"
#include "menus/common_in_menu.h"
#include "menus/menu_bars.h"
#include "menus/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace vk {

VK_REGISTER_COMPONENT(MenuPLM)

bool MenuPLM::catalogueReady() {
    AllAssetManager* registry = allAssetManager.get();
    return registry && registry->gameInfo;
}

void MenuPLM::start() {
    // The objects named here are authored scene data and must exist; a
    // missing one is logged and the rest still binds.
    auto bound = [this](const char* name) -> GameObject* {
        GameObject* o = world().find(name);
        if (!o) log::error(std::string("menu scene: no object \"") + name + "\"");
        return o;
    };
    if (GameObject* o = bound("UIManager")) {
        uiManager = o->getComponent<UIManager>();
        if (uiManager) uiManager->Init();
        else log::error("menu scene: \"UIManager\" carries no UIManager");
    }
    if (GameObject* o = bound("TierData")) {
        tierData = o->getComponent<TierData>();
        if (tierData) tierData->Init();
    }
    if (GameObject* o = bound("BaseData")) baseData = o->getComponent<BaseData>();
    if (GameObject* o = bound("CommonMenu")) {
        commonItemsInMenu = o->getComponent<CommonInMenu>();
        if (commonItemsInMenu) commonItemsInMenu->init();
    }
}

}  // namespace vk
