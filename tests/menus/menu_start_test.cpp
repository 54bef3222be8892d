// The menu start sequence on the real menu scene and catalogue: the frames
// of a first start, the game-version gate, stored catalogue objects that
// cannot be loaded, a return from a game scene and the main menu's wait for
// the catalogue.
#include <gtest/gtest.h>

#include "content/all_asset_manager.h"
#include "content/asset_bundle_download.h"
#include "content/catalogue.h"
#include "menus/main_menu.h"
#include "menus/menu_bars.h"
#include "menus/menu_instantiator.h"
#include "menus/menu_plm.h"
#include "menus/ui_manager.h"
#include "platform/system/files.h"
#include "platform/system/toast.h"
#include "scene/game.h"
#include "support/menu_fixture.h"

namespace vk {
namespace {

using test::MenuWorld;

// Starts the menu scene in a MenuWorld, steps it frame by frame and checks which objects, statics
// and preference keys exist at each point. start() loads the scene and runs its first frame, and
// step() runs the later ones, so the step counts in the tests are part of what they check. Calling
// start() twice on one MenuWorld stands for coming back to the menu in the same process.
// countNamed reveals duplicates after such a reload: it adds up the objects kept across loads and
// the active scene's roots, without looking at children.
size_t countNamed(World& w, const std::string& name) {
    size_t n = 0;
    for (auto& o : w.keptObjects())
        if (o->name() == name) ++n;
    for (auto& o : w.activeScene().roots())
        if (o->name() == name) ++n;
    return n;
}

TEST(GameVersionGate, FollowsItsTable) {
    struct Case {
        std::optional<int32_t> stored;
        int flag;
        int32_t after;
    };
    // The cases sit on the edges of the ranges: 0 to 23 gives 1, 24 to 26 gives 2, 27 to 32 gives
    // 3, and 33 or more gives 0. A missing key also gives 0, unlike a stored 0. Older values are
    // raised to 33, while a newer 40 is kept.
    for (Case c : {Case{std::nullopt, 0, 33}, Case{0, 1, 33}, Case{23, 1, 33}, Case{24, 2, 33}, Case{26, 2, 33},
                   Case{27, 3, 33}, Case{32, 3, 33}, Case{33, 0, 33}, Case{40, 0, 40}}) {
        MemoryPreferences prefs;
        if (c.stored) prefs.setInt("gameversion", *c.stored);
        EXPECT_EQ(MenuInstantiator::gameVersionGate(prefs), c.flag) << c.stored.value_or(-1);
        EXPECT_EQ(prefs.getInt("gameversion"), c.after) << c.stored.value_or(-1);
    }
}

TEST(MenuStart, AFirstStartPublishesTheBuiltInCatalogueInItsSecondFrameAndWritesTheTimeStamp) {
    MenuWorld m;
    m.start();  // frame 1
    EXPECT_FALSE(MenuPLM::allAssetManager);
    // The gate has not run in the first frame; the version is written together with the catalogue
    // in the second.
    EXPECT_EQ(m.prefs().getInt("gameversion"), 0);
    m.step();  // frame 2
    ASSERT_TRUE(MenuPLM::allAssetManager);
    EXPECT_TRUE(MenuPLM::catalogueReady());
    EXPECT_EQ(m.prefs().getInt("gameversion"), 33);
    AllAssetManager& registry = *MenuPLM::allAssetManager;
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(registry.Infos[i]) << i;
        // The "(Clone)" suffix shows that each entry is an instance of the template with the same
        // index, not the template itself.
        EXPECT_EQ(registry.Infos[i]->name(), std::string(AllAssetManager::kInfoTemplates[i]) + "(Clone)");
    }
    EXPECT_EQ(registry.serverLinks.size(), 2u);
    EXPECT_TRUE(Game::gameData);
    EXPECT_TRUE(Game::trainManager);
    EXPECT_EQ(countNamed(m.world(), "TrainManager"), 1u);
    // Checked before and after the third frame, to pin the time stamp to that frame.
    EXPECT_FALSE(m.prefs().hasKey("stored_time"));
    m.step();  // frame 3
    EXPECT_TRUE(m.prefs().hasKey("stored_time"));
    EXPECT_TRUE(MyMenu::MenuSceneCamera);
    EXPECT_FALSE(MyMenu::MenuSceneCamera->activeSelf());
    EXPECT_TRUE(MenuInstantiator::secondaryMenu);
}

TEST(MenuStart, AnOldGameVersionDeletesTheStoredContentReloadsAndSaysSoOnce) {
    // One version from each outdated range (flags 1, 2 and 3), since all three must lead to the
    // same clean-up.
    for (int32_t stored : {23, 26, 32}) {
        MenuWorld m;
        m.prefs().setInt("gameversion", stored);
        // Stored as 0 beforehand to prove that the reset overwrites an existing value and does not
        // just fill in missing keys.
        m.prefs().setInt("camera4", 0);
        // A stored bundle of a downloadable entry of the built-in catalogue.
        const std::string file = "assets/engines/ChennaiEMU.assetBundles";
        m.files().createFolder(SafePath("assets/engines"));
        m.files().writeAll(SafePath(file), std::string("123"));
        m.start();
        m.step(4);
        EXPECT_EQ(m.prefs().getInt("gameversion"), 33);
        EXPECT_FALSE(m.files().exists(SafePath(file))) << stored;
        for (int v = 0; v <= 10; ++v) EXPECT_EQ(m.prefs().getInt("camera" + std::to_string(v)), 1) << v;
        // The scene starts twice here, but the gate has already stored 33 by the second start, so
        // the notice is not repeated.
        EXPECT_EQ(m.toasts().shown().size(), 1u);
        EXPECT_EQ(m.toasts().shown()[0].text,
                  "Some of your downloaded assets are incompatible with this latest version. They have been deleted.");
        // On a first start the stamp is there after three frames; here the reload has begun the
        // sequence again, and after five it is still missing.
        EXPECT_FALSE(m.prefs().hasKey("stored_time"));
        // The reload published the catalogue and made a further train builder.
        EXPECT_TRUE(MenuPLM::catalogueReady());
        EXPECT_EQ(countNamed(m.world(), "TrainManager"), 2u);
    }
}

TEST(MenuStart, AStoredCatalogueRootThatCannotBeLoadedIsTakenFromItsTemplate) {
    MenuWorld m;
    // The current version keeps the gate from deleting the stored file, so the start really tries
    // to load it.
    m.prefs().setInt("gameversion", 33);
    // The catalogue's own descriptor ("gameinfo" in "gameinfo") names this stored file.
    m.files().createFolder(SafePath("assets"));
    // 64 bytes of 'x' make a file that exists but is no loadable bundle, which is a different case
    // from a missing file.
    m.files().writeAll(SafePath("assets/gameinfogameinfo.assetBundles"), std::string(64, 'x'));
    m.start();
    m.step(20);
    ASSERT_TRUE(MenuPLM::catalogueReady());
    EXPECT_EQ(MenuPLM::allAssetManager->gameInfo->name(), "gameinfo(Clone)");
    for (auto& info : MenuPLM::allAssetManager->Infos) EXPECT_TRUE(info);
}

TEST(MenuStart, AReturnFromAGameSceneMakesNoSecondProcessWideObject) {
    MenuWorld m;
    m.start();
    m.step(3);
    // Kept as a raw pointer so that identity can be compared later: a replaced record could have
    // the same name and still pass the count.
    GameData* data = Game::gameData.get();
    m.start();  // the menu scene again, as after a run
    m.step(3);
    for (const char* name : {"GameData", "assetBundleDownload", "AllAssetManager", "TrainManager",
                             "googlePlayServiceObject"})
        EXPECT_EQ(countNamed(m.world(), name), 1u) << name;
    EXPECT_EQ(Game::gameData.get(), data);
    // One for each start, which also shows that the second start ran its sequence and was not
    // skipped.
    EXPECT_EQ(m.prefs().getInt("popCount"), 2);
}

TEST(MenuStart, TheMainMenuIgnoresItsButtonsUntilTheCatalogueIsPublished) {
    MenuWorld m;
    m.start();
    UIManager& ui = m.switcher();
    ASSERT_TRUE(ui.mainmenu);
    // Cleared by hand so that the precondition holds whatever start() has done so far.
    MenuPLM::allAssetManager = nullptr;  // as before the second frame
    ui.mainmenu->ButtonClicked(MainMenu::careermode);
    EXPECT_EQ(ui.currentMenu, MenuType::MainMenu);
    m.step(2);
    ASSERT_TRUE(MenuPLM::catalogueReady());
    ui.mainmenu->ButtonClicked(MainMenu::careermode);
    EXPECT_EQ(ui.currentMenu, MenuType::CarrierSelectionMenu);
    EXPECT_FALSE(ui.mainmenu->gameObject().activeSelf());
}

}  // namespace
}  // namespace vk
