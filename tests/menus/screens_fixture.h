#pragma once
// The real menu scene with the built-in catalogue published and the
// process-wide selection record in place, as the menu start-up leaves them,
// and a toast service that records the notices the screens give.

#include <memory>
#include <string>

#include "content/all_asset_manager.h"
#include "content/game_data.h"
#include "menus/menu_plm.h"
#include "menus/ui_manager.h"
#include "platform/system/toast.h"
#include "scene/game.h"
#include "support/menu_fixture.h"

namespace vk::test {

class ScreensWorld : public MenuWorld {
public:
    ScreensWorld() {
        toasts_ = std::make_shared<HeadlessToasts>();
        world().setService<Toasts>(toasts_);
        GameObject& registry = world().create("AllAssetManager");
        registry.addComponent<AllAssetManager>().loadBuiltInInfos();
        world().keepAcrossLoads(registry);
        MenuPLM::allAssetManager = registry.getComponent<AllAssetManager>();
        GameObject& record = world().create("GameData");
        Game::gameData = &record.addComponent<GameData>();
        world().keepAcrossLoads(record);
    }
    ~ScreensWorld() { Game::gameData = nullptr; }

    AllAssetManager& registry() { return *MenuPLM::allAssetManager; }
    GameData& record() { return *Game::gameData; }
    HeadlessToasts& toasts() { return *toasts_; }
    bool told(const std::string& text) const {
        for (auto& t : toasts_->shown())
            if (t.text == text) return true;
        return false;
    }
    template <class T>
    T& screen(MenuType t) {
        T* s = switcher().screenAs<T>(t);
        if (!s) throw std::runtime_error("no such screen");
        return *s;
    }

private:
    std::shared_ptr<HeadlessToasts> toasts_;
};

}  // namespace vk::test
