/*
 * Builds a run's scene in one coroutine, begun by start() once the menu's data has been handed
 * over. bootstrap() goes through its numbered steps in a fixed order: each makes or finds an
 * object, stores a handle to it in a static member of Game and, in most cases, hangs it under the
 * GameScene root. A required piece that is missing is reported through Game::failRun and ends the
 * coroutine, so the later steps do not run. Whether the route is downloaded is settled once at the
 * top; it then decides how passengers and the career object are found and whether details are
 * trimmed.
 */
#include "scene/gameinstantiator.h"

#include <algorithm>

#include "content/all_asset_manager.h"
#include "content/catalogue.h"
#include "content/city_class.h"
#include "content/game_data.h"
#include "menus/menu_plm.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/media/render.h"
#include "platform/system/prefs.h"
#include "presentation/camera_controls.h"
#include "presentation/render_cam_script.h"
#include "scene/chapter_experience.h"
#include "scene/game.h"
#include "scene/people_new.h"
#include "track/game_controller.h"
#include "track/track_type.h"
#include "trains/crash_manager.h"
#include "trains/input_controller.h"
#include "trains/message_system.h"
#include "trains/messaging_system.h"

namespace vk {

// At graphics 1 by day, details 0 and 1 stay and 2 goes; at night the level is ignored and only 0
// stays. A negative level is tested before the cast, because -1 as size_t is the largest value and
// would keep everything.
bool Gameinstantiator::destroysDetail(size_t j, int graphics, TimeOfDay time) {
    if (time == TimeOfDay::Night) return j != 0;
    return graphics < 0 || j > static_cast<size_t>(graphics);
}

// The position j in a set is the detail's level, so the list is walked by index and left at its
// length. Empty entries are skipped and not counted.
int Gameinstantiator::trim(World& world, AssetDetail& detail, int graphics, TimeOfDay time) {
    int gone = 0;
    for (TrackSetDetail& set : detail.assets)
        for (size_t j = 0; j < set.details.size(); ++j)
            if (GameObject* d = set.details[j].get(); d && destroysDetail(j, graphics, time)) {
                world.destroy(*d);
                ++gone;
            }
    return gone;
}

// Falls back to 1 when there is no preferences service. A stored 5 gives 2 and a stored -3 gives
// 0; the stored value itself is not rewritten.
int Gameinstantiator::graphicsLevel(World& world) {
    Preferences* p = world.service<Preferences>();
    const int g = p ? p->getInt("graphics", 1) : 1;
    if (g >= 0 && g <= 2) return g;
    // A level outside 0..2 would keep every detail (or, below 0, drop even
    // detail 0 by day): take the nearest level.
    const int c = std::clamp(g, 0, 2);
    log::warning("graphics level " + std::to_string(g) + " is not 0 to 2; using " + std::to_string(c));
    return c;
}

bool Gameinstantiator::downloadedRoute() {
    const GameData& gd = deref(Game::gameData.get());
    const AllAssetManager& am = deref(MenuPLM::allAssetManager.get());
    const Routeinfo& ri = deref(deref(am.Infos[static_cast<size_t>(AssetBundleType::route)].get()).getComponent<Routeinfo>());
    const size_t r = static_cast<size_t>(gd.route);
    // An index equal to the size is refused too: with three routes, 0 to 2 pass and 3 throws.
    // bootstrap() catches the exception and gives the run up with its text.
    if (static_cast<int32_t>(gd.route) < 0 || r >= ri.routeClass.size())
        throw std::out_of_range("route " + std::to_string(static_cast<int>(gd.route)) + " is not in the catalogue");
    return deref(deref(ri.routeClass[r].get()).getComponent<AssetBundleClass>()).downloadState != DownloadState::built_in;
}

void Gameinstantiator::start() {
    // bootstrap() dereferences both handles without testing them again, so both must be set before
    // it starts.
    if (!Game::gameData || !MenuPLM::allAssetManager) {
        log::info("no run was handed over; the game scene stays as loaded");
        return;
    }
    startSequence(bootstrap());
}

// On a missing template this reports the failure but cannot stop the caller: bootstrap() has to
// test for null and co_return itself.
GameObject* Gameinstantiator::make(const char* templatePath) {
    GameObject* o = world().instantiateTemplate(templatePath);
    if (!o) Game::failRun(world(), std::string("no template \"") + templatePath + "\"");
    return o;
}

Co Gameinstantiator::bootstrap() {
    World& w = world();
    // The waits further down take any text in startFailure as a sign that this run has failed, so
    // text left from an earlier run would end them at once.
    Game::startFailure.clear();
    // The message board's queue is class-wide: what the last scene left
    // queued would be shown on this scene's board before it is set up.
    MessageSystem::queue.clear();
    MessageSystem::messageDisplayed = false;
    const GameData& gd = *Game::gameData;
    bool downloaded = false;
    // The route is looked up before any object is created, so a bad route number gives up before
    // there is a GameScene. The catch keeps the exception from leaving the coroutine.
    try {
        routeinfo = deref(MenuPLM::allAssetManager->Infos[static_cast<size_t>(AssetBundleType::route)].get()).getComponent<Routeinfo>();
        downloaded = downloadedRoute();
    } catch (const std::exception& e) {
        Game::failRun(w, e.what());
        co_return;
    }
    // 1
    if (gd.route == Route::Mumbai) AllRouteAsset = w.find("VKR_MK3");
    if (AudioSystem* audio = w.service<AudioSystem>()) audio->setListenerVolume(0);
    GameObject& root = w.create("GameScene");
    Game::GameScene = &root;
    // The network's binder belongs to the scene; a scene loaded without one
    // gets it here, at its start, as it would have had it.
    if (!w.findComponent<GameController>()) w.create("GameController").addComponent<GameController>();
    co_await nextFrame();
    // 2
    GameObject& tier = w.create("TierData", &root.transform());
    Game::tierData = &tier.addComponent<TierData>();
    if (GameObject* ts = w.find("TrackSet")) {
        Game::trackSetData = ts->getComponent<TrackSetData>();
        Game::trackSet = ts->getComponent<TrackSet>();
    }
    GameObject* hud = make("InputController");
    if (!hud) co_return;
    Game::inputController = hud->getComponent<InputController>();
    if (!Game::inputController) {
        Game::failRun(w, "the template \"InputController\" has no InputController");
        co_return;
    }
    hud->transform().setLocalScale({0, 0, 0});
    co_await nextFrame();
    // 3
    GameObject* readouts = hud->findChild("MessagingSystem");
    if (!readouts || !readouts->getComponent<MessagingSystem>()) {
        Game::failRun(w, "the head-up display has no \"MessagingSystem\"");
        co_return;
    }
    Game::messagingSystem = readouts->getComponent<MessagingSystem>();
    readouts->transform().setParent(&root.transform());
    co_await nextFrame();
    // 4
    GameObject* rig = make("RenderTrainCam");
    if (!rig) co_return;
    Game::RenderTrainCamParent = rig;
    // Both paths run through the rig's Camera child. They are resolved before the target is moved
    // under the root, after which its path would no longer find it.
    GameObject* target = rig->findPath("Camera/RenderCamTarget");
    GameObject* caption = rig->findPath("Camera/renderTop/RenderCamText");
    Game::RenderCamTarget = target;
    Game::RenderCamText = caption ? caption->getComponent<TextMesh>() : nullptr;
    Game::renderCamScript = rig->getComponent<RenderCamScript>();
    if (!target || !Game::RenderCamText || !Game::renderCamScript) {
        Game::failRun(w, "the inset rig \"RenderTrainCam\" lacks its camera target, caption or script");
        co_return;
    }
    rig->transform().setParent(&root.transform());
    // The target becomes a sibling of the rig, so moving the rig no longer moves the target.
    target->transform().setParent(&root.transform());
    co_await nextFrame();
    // 5
    GameObject* script = make("GameScript");
    if (!script) co_return;
    if (!script->getComponent<Game>()) {
        Game::failRun(w, "the template \"GameScript\" has no Game");
        co_return;
    }
    script->transform().setParent(&root.transform());
    co_await nextFrame();
    // 6
    if (!downloaded) {
        if (GameObject* pm = w.find("PeopleManager")) Game::peopleManagerNew = pm->getComponent<PeopleNew>();
    } else {
        float waited = 0;
        GameObject* pm = nullptr;
        while (!(pm = w.find("Assets_Parent/PeopleManager(Clone)"))) {
            if (!Game::startFailure.empty()) co_return;
            // The limit is tested before the next frame's time is added. With frames of 0.5 s, 120
            // of them give exactly 60, which still passes; the 121st gives 60.5 and the run is
            // given up.
            if (waited > kRouteObjectSeconds) {
                Game::failRun(w, "the route's objects never arrived");
                co_return;
            }
            co_await nextFrame();
            // Unscaled time keeps the limit in real seconds even if the game's time scale is
            // slowed or stopped.
            waited += w.time().unscaledDeltaTime;
        }
        Game::peopleManagerNew = pm->getComponent<PeopleNew>();
    }
    // 7
    GameObject* crash = make("CrashManager");
    if (!crash) co_return;
    Game::crashManager = crash->getComponent<CrashManager>();
    if (!make("Assets/UISoundObject")) co_return;
    GameObject* camera = make("Assets/Main Camera");
    if (!camera) co_return;
    camera->transform().setParent(&root.transform());
    // 8
    if (!downloaded) {
        const int g = graphicsLevel(w);
        int gone = 0;
        // The walk goes from the route object through its RouteAssetType to each kind's
        // AssetDetail. A link that is absent adds nothing, and the total is logged even when it is
        // 0.
        if (GameObject* route = AllRouteAsset.get())
            if (auto* kinds = route->getComponent<RouteAssetType>())
                for (auto& kind : kinds->AssetTypeData)
                    if (GameObject* k = kind.get())
                        if (auto* detail = k->getComponent<AssetDetail>()) gone += trim(w, *detail, g, gd.time);
        log::info("route details trimmed: " + std::to_string(gone) + " go at graphics " + std::to_string(g));
    }
    // 9-10
    if (Game::gamemode != GameMode::career_mode) {
        co_await waitSeconds(1);
    } else {
        GameObject* career = downloaded ? w.find("Assets_Parent/CareerObject(Clone)") : w.find("CareerObject");
        ChapterExperienceMechanism* logic = career ? career->getComponent<ChapterExperienceMechanism>() : nullptr;
        Game::experience = logic;
        // Missing career logic is not fatal, unlike a missing template: Game::experience stays
        // null and the run continues.
        if (!logic) {
            log::warning("no career logic on \"CareerObject\"; the career run goes on without it");
            co_await waitSeconds(1);
        } else {
            // This wait has no time limit; it ends when the rig holds the player's train or when
            // the run fails. The handles are read afresh every frame, since the objects behind
            // them may go away between frames.
            while (Game::startFailure.empty()) {
                InputController* ic = Game::inputController.get();
                CameraControls* cams = ic ? ic->cameracontrols.get() : nullptr;
                if (cams && cams->train_player) break;
                co_await nextFrame();
            }
            if (!Game::startFailure.empty()) co_return;
            // The handle is read again instead of using the pointer taken before the wait, because
            // the object may have been destroyed in the frames between.
            if (ChapterExperienceMechanism* e = Game::experience.get()) e->Init();
            co_await waitSeconds(1);
        }
    }
    // 11: a garbage collection has nothing to collect here.
}

VK_REGISTER_COMPONENT(Gameinstantiator)

}  // namespace vk
