// The main menu: mode buttons, dialogs, the rate prompt and the store badge.
#include "menus/main_menu.h"

#include "menus/menu_bars.h"
#include "menus/menu_plm.h"
#include "menus/play_now.h"
#include "menus/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/system/device.h"
#include "platform/system/prefs.h"
#include "services/ad_script.h"
#include "shared/addresses.h"

namespace vk {

VK_REGISTER_COMPONENT(MainMenu)

void MainMenu::describe(Fields<MainMenu>& f) {
    f.field("btns", &MainMenu::btns)
        .field("exitMenu", &MainMenu::exitMenu)
        .field("rateMenu", &MainMenu::rateMenu)
        .field("updateMenu", &MainMenu::updateMenu)
        .field("exit_yes", &MainMenu::exit_yes)
        .field("exit_no", &MainMenu::exit_no)
        .field("rate_yes", &MainMenu::rate_yes)
        .field("rate_no", &MainMenu::rate_no)
        .field("update_yes", &MainMenu::update_yes)
        .field("update_no", &MainMenu::update_no)
        .field("PLM", &MainMenu::PLM)
        .field("gameTitles", &MainMenu::gameTitles)
        .field("StoreCountImage", &MainMenu::StoreCountImage)
        .field("storecount", &MainMenu::storecount);
}

// The loading bar covers the menu while Init binds the dialogs. The mode buttons are bound later
// by butn, which also takes the bar away.
void MainMenu::DrawScreen() {
    UIManager* ui = uiManager();
    if (ui) setShown(ui->LoadingBar, true);
    Init();
    Show();
    startSequence(butn());
    log::info("menu: main menu shown");
}

// Until the half second has passed the mode buttons have no handler from this draw. The index is
// captured by value, so each button keeps its own k; buttons past the fifth stay unbound.
Co MainMenu::butn() {
    co_await waitSeconds(0.5f);
    for (int k = 0; k < static_cast<int>(btns.size()) && k < 5; ++k)
        bindClick(btns[static_cast<size_t>(k)], [this, k] { ButtonClicked(k); });
    if (UIManager* ui = uiManager()) setShown(ui->LoadingBar, false);
}

// Puts the exit dialog back to closed on every draw, flag and object together, since ButtonClicked
// and Exitmenu both go by the flag.
void MainMenu::Init() {
    is_exitMenu = false;
    setShown(exitMenu, false);
    bindClick(exit_yes, [this] { quit(); });
    bindClick(exit_no, [this] { ExitNo(); });
    bindClick(rate_yes, [this] { ratePopYes(); });
    bindClick(rate_no, [this] { ratePopNo(); });
    UIManager* ui = uiManager();
    bindClick(update_yes, [ui] { if (ui) ui->AppUpdates(); });
    bindClick(update_no, [ui] { if (ui) ui->Later(); });
    bindClick(PLM, [this] { AppUpdatePlm(); });

    // The prompt appears only at a count of exactly 12 and resets it, so the count must reach 12
    // again before the next one. A stored "nothanks" keeps it away.
    if (Preferences* prefs = world().service<Preferences>();
        prefs && prefs->getInt("popCount") == 12 && prefs->getInt("nothanks") == 0) {
        prefs->setInt("popCount", 0);
        setShown(rateMenu, true);
    }
    bottomBarRef = bottomBar();
    if (bottomBarRef) bottomBarRef->gameObject().setActive(false);
    if (ui)
        if (GameObject* store = ui->screenObject(MenuType::DownloadManager)) store->setActive(true);
}

void MainMenu::ButtonClicked(int index) {
    if (bottomBarRef) setShown(bottomBarRef->play, false);
    // Clicks do nothing while the catalogue isn't ready or the exit dialog is open.
    if (!MenuPLM::catalogueReady() || is_exitMenu) return;
    UIManager* ui = uiManager();
    if (!ui) return;
    switch (index) {
    case careermode:
        ClearScreen();
        ui->DrawMenu(MenuType::CarrierSelectionMenu);
        break;
    // Play-now is drawn before the loading screen because drawing it is what settles runChosen,
    // which is read straight afterwards. This menu has already been hidden by then, so the failing
    // case has to draw it again.
    case playnowmode:
        ClearScreen();
        ui->DrawMenu(MenuType::Playnow);
        // Play-now may find no run to draw (it told the player why): the
        // player stays on this menu instead of a loading screen without one.
        if (ui->playNow && !ui->playNow->runChosen) {
            ui->DrawMenu(MenuType::MainMenu);
            break;
        }
        ui->DrawMenu(MenuType::LoadingScreen);
        break;
    case drivemode:
        ClearScreen();
        ui->DrawMenu(MenuType::TrainSelectionMenu);
        break;
    case storemode:
        // The store treats a draw that follows the main menu as the entry
        // from it.
        ClearScreen();
        ui->DrawMenu(MenuType::DownloadManager);
        break;
    case settingmode:
        ClearScreen();
        ui->DrawMenu(MenuType::OptionsMenu);
        break;
    default:
        break;
    }
}

void MainMenu::ClearScreen() { gameObject().setActive(false); }

// The first call opens the dialog; a second one while it is open quits, as does any call before
// the catalogue is ready.
void MainMenu::Exitmenu() {
    if (AdScript* ads = UIManager::adObject.get()) ads->RequestInterstitial();
    if (is_exitMenu || !MenuPLM::catalogueReady()) {
        quit();
        return;
    }
    is_exitMenu = true;
    setShown(exitMenu, true);
    Preferences* prefs = world().service<Preferences>();
    // The ad is shown over the dialog only when the stored "showAd" is 1. A missing preferences
    // service or ad object simply means no ad.
    if (prefs && prefs->getInt("showAd") == 1)
        if (AdScript* ads = UIManager::adObject.get()) ads->ShowInterstitial();
}

void MainMenu::ExitNo() {
    if (AdScript* ads = UIManager::adObject.get()) ads->RequestInterstitial();
    // Clearing the flag makes the mode buttons respond again; left set, the next Exitmenu call
    // would quit instead of asking.
    is_exitMenu = false;
    setShown(exitMenu, false);
}

void MainMenu::ExitYes() { quit(); }

// The answer is stored before the store page opens, so the prompt stays away even if there is no
// device service to open it.
void MainMenu::ratePopYes() {
    if (Preferences* prefs = world().service<Preferences>()) prefs->setInt("nothanks", 1);
    setShown(rateMenu, false);
    if (Device* device = world().service<Device>()) device->openUrl(UIManager::gameStoreLink());
}

// Stores nothing, so the prompt can return once the count reaches 12 again.
void MainMenu::ratePopNo() { setShown(rateMenu, false); }

void MainMenu::AppUpdatePlm() {
    if (Device* device = world().service<Device>()) device->openUrl(otherProductLink());
}

// A missing preferences service counts as 0. The text is set even then, but the badge shows only
// from 1 upwards.
void MainMenu::refreshStoreBadge() {
    Preferences* prefs = world().service<Preferences>();
    int32_t count = prefs ? prefs->getInt("updateCount") : 0;
    if (storecount) storecount->setText(std::to_string(count));
    setShown(StoreCountImage, count >= 1);
}

std::string MainMenu::otherProductLink() { return Addresses::get(World::current()).otherProductStore; }

// Both the exit dialog and Exitmenu end here. Without a device service only the log line is
// written and the menu stays.
void MainMenu::quit() {
    log::info("menu: quit");
    if (Device* device = world().service<Device>()) device->quit();
}

}  // namespace vk
