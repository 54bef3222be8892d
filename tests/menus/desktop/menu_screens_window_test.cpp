// The menu screens in a window (an Xvfb server of this program's own): each
// screen drawn on the real menu scene with the built-in catalogue, and
// written as a PNG to $VELKIRA_SCREENSHOT_DIR (else the temporary folder)
// to be looked at. The checks are what a screenshot must show: the screen
// is drawn and the bar's caption is the screen's.
#include <gtest/gtest.h>

#if defined(VELKIRA_HAVE_DESKTOP)

#include <cstdlib>
#include <filesystem>

#include "content/all_asset_manager.h"
#include "content/game_data.h"
#include "menus/main_menu.h"
#include "menus/menu_bars.h"
#include "menus/menu_plm.h"
#include "menus/quick_mode_menu.h"
#include "menus/route_selection_menu.h"
#include "menus/ui_manager.h"
#include "platform/core/world.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/png.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/physics.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "scene/game.h"
#include "support/menu_fixture.h"
#include "support/xvfb.h"

namespace vk {
namespace {

class Xvfb : public ::testing::Environment {
public:
    static inline std::string failure;
    void SetUp() override { failure = test::startXvfb(pid_); }
    void TearDown() override { test::stopXvfb(pid_); }

private:
    pid_t pid_ = 0;
};
const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new Xvfb);

std::filesystem::path shotFile(const std::string& name) {
    const char* dir = std::getenv("VELKIRA_SCREENSHOT_DIR");
    std::filesystem::path folder = dir && *dir ? dir : std::filesystem::temp_directory_path();
    return folder / name;
}

// The menu scene in a 1280 x 720 window with the catalogue published and
// the process-wide selection record in place.
struct MenuWindow {
    DesktopFrontend desktop;
    World world;

    static DesktopOptions options() {
        DesktopOptions o;
        o.window.width = 1280;
        o.window.height = 720;
        o.sound = false;
        return o;
    }
    MenuWindow() : desktop(options()) {
        test::MenuWorld::resetStatics();
        desktop.install(world);
        installInput(world, desktop.inputOptions());
        installUi(world);
        Physics::install(world);
        RenderSystem::install(world, desktop.renderBackend());
        world.setService<Preferences>(std::make_shared<MemoryPreferences>());
        GameObject& registry = world.create("AllAssetManager");
        registry.addComponent<AllAssetManager>().loadBuiltInInfos();
        world.keepAcrossLoads(registry);
        MenuPLM::allAssetManager = registry.getComponent<AllAssetManager>();
        GameObject& record = world.create("GameData");
        Game::gameData = &record.addComponent<GameData>();
        world.keepAcrossLoads(record);
        world.loadScene(world.sceneName(0));
        frames(40);
    }
    ~MenuWindow() {
        Game::gameData = nullptr;
        test::MenuWorld::resetStatics();
    }
    UIManager& ui() { return *MenuPLM::uiManager; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(desktop.beginFrame(world));
            world.step(1.0f / 60.0f);
            desktop.endFrame(world);
        }
    }
    void shoot(const std::string& name) {
        frames(3);
        auto shot = world.require<RenderSystem>().captureScreen();
        ASSERT_TRUE(shot);
        savePng(*shot, shotFile(name));
    }
    std::string caption() {
        BottomBar* bar = MenuScreen::bottomBar();
        return bar && bar->bottomBarText ? bar->bottomBarText->value() : "";
    }
};

TEST(MenuScreensWindow, TheStationScreenWithItsListsAndStopPanel) {
    if (!Xvfb::failure.empty()) GTEST_SKIP() << Xvfb::failure;
    MenuWindow w;
    // Reached as a player does: the free-drive button, then the train screen.
    w.ui().mainmenu->ButtonClicked(MainMenu::drivemode);
    w.ui().screen(MenuType::TrainSelectionMenu)->ClearScreen();
    w.ui().DrawMenu(MenuType::RouteSelectionMenu);
    auto* s = w.ui().screenAs<RouteSelectionMenu>(MenuType::RouteSelectionMenu);
    ASSERT_NE(s, nullptr);
    s->toDropDown->setValue(5);
    s->toDropDown->onValueChanged.raise(5);
    EXPECT_EQ(w.caption(), "STATION");
    w.shoot("menu_station.png");
    s->fromDropDown->show();
    w.shoot("menu_station_from_open.png");
    s->fromDropDown->hide();
    s->DisplayBetweenRoute(1);
    w.shoot("menu_station_stops.png");
}

TEST(MenuScreensWindow, TheQuickModeScreen) {
    if (!Xvfb::failure.empty()) GTEST_SKIP() << Xvfb::failure;
    MenuWindow w;
    w.ui().mainmenu->ClearScreen();
    QuickModeMenu* q = nullptr;
    for (auto& root : w.world.activeScene().roots())
        if (!q) q = root->getComponentInChildren<QuickModeMenu>(true);
    ASSERT_NE(q, nullptr);
    Game::gameData->stationId = {StationEnum::Dadar, StationEnum::Thane};
    // The main menu's buttons hide the bar's play marker before any screen.
    MenuScreen::setShown(MenuScreen::bottomBar()->play, false);
    q->DrawScreen();
    q->SelectTime(2);
    w.shoot("menu_quick_mode.png");
}

}  // namespace
}  // namespace vk

#endif
