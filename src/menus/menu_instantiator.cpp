// The menu start sequence: engine limits, the menu's cameras and canvases,
// the process-wide objects, the game-version gate, the catalogue load and
// the time-stamp refresh; the catalogue update check nothing starts.
#include "menus/menu_instantiator.h"

#include <algorithm>

#include "content/all_asset_manager.h"
#include "content/asset_bundle_download.h"
#include "content/catalogue.h"
#include "content/game_data.h"
#include "menus/main_menu.h"
#include "menus/menu_bars.h"
#include "menus/menu_plm.h"
#include "menus/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/ui.h"
#include "platform/system/device.h"
#include "platform/system/prefs.h"
#include "platform/system/toast.h"
#include "scene/game.h"
#include "shared/addresses.h"
#include "trains/train_manager.h"

namespace vk {

// Runs the menu's start as a coroutine spread over several frames and loads catalogue objects
// through one shared slot. A load clears tempInfo, sets awaitedId_, subscribes a handler to the
// bundle service's result event and waits until the handler fills tempInfo or flags a failure, so
// loads must follow one another and not overlap. loadAll takes the root first, because its
// children describe the six infos, and publish hands the registry to MenuPLM last. An object named
// GameData tells a later menu start that the process-wide objects exist. DrawScreenRoutine uses
// the same slot and event with its own handler and failure flag.
VK_REGISTER_COMPONENT(MenuInstantiator)

namespace {

// Gives null alike for a missing root, an index past the last child and a child without a
// descriptor; loadCatalogueObject takes null to mean that there is no stored bundle to try.
AssetBundleClass* descriptorOfChild(GameObject* root, size_t i) {
    if (!root || i >= root->children().size()) return nullptr;
    return root->children()[i]->getComponent<AssetBundleClass>();
}

// Without a toast service the message goes to the log, so callers need not test for one.
void toast(World& w, const char* text, ToastLength length) {
    if (Toasts* t = w.service<Toasts>()) t->show(text, length);
    else log::info(std::string("toast: ") + text);
}

}  // namespace

// A first run has no stored number: it writes the present one and gets 0. An older number is
// sorted into a band and then overwritten, so one change is reported once. With 25 stored, 25 is
// not below 24 but is below 27, so the flag is 2; 30 gives 3, and 33 or more gives 0 without a
// write. startSequenceCo only asks whether the flag is 0.
int MenuInstantiator::gameVersionGate(Preferences& prefs) {
    if (!prefs.hasKey("gameversion")) {
        prefs.setInt("gameversion", kGameVersion);
        return 0;
    }
    int32_t stored = prefs.getInt("gameversion");
    if (stored >= kGameVersion) return 0;
    int flag = stored < 24 ? 1 : stored < 27 ? 2 : 3;
    prefs.setInt("gameversion", kGameVersion);
    return flag;
}

Co MenuInstantiator::startSequenceCo() {
    // First frame, at every menu start.
    UpdateCount = 0;
    running = false;
    if (Device* device = world().service<Device>()) {
        QualitySettings q = device->quality();
        q.targetFrameRate = -1;
        q.vSyncCount = 0;
        q.antiAliasing = 0;
        device->setQuality(q);
    }
    if (GameObject* preview = world().instantiateTemplate("QRCamera")) {
        MyMenu::MenuSceneCamera = preview;
        preview->setActive(false);
    }
    if (GameObject* panel = loadingMenu.get()) world().destroy(*panel);
    if (!world().find("googlePlayServiceObject")) {
        // Kept at once: it lives for the process either way, and a menu scene
        // reloaded without a run between finds it in place.
        GameObject& gps = world().create("googlePlayServiceObject");
        world().keepAcrossLoads(gps);
        googlePlayServiceObject = &gps;
    }
    // GameData is made further down and kept across loads, so finding it means an earlier start
    // got that far. Going on would make the process-wide objects a second time.
    if (world().find("GameData")) {
        // A return from a game scene: the process-wide objects are in place.
        LoadMenu();
        co_await waitSeconds(2.0f);
        co_await nextFrame();
        co_return;
    }
    LoadMenu();
    co_await nextFrame();

    // Second frame: the first start of the process.
    GameObject& data = world().create("GameData");
    Game::gameData = &data.addComponent<GameData>();
    world().keepAcrossLoads(data);
    GameObject& service = world().create("assetBundleDownload");
    MenuPLM::assetBundleDownload = &service.addComponent<AssetBundleDownload>();
    world().keepAcrossLoads(service);
    // If this template is missing, GameInfoAssetBundle stays empty and the root comes from its
    // built-in template, as there is no descriptor to look up in the store.
    if (GameObject* descriptor = world().instantiateTemplate(AllAssetManager::kCatalogueDescriptorTemplate)) {
        world().keepAcrossLoads(*descriptor);
        MenuPLM::GameInfoAssetBundle = descriptor->getComponent<AssetBundleClass>();
    }
    GameObject& registryObject = world().create("AllAssetManager");
    // loadAll and publish reach the registry through this handle, so it must be set before they
    // run.
    temp_allAssetManager = &registryObject;
    AllAssetManager& registry = registryObject.addComponent<AllAssetManager>();
    const Addresses& addresses = Addresses::get(world());
    registry.serverLinks = addresses.contentServers;
    registry.webServiceBase = addresses.webService;
    registry.Infos = {};

    Preferences* prefs = world().service<Preferences>();
    int flag = prefs ? gameVersionGate(*prefs) : 0;
    // After a version change the stored bundles are passed over and the built-in templates fill
    // the catalogue, so nothing stored by the older version is instantiated ahead of the deletion
    // below.
    co_await loadAll(flag == 0);
    makeTrainManager();
    co_await nextFrame();

    // Third frame.
    if (flag != 0) {
        if (AllAssetManager* r = MenuPLM::allAssetManager.get()) r->deleteAllAssets();
        // Started as a sequence of its own and not awaited: the steps below do not wait for the
        // reload to end.
        startSequence(loadInfos());
        if (prefs)
            for (int v = 0; v <= 10; ++v) prefs->setInt("camera" + std::to_string(v), 1);
        toast(world(), "Some of your downloaded assets are incompatible with this latest version. They have been deleted.",
              ToastLength::Long);
    } else {
        DownloadAssets();
    }
    co_await nextFrame();
}

// Fills the registry one object at a time, as every load uses the same tempInfo and awaitedId_. If
// the root cannot be made, the method ends before publish. An info that cannot be made leaves its
// place in Infos as it was, and the catalogue is still published.
Co MenuInstantiator::loadAll(bool fromStore) {
    AllAssetManager* registry = temp_allAssetManager ? temp_allAssetManager->getComponent<AllAssetManager>() : nullptr;
    if (!registry) co_return;
    co_await loadCatalogueObject(MenuPLM::GameInfoAssetBundle.get(), fromStore, -1);
    GameObject* root = tempInfo.get();
    if (!root) {
        log::error("menu start: the catalogue root cannot be made");
        co_return;
    }
    world().keepAcrossLoads(*root);
    registry->gameInfo = root;
    for (int i = 0; i < 6; ++i) {
        // Child i of the root describes info i, so the order of the root's children must match
        // Infos and kInfoTemplates.
        co_await loadCatalogueObject(descriptorOfChild(registry->gameInfo.get(), static_cast<size_t>(i)), fromStore, i);
        if (GameObject* info = tempInfo.get()) {
            info->transform().setParent(&temp_allAssetManager->transform(), false);
            registry->Infos[static_cast<size_t>(i)] = info;
        }
    }
    publish();
}

Co MenuInstantiator::loadCatalogueObject(AssetBundleClass* descriptor, bool fromStore, int templateIndex) {
    // Cleared first, because the wait and the callers read a live tempInfo as success, and the
    // object of the previous load would pass for this one. It stays null if both the store and the
    // template fail.
    tempInfo = nullptr;
    AssetBundleDownload* service = MenuPLM::assetBundleDownload.get();
    if (descriptor && fromStore && service && service->checkIfLocal(*descriptor)) {
        awaitedId_ = descriptor->id;
        awaitedFailed_ = false;
        // Subscribed before the load is asked for, so a result raised inside loadFromLocal itself
        // is not missed; the awaited id and the failure flag are set earlier for the same reason.
        service->downloadResultEvent.subscribe([this](const DownloadResultDataNew& r) { OnLoadComplete(r); }, this);
        service->loadFromLocal(*descriptor, BundleType::Manual);
        co_await waitUntil([this] { return tempInfo.alive() || awaitedFailed_; });
        if (!tempInfo)
            log::info("menu start: the stored catalogue object " + std::to_string(descriptor->id) +
                      " cannot be loaded; its built-in template is used");
    }
    if (!tempInfo) {
        if (templateIndex < 0) {
            if (GameObject* root = world().instantiateTemplate(AllAssetManager::kCatalogueTemplate)) tempInfo = root;
        } else {
            tempAssetIns(templateIndex);
        }
    }
}

// An index outside 0 to 5 or a missing template leaves tempInfo alone; loadCatalogueObject has
// cleared it, so its caller then sees null.
void MenuInstantiator::tempAssetIns(int i) {
    if (i < 0 || i >= 6) return;
    if (GameObject* info = world().instantiateTemplate(AllAssetManager::kInfoTemplates[i])) tempInfo = info;
}

// Puts a copy in the world instead of handing out the bundle's own asset. Setting tempInfo is what
// ends the wait in the loading coroutine.
void MenuInstantiator::instantiateInto(const GameObject& original, const char* suffix) {
    GameObject& copy = world().instantiate(original);
    copy.setName(copy.name() + suffix);
    tempInfo = &copy;
}

void MenuInstantiator::OnLoadComplete(const DownloadResultDataNew& result) {
    // Only the result of the load asked for: every transfer's result reaches
    // every subscriber.
    if (result.id != awaitedId_) return;
    // The handler is removed once the awaited result is in, and the next load subscribes afresh.
    // Otherwise handlers would pile up and each would make its own copy.
    if (AssetBundleDownload* service = MenuPLM::assetBundleDownload.get())
        service->downloadResultEvent.unsubscribeOwner(this);
    // A success without an asset is treated as a failure; if neither tempInfo nor the flag were
    // set, the waiting coroutine would never go on.
    if (result.success && result.asset) {
        instantiateInto(*result.asset, "local_version");
        return;
    }
    awaitedFailed_ = true;
    if (running)
        if (UIManager* ui = MenuPLM::uiManager.get(); ui && ui->mainmenu) ui->mainmenu->refreshStoreBadge();
}

void MenuInstantiator::publish() {
    AllAssetManager* registry = temp_allAssetManager ? temp_allAssetManager->getComponent<AllAssetManager>() : nullptr;
    if (!registry) return;
    world().keepAcrossLoads(*temp_allAssetManager);
    // catalogueReady can turn true from here on, so loadAll calls publish only after the root and
    // the infos have been dealt with.
    MenuPLM::allAssetManager = registry;
    log::info("menu start: catalogue published");
}

void MenuInstantiator::makeTrainManager() {
    GameObject* builder = world().instantiateTemplate("TrainManager");
    if (!builder) return;
    builder->setName("TrainManager");
    world().keepAcrossLoads(*builder);
    Game::trainManager = builder->getComponent<TrainManager>();
}

Co MenuInstantiator::loadInfos() {
    // Stored bundles are allowed this time, unlike in the first load after a version change.
    co_await loadAll(true);
    makeTrainManager();
    co_await nextFrame();
}

// Only top-level objects of the active scene are looked at. The handle is cleared first, so a
// scene without the canvas leaves it null instead of pointing at an earlier one.
void MenuInstantiator::LoadMenu() {
    // The scene's own canvas: a kept one of an earlier switch may carry the name too.
    secondaryMenu = nullptr;
    for (auto& root : world().activeScene().roots())
        if (root->name() == "secondaryCanvas") {
            secondaryMenu = root.get();
            break;
        }
    if (UiSystem* ui = world().service<UiSystem>()) ui->forceUpdateCanvases();
}

void MenuInstantiator::DownloadAssets() { refreshStoredTime(world(), timeCalculation); }

// Pairs the children of both roots by index. Any difference sets the flag, a lower server version
// too: 4 against 3 gives true. A child or descriptor missing on either side gives false, and that
// info is then left as it is.
void MenuInstantiator::CheckVersionGameInfo(const GameObject& oldGameInfo, const GameObject& newGameInfo) {
    for (size_t i = 0; i < downloadInfoCheck.size(); ++i) {
        auto* a = i < oldGameInfo.children().size() ? oldGameInfo.children()[i]->getComponent<AssetBundleClass>() : nullptr;
        auto* b = i < newGameInfo.children().size() ? newGameInfo.children()[i]->getComponent<AssetBundleClass>() : nullptr;
        downloadInfoCheck[i] = a && b && a->version != b->version;
    }
}

// Differs from OnLoadComplete in the name suffix and in the flag: a failure goes to downFailed_,
// which the fetch step waits on.
void MenuInstantiator::OnDownLoadComplete(const DownloadResultDataNew& result) {
    if (result.id != awaitedId_) return;
    if (AssetBundleDownload* service = MenuPLM::assetBundleDownload.get())
        service->downloadResultEvent.unsubscribeOwner(this);
    if (result.success && result.asset) {
        instantiateInto(*result.asset, "server_version");
        return;
    }
    downFailed_ = true;
    if (running)
        if (UIManager* ui = MenuPLM::uiManager.get(); ui && ui->mainmenu) ui->mainmenu->refreshStoreBadge();
}

Co MenuInstantiator::DrawScreenRoutine() {
    download_at_first_entry = true;
    running = true;
    Preferences* prefs = world().service<Preferences>();
    UpdateCount = prefs ? prefs->getInt("updateCount") : 0;
    download_at_first_entry = false;
    AllAssetManager* registry = MenuPLM::allAssetManager.get();
    AssetBundleDownload* service = MenuPLM::assetBundleDownload.get();
    AssetBundleClass* rootDescriptor = MenuPLM::GameInfoAssetBundle.get();
    // The early way out: it ends the running state and refreshes the badge but does not write
    // updateCount.
    auto finish = [this] {
        running = false;
        if (UIManager* ui = MenuPLM::uiManager.get(); ui && ui->mainmenu) ui->mainmenu->refreshStoreBadge();
    };
    if (!registry || !service || !rootDescriptor || !registry->gameInfo) {
        finish();
        co_return;
    }
    // One server copy at a time; a failed or missing one ends the check
    // (the transfer's own stall limit bounds the wait).
    auto fetch = [this, service](AssetBundleClass& descriptor) -> Co {
        tempInfo = nullptr;
        downFailed_ = false;
        awaitedId_ = descriptor.id;
        service->downloadResultEvent.subscribe([this](const DownloadResultDataNew& r) { OnDownLoadComplete(r); }, this);
        service->downloadAsset(descriptor, BundleType::Permanent);
        double until = world().time().unscaledTime + kUpdateCheckTimeout;
        co_await waitUntil([this, until] {
            return tempInfo.alive() || downFailed_ || world().time().unscaledTime >= until;
        });
        // After a timeout the handler is still subscribed, and a late result with the same id
        // would still fill tempInfo.
        if (!tempInfo) service->downloadResultEvent.unsubscribeOwner(this);
    };
    registry->gameInfo->setName(registry->gameInfo->name() + "scene version");
    co_await fetch(*rootDescriptor);
    GameObject* serverRoot = tempInfo.get();
    if (!serverRoot) {
        log::info("catalogue update check: the server's catalogue cannot be fetched");
        finish();
        co_return;
    }
    // Must come before the old root is destroyed, since it reads that root's children.
    CheckVersionGameInfo(*registry->gameInfo, *serverRoot);
    world().destroy(*registry->gameInfo);
    world().keepAcrossLoads(*serverRoot);
    registry->gameInfo = serverRoot;

    for (size_t i = 0; i < downloadInfoCheck.size(); ++i) {
        if (!downloadInfoCheck[i]) continue;
        AssetBundleClass* infoDescriptor = descriptorOfChild(serverRoot, i);
        GameObject* current = registry->Infos[i].get();
        if (!infoDescriptor || !current) continue;
        co_await fetch(*infoDescriptor);
        GameObject* serverInfo = tempInfo.get();
        if (!serverInfo) {
            log::info("catalogue update check: info " + std::to_string(i) + " cannot be fetched");
            // Infos replaced so far stay in place, and the count reached is still stored below.
            break;
        }
        size_t ours = current->children().size(), theirs = serverInfo->children().size();
        // Only the entries both copies have are paired (a shorter server copy
        // is not read past its end).
        for (size_t k = 0; k < std::min(ours, theirs); ++k) {
            auto* mine = current->children()[k]->getComponent<AssetBundleClass>();
            auto* server = serverInfo->children()[k]->getComponent<AssetBundleClass>();
            if (!mine || !server || server->downloadState == DownloadState::built_in) continue;
            if (!AssetBundleDownload::storedFileExists(world(), *server) || mine->version >= server->version) continue;
            ++UpdateCount;
            // With our version 3 and a supported version of 4, 3 is below 4 and the local data is
            // deleted; with a supported version of 2 the data stays and the entry's AssetState
            // becomes 1. Both cases have been counted as one update.
            if (mine->version < server->supported_bundle_version) service->deleteLocalData(*mine);
            else if (prefs) prefs->setInt("AssetState" + std::to_string(server->id), 1);
        }
        // Entries the server has beyond ours count one each: 8 here against 10 there adds 2.
        if (theirs > ours) UpdateCount += static_cast<int32_t>(theirs - ours);
        // Destroyed only after the loop, which reads this object's children.
        world().destroy(*current);
        serverInfo->transform().setParent(&registry->gameObject().transform(), false);
        registry->Infos[i] = serverInfo;
    }
    if (prefs) prefs->setInt("updateCount", UpdateCount);
    if (UIManager* ui = MenuPLM::uiManager.get(); ui && ui->mainmenu) ui->mainmenu->refreshStoreBadge();
    co_await nextFrame();
    running = false;
}

void MenuInstantiator::ServerBusyToast() {
    UIManager* ui = MenuPLM::uiManager.get();
    // The toast is held back only while the main menu is the current screen; without a screen
    // switcher it is shown.
    if (ui && ui->currentMenu == MenuType::MainMenu) return;
    toast(world(), "Our servers might be Busy, please try later", ToastLength::Short);
}

void MenuInstantiator::Gamesave() {
    saveData.chapterClass.clear();
    Preferences* prefs = world().service<Preferences>();
    for (size_t i = 0; i < chapterData.size(); ++i) {
        saveData.chapterClass.push_back(Chapterdata{});
        for (int32_t j = 0; j < chapterData[i]; ++j)
            if (prefs) (void)prefs->getInt("ChapterLevelSucess" + std::to_string(i) + std::to_string(j));
    }
    storeCareerProgress(world(), saveData);
}

}  // namespace vk
