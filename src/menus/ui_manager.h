#pragma once
// The menu scene's screen switcher, on the scene object "UIManager" and
// reached as `MenuPLM::uiManager`. `Init` runs once at every menu scene start
// (from the registry binding); `DrawMenu` is the one way any screen, the
// store, the downloads list and the loading screen are shown.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "shared/menu_types.h"

namespace vk {

class AdScript;
class AssetInstaller;
class CareerLevelSelections;
class CareerSelectionMenu;
class DownloadList;
class EngineSelectionMenu;
class LoadingScreen;
class LoadingScreenController;
class MainMenu;
class MenuScreen;
class PlayNow;
class Preferences;
class StoreManager;
class TopBar;

class UIManager : public Component {
    VK_COMPONENT(UIManager)
public:
    static void describe(Fields<UIManager>& f);

    // ---- Authored (scene data)
    // One screen object per MenuType value, at that index.
    std::vector<Ref<GameObject>> MenuList;
    Ref<TopBar> topBar;            // the store screens' top bar
    Ref<GameObject> bottomBar;     // the selection screens' bar (carries a BottomBar)
    Ref<GameObject> bannerbg;      // the banner background, shown by every draw
    Ref<GameObject> commonItems;   // the shared overlay the update dialog's buttons hide
    Ref<GameObject> LoadingBar;    // the busy indicator

    // ---- Kept by the switcher
    MenuType currentMenu = MenuType::MainMenu;   // the screen drawn last
    MenuType previousMenu = MenuType::MainMenu;  // the one drawn before it
    // The screens' components, collected by Init from the list (the screens
    // that are not built yet are bare MenuScreens; their typed handles stay
    // empty until then).
    Ref<MainMenu> mainmenu;
    Ref<EngineSelectionMenu> engineSelectionMenu;
    Ref<PlayNow> playNow;
    Ref<StoreManager> storeManager;
    Ref<AssetInstaller> assetInstaller;
    Ref<CareerSelectionMenu> careerSelectionMenu;
    Ref<CareerLevelSelections> careerLevelSelections;
    Ref<LoadingScreen> loading;
    Ref<LoadingScreenController> lsController;
    Ref<DownloadList> downloadlist;
    // Set once this switcher has requested its interstitial advert.
    bool is_ads = false;
    // The last version check: the server's and the installed version texts
    // and their digit codes (dots removed, read as a whole number).
    std::string latestversionApp, updatedVersionapp;
    int32_t latestversionApp_code = 0, updatedVersionapp_code = 0;

    // The process-wide advert object; none until the first menu start makes
    // it, and none while adverts are off.
    inline static Ref<AdScript> adObject;
    // Set by a game scene's exit while the first return is not yet timed.
    inline static bool check = false;

    // ---- Operations
    void Init();
    // Shows the banner and the title art, keeps the current screen as the
    // previous one, requests the first interstitial of this menu scene, then
    // runs the draw step of the screen at that index. Hides no screen: the
    // caller clears its own first.
    void DrawMenu(MenuType menuType);
    // The draw-step component of a screen (any MenuScreen on its object), or nullptr.
    MenuScreen* screen(MenuType menuType) const;
    template <class T>
    T* screenAs(MenuType menuType) const;
    GameObject* screenObject(MenuType menuType) const;

    // The version check, every tenth menu start.
    void UpdateApp();
    // The feed's answer: the server's current version text, compared with
    // the installed application's.
    void VersiondataEventFired(std::string_view latestVersion);
    void checkVersions(std::string_view latestVersion, std::string_view installedVersion);
    void UpdatedPopUp();
    // The update dialog's accept and decline buttons.
    void AppUpdates();
    void Later();
    // Places the preview camera's "trainPosition" and field of view by the
    // main camera's aspect ratio (nothing calls it).
    void AspectRatioInit();
    void AdScriptInit();

    // Writes the first-run defaults when the marker "initPref1" is absent;
    // true when it wrote them.
    static bool writeFirstRunDefaults(Preferences& prefs);
    // A version text's digit code: every "." removed and the rest read as a
    // decimal whole number; nothing when that is not a number or overflows.
    static std::optional<int32_t> versionCode(std::string_view version);
    // Compares two dotted version texts part by part (1.10 is newer than
    // 1.9.1): below 0 when `a` is older, 0 equal, above 0 newer; nothing when
    // a part is not a whole number.
    static std::optional<int> compareVersions(std::string_view a, std::string_view b);
    // The store page of the game itself (the update dialog and the rate
    // dialog open it); configuration.
    static std::string gameStoreLink();

    // The name of the store screen's object, which stays active beside the
    // other screens.
    static constexpr const char* kStoreScreenName = "MenuState5(StoreManager)";
};

template <class T>
T* UIManager::screenAs(MenuType menuType) const {
    GameObject* o = screenObject(menuType);
    return o ? o->getComponent<T>() : nullptr;
}

}  // namespace vk
