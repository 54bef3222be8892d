// The screen switcher: the menu start's initialisation, the draw entry of
// every screen, the first-run defaults, the start counters and the version
// check's answer.
#include "menus/ui_manager.h"

#include <charconv>

#include "menus/main_menu.h"
#include "menus/menu_bars.h"
#include "menus/menu_screen.h"
#include "menus/play_now.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/system/device.h"
#include "platform/system/prefs.h"
#include "scene/game.h"
#include "services/ad_script.h"
#include "shared/addresses.h"

namespace vk {

VK_REGISTER_COMPONENT(UIManager)

void UIManager::describe(Fields<UIManager>& f) {
    // The strings are registered apart from the C++ identifiers, so renaming a member leaves its
    // registered name as it was.
    f.field("MenuList", &UIManager::MenuList)
        .field("topBar", &UIManager::topBar)
        .field("bottomBar", &UIManager::bottomBar)
        .field("bannerbg", &UIManager::bannerbg)
        .field("commonItems", &UIManager::commonItems)
        .field("LoadingBar", &UIManager::LoadingBar)
        .method("AppUpdates", &UIManager::AppUpdates)
        .method("Later", &UIManager::Later);
}

// The enum value is the list index. A negative value or one past the end gives nullptr, so a
// MenuList shorter than the enum is tolerated and callers must test the result.
GameObject* UIManager::screenObject(MenuType menuType) const {
    int i = static_cast<int>(menuType);
    if (i < 0 || i >= static_cast<int>(MenuList.size())) return nullptr;
    return MenuList[static_cast<size_t>(i)].get();
}

MenuScreen* UIManager::screen(MenuType menuType) const { return screenAs<MenuScreen>(menuType); }

// The steps depend on each other: the mainmenu handle must be set before DrawMenu reaches the
// title art through it, the defaults written before AdScriptInit reads showAd, and the other
// screens switched off before the final draw, which hides none.
void UIManager::Init() {
    MenuScreen::setShown(LoadingBar, false);
    // No immersive mode on the desktop: a window has nothing to hide.
    if (Device* device = world().service<Device>()) device->setSleepTimeout(kSleepNever);

    // The typed handles of the screens built so far (the others come with
    // their screens).
    mainmenu = screenAs<MainMenu>(MenuType::MainMenu);
    playNow = screenAs<PlayNow>(MenuType::Playnow);

    Preferences* prefs = world().service<Preferences>();
    if (prefs) prefs->setInt("popCount", prefs->getInt("popCount") + 1);
    UpdateApp();
    // On a first run this writes showAd as 1, which AdScriptInit reads next. The counters written
    // just above do not make it look like a later run, since only the marker key is tested.
    if (prefs) writeFirstRunDefaults(*prefs);
    AdScriptInit();
    Game::chapteravailable = false;

    // The store object is recognised by its object name, not by its index, so renaming it in the
    // scene would switch it off here with the rest.
    for (auto& ref : MenuList)
        if (GameObject* o = ref.get(); o && o->name() != kStoreScreenName) o->setActive(false);

    // Times the first return from a game scene: with endTime 40 and a clock of 43.5 it stores 3.5.
    // The firstTime key then keeps it from being measured again. The check flag is static, so it
    // outlives the change of scene.
    if (prefs && !prefs->hasKey("firstTime") && check) {
        prefs->setFloat("LoadingTimeSceneToMenu",
                        static_cast<float>(world().time().time) - prefs->getFloat("endTime"));
        prefs->setInt("firstTime", 1);
        check = false;
    }
    DrawMenu(Game::gamemode == GameMode::career_mode ? MenuType::CareerLevelSelection : MenuType::MainMenu);
}

void UIManager::DrawMenu(MenuType menuType) {
    MenuScreen::setShown(bannerbg, true);
    // Must come before currentMenu is overwritten below. Drawing the same screen twice in a row
    // leaves both fields naming that screen.
    previousMenu = currentMenu;
    // The flag is set whether or not an advert object exists, so later draws by this switcher do
    // not try again unless AdScriptInit clears it.
    if (!is_ads) {
        if (AdScript* ads = adObject.get()) ads->RequestInterstitial();
        is_ads = true;
    }
    if (MainMenu* menu = mainmenu.get()) MenuScreen::setShown(menu->gameTitles, true);
    currentMenu = menuType;
    int i = static_cast<int>(menuType);
    // These values are already recorded as current, but no draw step runs for them. The two
    // download values return without a log line, unlike a listed index that has no MenuScreen.
    if (i < 0 || i >= kMenuTypeCount || menuType == MenuType::DownloadManagerList ||
        menuType == MenuType::DownloadManagerDetails)
        return;
    MenuScreen* s = screen(menuType);
    if (!s) {
        log::warning("menu: no screen at list index " + std::to_string(i));
        return;
    }
    s->DrawScreen();
}

void UIManager::UpdateApp() {
    Preferences* prefs = world().service<Preferences>();
    if (!prefs) return;
    int32_t count = prefs->getInt("UpdateVersionCount") + 1;
    prefs->setInt("UpdateVersionCount", count);
    if (count % 10 != 0) return;
    // The version feed is asked here once the online services provide it.
}

void UIManager::VersiondataEventFired(std::string_view latestVersion) {
    checkVersions(latestVersion, Device::applicationVersion());
}

// The server's text is handled first. If it does not parse, the stored code and the
// UpdateAppVersion preference keep their earlier values, though latestversionApp already holds the
// new text. If only the installed text fails, the server's code has been saved but no dialog is
// considered.
void UIManager::checkVersions(std::string_view latestVersion, std::string_view installedVersion) {
    Preferences* prefs = world().service<Preferences>();
    latestversionApp = std::string(latestVersion);
    std::optional<int32_t> latest = versionCode(latestversionApp);
    if (!latest) {
        log::info("version check: \"" + latestversionApp + "\" is not a version");
        return;
    }
    latestversionApp_code = *latest;
    if (prefs) prefs->setInt("UpdateAppVersion", latestversionApp_code);
    updatedVersionapp = std::string(installedVersion);
    std::optional<int32_t> installed = versionCode(updatedVersionapp);
    if (!installed) return;
    updatedVersionapp_code = *installed;
    // Newer is decided part by part (the digit codes put 1.10, 110, below
    // 1.9.1, 191, and make 10.1.2 and 1.0.12 equal).
    UpdatedPopUp();
}

// Works on the two text members, not on the codes, so both must be set first; while either is
// empty the comparison gives nothing and no dialog appears. The installed version is the first
// operand: 1.9.1 against 1.10 compares 9 with 10, gives -1 and opens the dialog.
void UIManager::UpdatedPopUp() {
    std::optional<int> order = compareVersions(updatedVersionapp, latestversionApp);
    if (!order || *order >= 0) return;
    if (MainMenu* menu = mainmenu.get()) MenuScreen::setShown(menu->updateMenu, true);
}

void UIManager::AppUpdates() {
    if (MainMenu* menu = mainmenu.get()) MenuScreen::setShown(menu->updateMenu, false);
    if (Device* device = world().service<Device>()) device->openUrl(gameStoreLink());
    MenuScreen::setShown(commonItems, false);
}

void UIManager::Later() {
    MenuScreen::setShown(commonItems, false);
    if (MainMenu* menu = mainmenu.get()) MenuScreen::setShown(menu->updateMenu, false);
}

void UIManager::AspectRatioInit() {
    GameObject* preview = MyMenu::MenuSceneCamera.get();
    Camera* main = Camera::main(world());
    if (!preview || !main) return;
    float aspect = main->aspect();
    // A narrower main view gets a wider preview angle. The tests run from narrow to wide and the
    // first match wins: 4:3 (1.333) fails 1.26, passes 1.34 and gives 65, while 16:9 (1.778)
    // passes none and gives 50.
    float y = aspect < 1.26f ? -33.0f : -30.0f;
    float fov = aspect < 1.26f ? 70.0f : aspect < 1.34f ? 65.0f : aspect < 1.51f ? 60.0f : aspect < 1.71f ? 55.0f : 50.0f;
    if (GameObject* pos = preview->findChild("trainPosition")) pos->transform().setLocalPosition({0.6f, y, 113.0f});
    if (Camera* cam = preview->getComponent<Camera>()) cam->fieldOfView = fov;
}

void UIManager::AdScriptInit() {
    Preferences* prefs = world().service<Preferences>();
    bool adsOn = prefs && prefs->getInt("showAd") == 1;
    // The flag is static and cleared before the adverts setting is looked at, so a first start
    // with adverts off uses up this branch without making an object. While the flag stays clear,
    // later starts only hide the banner of an object made earlier.
    if (AdScript::adscriptInit) {
        AdScript::adscriptInit = false;
        is_ads = false;
        if (!adsOn) return;
        GameObject* obj = world().instantiateTemplate("Assets/AdObject");
        if (!obj) return;
        // The handle is static and outlives this menu scene, so the object behind it has to
        // survive scene loads as well.
        world().keepAcrossLoads(*obj);
        adObject = obj->getComponent<AdScript>();
        return;
    }
    if (adsOn && adObject) adObject->bannerHide();
}

// The marker alone decides, so a default added to this list later does not reach players whose
// preferences already hold it.
bool UIManager::writeFirstRunDefaults(Preferences& prefs) {
    if (prefs.hasKey("initPref1")) return false;
    prefs.setInt("initPref1", 1);
    prefs.setInt("showAd", 1);
    static constexpr int32_t gameplay[] = {0, 1, 0, 0, 0, 0};
    // Writes gameplay0 to gameplay5, of which only gameplay1 starts at 1. The bound must match the
    // array's length.
    for (int i = 0; i < 6; ++i) prefs.setInt("gameplay" + std::to_string(i), gameplay[i]);
    prefs.setInt("graphics", 1);
    prefs.setFloat("sound0", 0.7f);
    prefs.setFloat("sound1", 0.7f);
    for (int i = 0; i <= 14; ++i) prefs.setInt("camera" + std::to_string(i), 1);
    prefs.setInt("gamedata_weather", 0);
    prefs.setInt("gamedata_time", 0);
    prefs.setInt("gamedata_from", 0);
    prefs.setInt("gamedata_to", 3);
    prefs.setInt("gamedata_engine", 0);
    prefs.setInt("gamedata_coach", 0);
    prefs.setInt("gamedata_noc", 4);
    prefs.setInt("DownloadRange", 0);
    return true;
}

// The parse must use up the whole text: "1.10" becomes 110, but "1.2b" stops at the b and "..."
// leaves no digits, so both give nothing. A code above 2147483647 is refused as out of range.
std::optional<int32_t> UIManager::versionCode(std::string_view version) {
    std::string digits;
    for (char c : version)
        if (c != '.') digits += c;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<int> UIManager::compareVersions(std::string_view a, std::string_view b) {
    // Splits at the dots and gives up on the whole text at the first bad part. An empty part is
    // bad too, so "1..2", "1.2." and an empty text all give nothing.
    auto parts = [](std::string_view v) -> std::optional<std::vector<int64_t>> {
        std::vector<int64_t> out;
        size_t pos = 0;
        for (;;) {
            size_t dot = v.find('.', pos);
            std::string_view part = v.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
            int64_t n = 0;
            auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
            if (part.empty() || ec != std::errc() || end != part.data() + part.size() || n < 0) return std::nullopt;
            out.push_back(n);
            if (dot == std::string_view::npos) return out;
            pos = dot + 1;
        }
    };
    auto pa = parts(a), pb = parts(b);
    if (!pa || !pb) return std::nullopt;
    size_t n = std::max(pa->size(), pb->size());
    for (size_t i = 0; i < n; ++i) {
        // A missing part counts as 0, so 1.2 equals 1.2.0 and is older than 1.2.1. The first part
        // that differs decides.
        int64_t x = i < pa->size() ? (*pa)[i] : 0, y = i < pb->size() ? (*pb)[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// A static function has no component whose world it could ask, so it goes through the current one.
std::string UIManager::gameStoreLink() { return Addresses::get(World::current()).gameStore; }

}  // namespace vk
