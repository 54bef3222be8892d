// The player's train: station stops with their doors, the end of the run and
// its stored results.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "content/all_asset_manager.h"
#include "content/asset_bundle_download.h"
#include "content/city_class.h"
#include "content/game_data.h"
#include "menus/career_scenario.h"
#include "menus/menu_plm.h"
#include "menus/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "presentation/camera_controls.h"
#include "menus/menu_instantiator.h"
#include "platform/spline/spline.h"
#include "scene/chapter_experience.h"
#include "scene/game.h"
#include "scene/loading_screen.h"
#include "scene/human_movement.h"
#include "scene/pause_menu_manager.h"
#include "scene/report_menu_manager.h"
#include "services/ad_script.h"
#include "services/feature_manager.h"
#include "track/game_controller.h"
#include "track/platform_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/train_path_finder.h"
#include "trains/acc_brake_controls.h"
#include "trains/door_script.h"
#include "trains/input_controller.h"
#include "trains/message_system.h"
#include "trains/player_train_detail.h"
#include "trains/player_train_manager.h"
#include "trains/score_manager.h"
#include "trains/train_controller.h"
#include "trains/train_manager.h"

namespace vk {

using namespace player_detail;

namespace {

// The cast through unsigned char matters: std::toupper is undefined for negative values, which a
// plain char gives for bytes above 127 on platforms where char is signed. Works on its own copy,
// so the caller's text stays as it was.
std::string capitals(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

Preferences* prefsOf(const Component& c) { return c.world().service<Preferences>(); }

// Null while there is no input controller or it holds no pause menu, so callers test the result
// before they touch the HUD.
PauseMenuManager* pauseMenu() {
    InputController* ic = Game::inputController.get();
    return ic ? ic->pauseMenuManager.get() : nullptr;
}

void showDrivingHud(bool on) {
    if (PauseMenuManager* pm = pauseMenu()) {
        setActive(pm->Hud_Component.get(), on);
        setActive(pm->gamemenu_Component.get(), on);
        setActive(pm->accel_percentage.get(), on);
    }
}

// Null when the asset manager is missing; otherwise whatever the lookup returns, which callers
// also test for null before reading a name or the routes.
CityClass* cityOf(int32_t stationId) {
    AllAssetManager* am = MenuPLM::allAssetManager.get();
    return am ? am->GetCityClassFromID(stationId) : nullptr;
}

// How long the stop waits for the platform toward the next station before
// it goes on without turning the train: route data without such a platform
// would otherwise hold the stop for ever.
constexpr float kOnwardPlatformWait = 5.0f;

}  // namespace

// ---- Station stops

Co PlayerTrainManager::StationChangeActivities(bool firsttime) {
    TrainController& tc = deref(trainController.get());
    GameData& gd = deref(Game::gameData.get());
    Preferences* prefs = prefsOf(*this);
    // A missing "showAd" key counts as 1, so ads are on by default; without a preferences service
    // they are off.
    const bool adsOn = prefs && prefs->getInt("showAd", 1) == 1;
    if (adsOn) {
        if (AdScript* ad = UIManager::adObject.get()) ad->bannerShow();
    } else {
        log::info("show not called");
    }
    // Path status and watch flag change before the first co_await. CheckForStation begins a stop
    // only while StationChangeActivitiesCheck is set, so clearing it here keeps the standing train
    // from starting the same stop again on a later frame.
    playerPathStatus = PlayerPathStatus::no_path;
    StationChangeActivitiesCheck = false;
    TrackItem* onward = nullptr;
    InputController* ic = Game::inputController.get();
    CameraControls* cams = ic ? ic->cameracontrols.get() : nullptr;
    bool junction = false;

    // The opening stop at the current station only shows the train and opens its doors. It scores
    // nothing, leaves next_station_index alone and starts no path search.
    if (firsttime) {
        if (cams) cams->startSequence(cams->StationCamera(Game::currentStation.get(), true));
        co_await nextFrame();
        // The platform passengers come with the world of a run; until then
        // there are none to place here.
        if (prefs && !prefs->hasKey("firstTime"))
            if (LoadingScreenController* lc = LoadingScreenController::instance.get())
                prefs->setFloat("LoadingTimeMenuToScene", static_cast<float>(world().time().time) - lc->initTime);
        if (GameObject* panel = MenuInstantiator::loadingMenu.get()) panel->setActive(false);
        co_await waitSeconds(3);
        if (ic) ic->transform().setLocalScale({1, 1, 1});
        OpenDoor(true);
    } else {
        ScoreManager& sm = deref(scoremanager.get());
        // The accuracy points come from stopDistance, which CheckForStation stores just before it
        // starts this sequence. Any new caller that passes false has to set it first.
        sm.stationsStopped += 1;
        sm.stopAccuracyPoints += static_cast<float>(ScoreManager::stopAccuracy(stopDistance));
        if (cams) cams->startSequence(cams->StationCamera(Game::target_station.get(), false));
        // Read before the index moves on. With three target stations, index 1 gives 1 < 2, so
        // another leg follows; index 2 gives 2 < 2, which is false, and the run ends here.
        const bool another = Game::next_station_index < Game::total_target_stations - 1;
        OpenDoor(false);
        // The last station ends the run with code 22. The sequence returns before the wait and
        // CloseDoor below, so it leaves the doors open behind the end screen.
        if (!another) {
            log::info(" 22 ");
            startSequence(EndGameRoutine(22));
            tc.target_station = static_cast<int32_t>(gd.stationId.at(checkedIndex(gd.stationId, Game::next_station_index)));
            careerStop(tc);
            co_return;
        }
        Game::next_station_index += 1;
        // tc.target_station still holds the station just reached although the index has already
        // advanced; it changes to the next one further down. Looking the city up later would
        // announce the wrong name.
        CityClass* reached = cityOf(tc.target_station);
        if (MessageSystem* m = messageSystem.get())
            m->kind[5].phrase = "REACHED:\t" + capitals(reached ? reached->name() : std::string());
        queueMessage(5);
        // Clears the travel measured after a missed station. An EndGame pass still waiting for its
        // frame then finds stationMissed false and limit 0, and does not start itself again.
        limit = 0;
        stationMissed = false;
        trainCurrentPos = 0;
        // A city that lies on more than one route is a junction: the onward leg may belong to
        // another route, so the scene is loaded again instead of turning the train on the present
        // track.
        junction = reached && reached->route_id.size() > 1;
        if (junction) {
            // The index has already advanced, so one less is the station just reached, which
            // becomes the new first entry. With stations 4, 7, 9, 12 and the index moved from 1 to
            // 2, the cut starts at 1 and leaves 7, 9, 12.
            const size_t from = checkedIndex(gd.stationId, Game::next_station_index - 1);
            std::vector<StationEnum> cut(gd.stationId.begin() + static_cast<std::ptrdiff_t>(from), gd.stationId.end());
            gd.stationId = std::move(cut);
            co_await nextFrame();
            CityClass* first = gd.stationId.size() > 0 ? cityOf(static_cast<int32_t>(gd.stationId[0])) : nullptr;
            CityClass* second = gd.stationId.size() > 1 ? cityOf(static_cast<int32_t>(gd.stationId[1])) : nullptr;
            // The new route is one that the reached city and the next city share. The loops do not
            // stop at a match, so with several shared routes the last pair found decides; with
            // none the route stays as it was.
            if (first && second)
                for (int32_t a : first->route_id)
                    for (int32_t b : second->route_id)
                        if (a == b) gd.route = static_cast<Route>(a);
            startSequence(SenceReLOad());
        } else {
            TrackItem& target = deref(Game::target_station.get());
            PlatformController& pc = deref(target.getComponent<PlatformController>());
            const size_t next = checkedIndex(gd.stationId, Game::next_station_index);
            const int32_t nextId = static_cast<int32_t>(gd.stationId[next]);
            TrackManager& tm = deref(GameController::trackManager.get());
            float waited = 0;
            // Asks again each frame until the track manager has a platform that leads from this
            // station and platform to the next station. After the time limit onward stays null and
            // the turning block is skipped, but the stop still goes on.
            while (!(onward = tm.getStation(pc.station_id, nextId, pc.platform_id))) {
                if (waited >= kOnwardPlatformWait) {
                    log::error("no platform toward station " + std::to_string(nextId) + " at platform " +
                               std::to_string(pc.platform_id) + " of station " + std::to_string(pc.station_id) +
                               "; the train is not turned");
                    break;
                }
                co_await nextFrame();
                // When deltaTime is zero, as with game time halted, the unscaled time is added
                // instead, so the wait still reaches its limit.
                waited += world().time().deltaTime > 0 ? world().time().deltaTime : world().time().unscaledDeltaTime;
            }
            // Set only after the wait, so that other code reading the target during it still sees
            // the station the train stands at.
            tc.target_station = nextId;
            if (onward) {
                PlatformController& onwardPc = deref(onward->getComponent<PlatformController>());
                // The train is swapped end for end only if the onward platform runs against its
                // present direction. A train already in reverse is left out here; its reverser is
                // dealt with after this branch.
                if (tc.direction != onwardPc.direction && !tc.isReverse) {
                    log::info("SWAPPING");
                    deref(Game::trainManager.get()).SwappingTrainOnepoint(deref(ownItem()));
                    if (Game::experience_type == ExperiencesType::RoundTrip && ic && ic->CareerScenarioDB) {
                        setActive(ic->CareerScenarioDB->careerObject.get(), true);
                        if (cams) cams->startSequence(cams->CareerScenarioDBHide());
                    }
                }
            }
        }
        // Passengers alight and board here once the platform passengers exist.
    }

    // Comes after the swap test, which needs isReverse as the driver left it. The handler is
    // called only when the train is in reverse.
    if (tc.isReverse && ic) ic->FwdRevBtnFunc();
    if (!firsttime) {
        // The search follows the new target and any swap, because both decide where the next leg
        // leads. Subscriptions of the old leg are dropped first, so that they do not remain beside
        // those of the new one.
        deref(GameController::trackManager.get()).unsubscribeAll(tc);
        deref(tc.pathFinder.get()).findAllPaths();
    }
    // The doors stay open for these ten seconds; everything above, including the path search, has
    // been started by then.
    co_await waitSeconds(10);
    CloseDoor();
    if (cams) {
        cams->CamCount = prefs ? prefs->getInt("lastCameraAngle", 0) : 0;
        if (firsttime) {
            const int v = cams->CamCount;
            // The saved view may be out of range or switched off for this run. The range tests
            // come first because the last test uses the value as an array index; view 0 is the
            // fallback.
            if (v < 0 || v >= CameraControls::kViews || !cams->isCameraEnabled[static_cast<size_t>(v)])
                cams->CamCount = 0;
        }
        cams->CameraScripts(cams->CamCount);
    }
    if (PauseMenuManager* pm = pauseMenu()) setActive(pm->Hud_Component.get(), true);
    // On the opening stop this is where the method first sets the target station. It must come
    // before careerStop, which passes tc.target_station on to the chapter.
    tc.target_station = static_cast<int32_t>(gd.stationId.at(checkedIndex(gd.stationId, Game::next_station_index)));
    careerStop(tc);
}

void PlayerTrainManager::careerStop(const TrainController& tc) {
    if (Game::gamemode != GameMode::career_mode) return;
    // A career run whose chapter brought no run-time logic goes on without it.
    if (ChapterExperienceMechanism* e = Game::experience.get()) {
        const Spline* track = tc.current_track.get();
        e->ObjectOnorOff(tc.target_station, track ? track->gameObject().name() : std::string(), engine.get());
    }
}

void PlayerTrainManager::OpenDoor(bool firstTimeX) {
    showDrivingHud(false);
    doorState = DoorState::open;
    // The opening stop takes its side from the current station, later ones from the target.
    // Without a platform or its controller, platFormPosition keeps the side of the previous stop.
    TrackItem* platform = firstTimeX ? Game::currentStation.get() : Game::target_station.get();
    if (platform)
        if (auto* pc = platform->getComponent<PlatformController>()) platFormPosition = pc->platformPosition;
    // Emptied on every stop, even if nothing is filled in afterwards, so that no passenger heads
    // for a door of the previous platform. The three lists run in parallel: entry i of each
    // describes the same door.
    HumanMovement::possibleTargets.clear();
    HumanMovement::possibleTargetspos.clear();
    HumanMovement::possibleTargetsrot.clear();
    const bool left = platFormPosition == PlatFormPosition::left;
    std::vector<Ref<GameObject>>& side = left ? leftdoors : rightdoors;
    // The walking passengers' door targets; filled only when there are
    // passengers to walk to them.
    if (!side.empty() && Game::peopleManager) {
        HumanMovement::possibleTargets = side;
        for (size_t i = 0; i < side.size(); ++i) {
            GameObject& door = deref(side[i].get());
            if (left)
                log::info("HumanMovement.possibleTargets[" + std::to_string(i) + "]\t" + door.name());
            HumanMovement::possibleTargetspos.push_back(door.transform().position());
            HumanMovement::possibleTargetsrot.push_back(door.transform().eulerAngles());
        }
    }
    // The leaves on the platform side swing open (a Part of their own keeps
    // them still; a player expects to see the doors open).
    for (auto& d : side)
        if (GameObject* o = d.get())
            if (auto* leaf = o->getComponent<DoorScript>()) leaf->OpenDoor();
}

// Goes through both sides rather than trusting platFormPosition, and moves only leaves whose angle
// differs from their closed angle, so the side that stayed shut is not set in motion.
void PlayerTrainManager::CloseDoor() {
    doorState = DoorState::close;
    for (auto* side : {&leftdoors, &rightdoors})
        for (auto& d : *side)
            if (GameObject* o = d.get())
                if (auto* leaf = o->getComponent<DoorScript>(); leaf && leaf->closedAngle() != leaf->transform().localEulerAngles().z)
                    leaf->CloseDoor();
    TrainController* tc = trainController.get();
    TrainPathFinder* pf = tc ? tc->pathFinder.get() : nullptr;
    // The levers come back only when a path is selected and no inset is open; otherwise this
    // leaves them as they are.
    if (pf && pf->selected_path && !insetOpen())
        if (AccBrakeControls* ab = levers()) ab->HideorShowAccelerator(true);
}

// Unloads the asset bundles, waits four seconds in all, then loads the scene for gd.route. The
// caller must have settled the route before these waits run out, since it is read after them.
Co PlayerTrainManager::SenceReLOad() {
    if (AssetBundleDownload* bundles = MenuPLM::assetBundleDownload.get()) bundles->removeFromMemory();
    co_await waitSeconds(2);
    co_await waitSeconds(2);
    const GameData& gd = deref(Game::gameData.get());
    world().loadScene(gd.route == Route::Mumbai ? "Trackset0" : "TrackSet_Server");
}

void PlayerTrainManager::placePlatformPassengers(TrackItem*) {}

// ---- End of run

Co PlayerTrainManager::EndGameRoutine(int32_t type) {
    Preferences* prefs = prefsOf(*this);
    const bool adsOn = prefs && prefs->getInt("showAd", 1) == 1;
    // Only the first end of a run counts. A later call, such as a missed signal after code 22,
    // skips the whole block, so it stores no second result and raises no second event.
    if (gameState == GameState::playing) {
        if (adsOn)
            if (AdScript* ad = UIManager::adObject.get()) ad->bannerHide();
        showDrivingHud(false);
        queueMessage(type);
        stationMissed = false;
        limit = 0;
        trainCurrentPos = 0;
        // Set before the co_await, so that another end routine started during that frame already
        // finds the run over.
        gameState = GameState::gameover;
        co_await nextFrame();

        if (prefs) {
            // Code 22, the completed run, raises both completion counters; every other code clears
            // the CareerFinished mark instead.
            if (type == 22) {
                prefs->setInt("SimulationsCompleted",
                              prefs->hasKey("SimulationsCompleted") ? prefs->getInt("SimulationsCompleted") + 1 : 1);
                prefs->setInt("ChapterCompleteData", prefs->getInt("ChapterCompleteData", 0) + 1);
            } else {
                prefs->setInt("CareerFinished", 0);
            }
        }
        if (adsOn)
            if (AdScript* ad = UIManager::adObject.get()) ad->ShowInterstitial();
        if (InputController* ic = Game::inputController.get())
            if (ReportMenuManager* report = ic->reportMenuManager.get()) report->SetValues(Game::gamemode);
        // The report values are filled and endCode is stored before the event, so a listener can
        // read both at once.
        endCode = type;
        runEnded.raise(type);
    }
    // Runs for repeated calls too; it only copies the stored chapter count, 0 without preferences,
    // into the report.
    if (InputController* ic = Game::inputController.get())
        if (ReportMenuManager* report = ic->reportMenuManager.get(); report && report->simulationCompletedValue)
            report->simulationCompletedValue->text = std::to_string(prefs ? prefs->getInt("ChapterCompleteData", 0) : 0);
}

// One pass per frame: a missed station makes the sequence start itself again until the train has
// gone too far. Noticed at position 500, a train at 530 has limit 30 and goes on; at 571 limit
// becomes 71, and the next pass ends the run with 31. A missed signal ends it on the first pass.
Co PlayerTrainManager::EndGame() {
    co_await nextFrame();
    TrainController& tc = deref(trainController.get());
    if (playerPathStatus == PlayerPathStatus::signal_missed) {
        log::info(" 31 ");
        startSequence(EndGameRoutine(31));
    } else if (playerPathStatus == PlayerPathStatus::station_missed && !stationMissed) {
        trainCurrentPos = tc.current_position;
        stationMissed = true;
    }
    // The absolute value makes travel count in either direction, as current_position may fall as
    // well as rise.
    if (std::fabs(limit) < kMissedStationRange) {
        if (stationMissed) {
            limit = tc.current_position - trainCurrentPos;
            startSequence(EndGame());
        }
    } else {
        log::info(" 31 ");
        startSequence(EndGameRoutine(31));
    }
}

}  // namespace vk
