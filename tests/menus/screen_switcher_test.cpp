// The screen switcher on the real menu scene: first-run defaults and start
// counters, the first screen, DrawMenu's bookkeeping and the back key on a
// screen.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "menus/main_menu.h"
#include "menus/menu_plm.h"
#include "menus/menu_screen.h"
#include "menus/ui_manager.h"
#include "scene/game.h"
#include "services/ad_script.h"
#include "support/menu_fixture.h"

namespace vk {
namespace {

using test::MenuWorld;

TEST(ScreenSwitcher, FirstStartWritesTheDefaultsCountsTheStartAndDrawsTheMainMenu) {
    MenuWorld m;
    m.start();
    Preferences& p = m.prefs();
    EXPECT_EQ(p.getInt("initPref1"), 1);
    // A counter that was absent before the start has been raised once.
    EXPECT_EQ(p.getInt("popCount"), 1);
    EXPECT_EQ(p.getInt("UpdateVersionCount"), 1);
    EXPECT_EQ(p.getInt("showAd"), 1);
    const int gameplay[] = {0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        // Five of the six defaults are 0, a value that does not show by itself that anything was
        // written, so the key is checked as well.
        ASSERT_TRUE(p.hasKey("gameplay" + std::to_string(i)));
        EXPECT_EQ(p.getInt("gameplay" + std::to_string(i)), gameplay[i]) << i;
    }
    EXPECT_EQ(p.getInt("graphics"), 1);
    EXPECT_FLOAT_EQ(p.getFloat("sound0"), 0.7f);
    EXPECT_FLOAT_EQ(p.getFloat("sound1"), 0.7f);
    for (int i = 0; i <= 14; ++i) EXPECT_EQ(p.getInt("camera" + std::to_string(i)), 1) << i;
    // The camera keys run from 0 to 14, fifteen in all, and stop there.
    EXPECT_FALSE(p.hasKey("camera15"));
    EXPECT_EQ(p.getInt("gamedata_to"), 3);
    EXPECT_EQ(p.getInt("gamedata_noc"), 4);
    EXPECT_TRUE(p.hasKey("DownloadRange"));

    UIManager& ui = m.switcher();
    EXPECT_EQ(ui.currentMenu, MenuType::MainMenu);
    ASSERT_TRUE(ui.mainmenu);
    EXPECT_TRUE(ui.mainmenu->gameObject().activeSelf());
    // The main menu has to be value 0 and stay outside this loop, since its object is active and
    // would fail the check below. Every other value under kMenuTypeCount needs an object of its
    // own in the scene.
    for (int i = 1; i < kMenuTypeCount; ++i) {
        GameObject* o = ui.screenObject(static_cast<MenuType>(i));
        ASSERT_NE(o, nullptr) << i;
        // Only the store's object stays active beside the drawn screen.
        EXPECT_EQ(o->activeSelf(), i == static_cast<int>(MenuType::DownloadManager)) << o->name();
    }
    EXPECT_EQ(ui.screenObject(MenuType::DownloadManager)->name(), UIManager::kStoreScreenName);
}

TEST(ScreenSwitcher, AFirstStartOnAFreshFolderWritesExactlyTheDefaultsCountersVersionAndTimeStamp) {
    auto prefs = std::make_shared<MemoryPreferences>();
    MenuWorld m(prefs);
    m.start();
    // The extra frames give work that runs after the start the chance to write its keys too.
    m.step(3);
    // The whole set is compared: 17 names here, 6 gameplay keys and 15 camera keys, 38 in all. A
    // key newly written during a start has to be added here or the test fails.
    std::set<std::string> want = {"initPref1", "showAd", "graphics", "sound0", "sound1", "gamedata_weather",
                                  "gamedata_time", "gamedata_from", "gamedata_to", "gamedata_engine",
                                  "gamedata_coach", "gamedata_noc", "DownloadRange",
                                  // the start counters, the version gate and the time stamp
                                  "popCount", "UpdateVersionCount", "gameversion", "stored_time"};
    for (int i = 0; i < 6; ++i) want.insert("gameplay" + std::to_string(i));
    for (int i = 0; i <= 14; ++i) want.insert("camera" + std::to_string(i));
    auto keys = prefs->keys();
    // Goes through a set so that the order in which the store lists its keys does not matter.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), want);
}

TEST(ScreenSwitcher, TheTwelfthStartOpensTheRateDialogOnceUntilTwelveMore) {
    auto prefs = std::make_shared<MemoryPreferences>();
    // The marker of an earlier first run keeps the defaults from being written, so the count below
    // is the one the start finds.
    prefs->setInt("initPref1", 1);
    prefs->setInt("popCount", 11);
    {
        // The inner block ends this menu world before the next one starts. The preferences are
        // shared and live on, as they would between two runs of the program.
        MenuWorld m(prefs);
        m.start();
        EXPECT_TRUE(m.switcher().mainmenu->rateMenu->activeSelf());
        // The start raises 11 to 12, which opens the dialog and sets the count back to 0.
        EXPECT_EQ(prefs->getInt("popCount"), 0);
    }
    {
        MenuWorld m(prefs);
        m.start();
        EXPECT_FALSE(m.switcher().mainmenu->rateMenu->activeSelf());
        EXPECT_EQ(prefs->getInt("popCount"), 1);
        // Accepting the dialog stores the mark that keeps it closed from now on.
        m.switcher().mainmenu->ratePopYes();
        EXPECT_EQ(prefs->getInt("nothanks"), 1);
    }
    prefs->setInt("popCount", 11);
    MenuWorld m(prefs);
    m.start();
    EXPECT_FALSE(m.switcher().mainmenu->rateMenu->activeSelf());
    // With the mark set the twelfth start neither opens the dialog nor resets the count, so it
    // stays at 12.
    EXPECT_EQ(prefs->getInt("popCount"), 12);
}

TEST(ScreenSwitcher, AReturnAfterACareerRunDrawsTheCareerLevelScreen) {
    MenuWorld m;
    Game::gamemode = GameMode::career_mode;
    // Both statics have to be set before the start, because the start chooses the first screen
    // from them.
    Game::chapteravailable = true;
    m.start();
    EXPECT_EQ(m.switcher().currentMenu, MenuType::CareerLevelSelection);
    // The flag is used up by the start that acts on it.
    EXPECT_FALSE(Game::chapteravailable);
    EXPECT_FALSE(m.switcher().mainmenu->gameObject().activeSelf());
}

TEST(ScreenSwitcher, TheFirstReturnFromAGameSceneMeasuresItsLoadTimeOnce) {
    auto prefs = std::make_shared<MemoryPreferences>();
    prefs->setFloat("endTime", 0.25f);
    MenuWorld m(prefs);
    // Stands for a return from a game scene. The start clears it again, so the load time is
    // measured once.
    UIManager::check = true;
    m.start();
    EXPECT_EQ(prefs->getInt("firstTime"), 1);
    // Only the presence of the measured time is checked, not its value.
    EXPECT_TRUE(prefs->hasKey("LoadingTimeSceneToMenu"));
    EXPECT_FALSE(UIManager::check);
}

TEST(ScreenSwitcher, AStartWithTheMarkerWritesNoDefaultEvenWithKeysMissing) {
    auto prefs = std::make_shared<MemoryPreferences>();
    // The marker alone decides about the defaults: keys that are missing beside it are not filled
    // in. The start counter runs regardless and goes from 4 to 5.
    prefs->setInt("initPref1", 1);
    prefs->setInt("popCount", 4);
    MenuWorld m(prefs);
    m.start();
    EXPECT_FALSE(prefs->hasKey("showAd"));
    EXPECT_FALSE(prefs->hasKey("camera0"));
    EXPECT_FALSE(prefs->hasKey("graphics"));
    EXPECT_EQ(prefs->getInt("popCount"), 5);
}

TEST(ScreenSwitcher, DrawMenuKeepsThePreviousScreenAndDrawsNothingForTheStoreListAndDetails) {
    MenuWorld m;
    m.start();
    UIManager& ui = m.switcher();
    for (MenuType t : {MenuType::DownloadManagerList, MenuType::DownloadManagerDetails}) {
        // Drawn again in each round so that the previous screen is the main menu and not the type
        // drawn in the round before.
        ui.DrawMenu(MenuType::MainMenu);
        ui.DrawMenu(t);
        EXPECT_EQ(ui.currentMenu, t);
        EXPECT_EQ(ui.previousMenu, MenuType::MainMenu);
        EXPECT_FALSE(ui.screenObject(t)->activeSelf());
    }
    // The number is recorded as it is, neither refused nor brought into range.
    ui.DrawMenu(static_cast<MenuType>(40));
    EXPECT_EQ(static_cast<int>(ui.currentMenu), 40);
}

TEST(ScreenSwitcher, OnlyTheFirstDrawOfAMenuSceneRequestsAnInterstitial) {
    MenuWorld m;
    m.start();
    ASSERT_TRUE(UIManager::adObject);
    // The request was made by the draw inside the start, so the later draw of the options screen
    // has to leave the count at 1.
    EXPECT_EQ(UIManager::adObject->interstitialsRequested, 1);
    m.switcher().DrawMenu(MenuType::OptionsMenu);
    EXPECT_EQ(UIManager::adObject->interstitialsRequested, 1);
}

TEST(ScreenSwitcher, ABackKeyOnABareScreenReturnsToTheMainMenuWithoutOpeningTheExitDialog) {
    MenuWorld m;
    m.start();
    UIManager& ui = m.switcher();
    // Closes the main menu first, so that the options screen is the one left to take the back key.
    ui.mainmenu->ClearScreen();
    ui.DrawMenu(MenuType::OptionsMenu);
    m.step();
    ASSERT_TRUE(ui.screenObject(MenuType::OptionsMenu)->activeSelf());
    m.back();
    EXPECT_EQ(ui.currentMenu, MenuType::MainMenu);
    EXPECT_FALSE(ui.screenObject(MenuType::OptionsMenu)->activeSelf());
    EXPECT_TRUE(ui.mainmenu->gameObject().activeSelf());
    // The press that brings the main menu back must not reach the menu as well, or the exit dialog
    // would open at once.
    EXPECT_FALSE(ui.mainmenu->is_exitMenu);
}

TEST(ScreenSwitcher, BindClickReplacesCodeListenersOnly) {
    MenuWorld m;
    m.start();
    Button& b = m.world().create("b").addComponent<Button>();
    int first = 0, second = 0;
    MenuScreen::bindClick(&b, [&] { ++first; });
    // The second binding takes the place of the first, so one press runs just the newer function.
    MenuScreen::bindClick(&b, [&] { ++second; });
    b.press();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

TEST(MainMenuBack, OpensTheExitDialogWithAnInterstitialThenASecondBackQuits) {
    test::MenuWorld m;
    m.start();
    m.step(3);
    // Without a loaded catalogue the back key path quits at once and shows no dialog, so the rest
    // of the test depends on this.
    ASSERT_TRUE(MenuPLM::catalogueReady());
    MainMenu& menu = *m.switcher().mainmenu;
    // Starts from the current count, so the check below measures the one request made by opening
    // the dialog.
    int requested = UIManager::adObject->interstitialsRequested;
    m.back();
    EXPECT_TRUE(menu.is_exitMenu);
    EXPECT_TRUE(menu.exitMenu->activeSelf());
    EXPECT_EQ(UIManager::adObject->interstitialsRequested, requested + 1);
    EXPECT_EQ(UIManager::adObject->interstitialsShown, 1);
    EXPECT_FALSE(m.device().quitRequested());
    // The decline button closes it and asks for a new interstitial.
    menu.ExitNo();
    EXPECT_FALSE(menu.is_exitMenu);
    EXPECT_FALSE(menu.exitMenu->activeSelf());
    // After the decline the sequence begins anew: this press opens the dialog again and the next
    // one quits.
    m.back();
    m.back();
    EXPECT_TRUE(m.device().quitRequested());
}

TEST(MainMenuBack, QuitsAtOnceWhileTheCatalogueIsNotLoaded) {
    test::MenuWorld m;
    m.start();  // the catalogue comes in the next frame
    // Clears the catalogue and calls Exitmenu directly, with no frame in between that could load
    // it.
    MenuPLM::allAssetManager = nullptr;
    m.switcher().mainmenu->Exitmenu();
    EXPECT_TRUE(m.device().quitRequested());
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

TEST(VersionCheck, StoresTheServersDigitCodeAndOpensTheDialogOnlyForANewerVersion) {
    struct Case {
        const char* server;
        const char* installed;
        // No value means that the key must be absent afterwards, not that it holds 0.
        std::optional<int32_t> stored;
        bool dialog;
    };
    // The stored code is the version with its dots removed, so 1.0.12 gives 1012. The dialog is
    // decided by comparing the parts as numbers instead: for 1.10 over 1.9.1 the first parts are
    // equal and 10 beats 9, although the code 110 is below 191.
    const Case cases[] = {
        {"1.0.12", "1.0.9", 1012, true},   // 1012 over 109
        {"1.0.9", "1.0.9", 109, false},    // equal
        {"1.0.9", "1.0.12", 109, false},   // the installed one is newer
        {"1.10", "1.9.1", 110, true},      // newer by parts although 110 < 191
        {"10.1.2", "1.0.12", 1012, true},  // equal codes, newer by parts
        {"1.0.x", "1.0.9", std::nullopt, false},
        {"", "1.0.9", std::nullopt, false},
        {"99999999999", "1.0.9", std::nullopt, false},  // beyond 32 bits: not a number
    };
    for (const Case& c : cases) {
        // A new world for each case, so that neither a stored code nor an open dialog carries
        // over.
        test::MenuWorld m;
        m.start();
        UIManager& ui = m.switcher();
        ui.checkVersions(c.server, c.installed);
        if (c.stored) EXPECT_EQ(m.prefs().getInt("UpdateAppVersion"), *c.stored) << c.server;
        else EXPECT_FALSE(m.prefs().hasKey("UpdateAppVersion")) << c.server;
        EXPECT_EQ(ui.mainmenu->updateMenu->activeSelf(), c.dialog) << c.server << " over " << c.installed;
    }
}

TEST(VersionCheck, TheUpdateDialogsButtonsCloseItAndTheAcceptOpensTheStorePage) {
    test::MenuWorld m;
    m.start();
    UIManager& ui = m.switcher();
    ui.checkVersions("9.0", "1.0");
    ASSERT_TRUE(ui.mainmenu->updateMenu->activeSelf());
    ui.Later();
    EXPECT_FALSE(ui.mainmenu->updateMenu->activeSelf());
    // The same versions open the dialog again, so choosing later is not remembered.
    ui.checkVersions("9.0", "1.0");
    ui.AppUpdates();
    EXPECT_FALSE(ui.mainmenu->updateMenu->activeSelf());
    // Stops the test here if no page was opened, because the last element of an empty list must
    // not be read.
    ASSERT_FALSE(m.device().openedUrls().empty());
    EXPECT_EQ(m.device().openedUrls().back(), UIManager::gameStoreLink());
}

}  // namespace
}  // namespace vk
