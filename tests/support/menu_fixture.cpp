// The headless menu scene for tests.
#include "support/menu_fixture.h"

#include <stdlib.h>

#include <stdexcept>

#include "menus/menu_bars.h"
#include "menus/menu_instantiator.h"
#include "menus/menu_plm.h"
#include "menus/saved_records.h"
#include "scene/game.h"
#include "services/ad_script.h"

namespace vk::test {

// Services are registered before any scene is loaded, so the menu objects find them when start()
// runs. Passing the same preference store to two fixtures in turn carries saved values over, while
// the data folder is new each time.
MenuWorld::MenuWorld(std::shared_ptr<Preferences> prefs) {
    resetStatics();
    std::string pattern = (std::filesystem::temp_directory_path() / "velkira-menu-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    WorldOptions wo;
    wo.dataDir = folder_;
    world_ = std::make_unique<World>(wo);
    files_ = std::make_shared<DataFiles>(folder_);
    world_->setService<DataFiles>(files_);
    toasts_ = std::make_shared<HeadlessToasts>();
    world_->setService<Toasts>(toasts_);
    prefs_ = prefs ? std::move(prefs) : std::make_shared<MemoryPreferences>();
    world_->setService<Preferences>(prefs_);
    device_ = std::make_shared<HeadlessDevice>();
    world_->setService<Device>(device_);
    input_ = &installInput(*world_, {});
    ui_ = &installUi(*world_);
}

MenuWorld::~MenuWorld() {
    // The world goes first, so its objects are torn down while the statics still hold their
    // values; only then are the statics cleared.
    world_.reset();
    resetStatics();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

UIManager& MenuWorld::switcher() {
    // resetStatics() leaves this null, and it stays so until the menu scene sets it.
    if (!MenuPLM::uiManager) throw std::runtime_error("the menu scene has not started");
    return *MenuPLM::uiManager;
}

void MenuWorld::start() {
    world_->loadScene(world_->sceneName(0));
    // A failed load is caught here, by the index of the active scene, before a frame runs.
    if (world_->activeScene().buildIndex() != 0) throw std::runtime_error("the menu scene did not load");
    world_->step();
}

void MenuWorld::step(int frames) {
    for (int i = 0; i < frames; ++i) world_->step();
}

void MenuWorld::back() {
    // Press and release each get a frame of their own, so code that polls once per frame sees both
    // the key going down and coming up.
    input_->pressKey(kBackKey);
    world_->step();
    input_->releaseKey(kBackKey);
    world_->step();
}

void MenuWorld::tap(GameObject& widget) {
    // Layout is brought up to date first, since the tap point is computed from the widget's
    // current screen rectangle.
    ui_->forceUpdateCanvases();
    auto* rt = widget.getComponent<RectTransform>();
    if (!rt) throw std::runtime_error("not a widget: " + widget.name());
    Rect r = rt->screenRect();
    // A rectangle at x 100 with width 40 is tapped at x 120.
    Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    // The pointer has to be over the widget before the button goes down, and stays there for the
    // release.
    input_->moveMouse(centre);
    input_->pressMouseButton(0);
    world_->step();
    input_->releaseMouseButton(0);
    world_->step();
}

// Runs at both ends of a fixture's life, so values left by code outside any fixture are cleared
// too. A static added to the menus needs a line here, or its value leaks into the next test.
void MenuWorld::resetStatics() {
    MenuPLM::uiManager = nullptr;
    MenuPLM::tierData = nullptr;
    MenuPLM::baseData = nullptr;
    MenuPLM::allAssetManager = nullptr;
    MenuPLM::assetBundleDownload = nullptr;
    MenuPLM::GameInfoAssetBundle = nullptr;
    UIManager::adObject = nullptr;
    UIManager::check = false;
    // Not every default is null or false: this flag and download_at_first_entry start out true.
    AdScript::adscriptInit = true;
    MenuInstantiator::saveData = SavedData{};
    MenuInstantiator::loadingMenu = nullptr;
    MenuInstantiator::secondaryMenu = nullptr;
    MenuInstantiator::googlePlayServiceObject = nullptr;
    MenuInstantiator::UpdateCount = 0;
    MenuInstantiator::download_at_first_entry = true;
    MyMenu::MenuSceneCamera = nullptr;
    Game::gameData = nullptr;
    Game::trainManager = nullptr;
    Game::gamemode = GameMode::playnow;
    Game::chapteravailable = false;
}

}  // namespace vk::test
