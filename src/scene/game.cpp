/*
 * Brings a driving run from an entered scene to trains standing on the track, as coroutines that
 * poll once per frame for what other subsystems deliver. The start sequence waits for weather,
 * network and platforms in that order, then launches the player's spawning without awaiting it;
 * that one launches the AI spawning once the player's train exists. Engine loading meets the
 * spawning in three instance references, which loadEngine or a download handler fills and
 * waitForEngine polls. A fatal problem goes through failRun, whose startFailure text also tells
 * the spawning sequences to stop.
 */
#include "scene/game.h"

#include <algorithm>
#include <stdexcept>

#include "content/all_asset_manager.h"
#include "content/asset_bundle_download.h"
#include "content/catalogue.h"
#include "content/city_class.h"
#include "content/game_data.h"
#include "menus/menu_plm.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/system/prefs.h"
#include "platform/system/toast.h"
#include "scene/chapter_experience.h"
#include "scene/check_frame_rate.h"
#include "scene/loading_screen.h"
#include "scene/people_new.h"
#include "scene/weather_initialiser.h"
#include "track/game_controller.h"
#include "track/path_records.h"
#include "track/platform_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/train_path_finder.h"
#include "trains/ai_train_manager.h"
#include "trains/input_controller.h"
#include "trains/messaging_system.h"
#include "trains/player_train_manager.h"
#include "trains/train_controller.h"
#include "trains/train_manager.h"

namespace vk {

namespace {

// How long the start waits for what the scene and the network should bring
// before it gives the run up (they come within a few seconds).
constexpr float kSceneObjectSeconds = 20.0f;

// Throws instead of returning null, so callers can use the reference at once. The menus' catalogue
// must therefore exist before a run starts.
const AllAssetManager& catalogue() {
    const AllAssetManager* am = MenuPLM::allAssetManager.get();
    if (!am) throw std::runtime_error("no catalogue");
    return *am;
}

// The integer preference, 0 when there is no store.
int prefInt(World& w, const std::string& key, int fallback = 0) {
    // The fallback covers both a missing store and a missing key. With the default of 0, an unset
    // "graphics" therefore reads as level 0.
    Preferences* p = w.service<Preferences>();
    return p ? p->getInt(key, fallback) : fallback;
}

PlatformType platformTypeOf(const AssetBundleClass& engine) {
    // An engine without an EngineClass counts as a passenger engine; a present one with another
    // job type is what widens the search to both kinds of platform.
    const EngineClass* e = engine.getComponent<EngineClass>();
    return e && e->jobType != JobType::Passenger ? PlatformType::both : PlatformType::passenger;
}

// A platform item of `station` (the path's end as the target must be one).
bool isPlatformOf(const TrackItem* item, int32_t station) {
    if (!item) return false;
    const PlatformController* pc = item->getComponent<PlatformController>();
    return pc && pc->station_id == station;
}

}  // namespace

const std::vector<std::string>& Game::defaultTrainNames() {
    // Built on the first call and shared from then on. Each Game copies it into trainName, whose
    // size bounds the ids drawn for express names: these 24 names give ids 0 to 23.
    static const std::vector<std::string> names = {
        "Lalbagh Express",        "Kaveri Express",        "Brindavan Express",       "Bagmati Express",
        "Chamundi Express",       "Island Express",        "Mumbai Gujarat Express",  "Mumbai Saurashtra Mail",
        "Karnavati Express",      "Bandra Bhuj Express",   "Gujarat Mail",            "Surya Nagiri Express",
        "Lok Shakthi Express",    "Firozpur Janata Express", "Swaraj Express",        "Paschim Express",
        "Jammu Tawi Special",     "Golden Temple Malhour", "Jaipur AC Special",       "Avantika Express",
        "Vivek Express",          "Ajmer Express",         "Vadodara Express",        "Navajeevan Express"};
    return names;
}

void Game::describe(Fields<Game>& f) {
    f.field("trainName", &Game::trainName).field("row", &Game::row).field("q", &Game::q);
}

// Returns after launching the coroutine; the waits inside it spread the set-up over many frames
// while update() already runs.
void Game::start() { startSequence(startSequence_()); }

// The subscribed handler captures this component's raw pointer, so it must be removed before the
// component goes. An id of 0 means that no subscription is held.
void Game::onDestroy() {
    if (engineSubscription_)
        if (AssetBundleDownload* d = MenuPLM::assetBundleDownload.get()) d->downloadResultEvent.unsubscribe(engineSubscription_);
    engineSubscription_ = 0;
}

void Game::update() {
    // Copied only while a target exists, so next_station_public keeps the last platform when
    // target_station reads none.
    if (TrackItem* t = target_station.get()) next_station_public = t;
    if (InputController* ic = inputController.get()) ic->MyUpdate();
}

void Game::failRun(World& w, const std::string& why) {
    // The first reason wins: a later call returns here, which prevents a second notice and a
    // second scene change. The text doubles as the flag that the spawning sequences test after
    // their waits.
    if (!startFailure.empty()) return;
    startFailure = why;
    log::error("the run cannot start: " + why);
    if (Toasts* t = w.service<Toasts>()) t->show("The run cannot start: " + why, ToastLength::Long);
    LoadingScreenController::backToMenu(w);
}

void Game::fail(const std::string& why) { failRun(world(), why); }

Co Game::startSequence_() {
    World& w = world();
    // 1-2: time of day and weather (a downloaded route's loader sets the applier).
    if (GameObject* o = w.find("WeatherInitialiser")) weatherInitialiser = o->getComponent<WeatherInitialiser>();
    float waited = 0;
    // The scene is searched once, before the loop; after that the reference must be set from
    // elsewhere, as a downloaded route's loader does. The time limit turns a scene that never
    // supplies it into a failed run instead of an endless wait.
    while (!weatherInitialiser) {
        if (waited > kSceneObjectSeconds) {
            fail("no scene object \"WeatherInitialiser\"");
            co_return;
        }
        co_await nextFrame();
        waited += w.time().deltaTime;
    }
    weatherInitialiser->Initialize();
    log::info("start called" + gameObject().name());
    GameData& gd = deref(gameData.get());
    if (gamemode == GameMode::career_mode) {
        const int c = prefInt(w, "SelectedCity");
        // The key depends on the city just read: city 2 looks up "SelectedExperience2", so each
        // city remembers its own experience. The sub-level then indexes the levels within that
        // experience.
        const int e = prefInt(w, "SelectedExperience" + std::to_string(c));
        const int s = prefInt(w, "SublevelSelection");
        const ChapterData* chapter = gd.chapterLevel_Object ? gd.chapterLevel_Object->getComponent<ChapterData>() : nullptr;
        if (!chapter) {
            fail("the career run names no chapter");
            co_return;
        }
        // The bounds are tested before the entry is read, and an empty entry fails as well. With
        // three levels, 2 can pass while 3 or -1 gives the run up.
        if (e < 0 || static_cast<size_t>(e) >= chapter->levels.size() || !chapter->levels[static_cast<size_t>(e)]) {
            fail("the chapter has no experience " + std::to_string(e));
            co_return;
        }
        ChapterExperience* exp = chapter->levels[static_cast<size_t>(e)]->getComponent<ChapterExperience>();
        if (!exp || s < 0 || static_cast<size_t>(s) >= exp->levels.size() || !exp->levels[static_cast<size_t>(s)]) {
            fail("the experience has no sub-level " + std::to_string(s));
            co_return;
        }
        experience_type = exp->levels[static_cast<size_t>(s)]->Experience_Type;
        CareerLevel = exp;
    } else {
        // A run of another mode must not see the last career run's experience.
        experience_type = ExperiencesType::None;
        CareerLevel = nullptr;
    }
    q = 0;
    // This value is a divisor of the speed limits, so it must leave its initial 0 before a limit
    // is computed; 1 keeps the limits as they are.
    chapterSpeedLimitChanges = 1;
    next_station_index = 0;
    // The order in which the catalogue returns the cities matters: SpawnEnemy serves the first
    // five entries and gives express trains to the first two. The shed is left out, so it takes up
    // none of those places.
    AI_Stations.clear();
    for (CityClass* c : catalogue().GetCityClassesFromRouteId(static_cast<int32_t>(gd.route), true))
        if (c->stationid != static_cast<int32_t>(StationEnum::Mumbai_Shed)) AI_Stations.emplace_back(c);
    // Hides the station markers of the route's track set, except in the shed experience. A route
    // other than the two named here yields no set name and skips the step, and the child count is
    // checked before the fixed index is used.
    if (experience_type != ExperiencesType::EMU_Shed) {
        const char* set = gd.route == Route::Mumbai ? "TrackSet0" : gd.route == Route::Chennai ? "TrackSet1" : nullptr;
        const size_t child = gd.route == Route::Mumbai ? 4 : 1;
        if (GameObject* points = set ? w.find(std::string(set) + "/Others/station points") : nullptr) {
            if (child < points->children().size())
                for (auto& marker : points->children()[child]->children()) marker->setActive(false);
        }
    }

    // 3: the network.
    waited = 0;
    while (!GameController::trackManager) {
        if (waited > kSceneObjectSeconds) {
            fail("the track network was never bound");
            co_return;
        }
        co_await nextFrame();
        waited += w.time().deltaTime;
    }
    // Emplacing replaces a list left by an earlier run with an empty one. The lists are
    // class-wide, so without this the ids drawn in former runs would stay taken.
    usedIDs[0].emplace();
    usedIDs[1].emplace();
    // Being class-wide, the flag can still be true from the previous run. It must be lowered
    // before trains are built, or their path finders would see a finished set-up.
    isInitialised = false;
    co_await waitSeconds(1);

    // 4
    uniqueID = 0;
    // Level 0 switches the platform passengers off and leaves peopleManager unassigned; a higher
    // level looks the manager up and keeps the objects active.
    if (prefInt(w, "graphics") == 0) {
        if (GameObject* o = w.find("PeopleManager")) o->setActive(false);
        if (GameObject* o = w.find("PeopleSample")) o->setActive(false);
    } else if (GameObject* o = w.find("PeopleManager")) {
        peopleManager = o->getComponent<PeopleManager>();
    }
    pathfinder = &gameObject().addComponent<PathFinder>();
    if (MessagingSystem* m = messagingSystem.get()) m->init();

    // 5: every platform has computed the platforms it reaches.
    waited = 0;
    for (;;) {
        // Fetched anew on each pass, because the network can disappear between frames and a
        // reference held across the wait would then dangle.
        TrackManager* tm = GameController::trackManager.get();
        if (!tm) {
            fail("the track network went away");
            co_return;
        }
        // An empty platform list counts as not ready, so the targets are never calculated over
        // nothing. The calculation runs once, on the pass where all platforms report that they are
        // initialised.
        if (!tm->platforms.empty() && tm->checkIfAllPlatformsInitialized()) {
            tm->calculateTargetsForAllPlatforms();
            break;
        }
        if (waited > kSceneObjectSeconds) {
            fail(tm->platforms.empty() ? "the route has no platforms" : "the platforms never finished their searches");
            co_return;
        }
        co_await nextFrame();
        waited += w.time().deltaTime;
    }
    co_await nextFrame();

    // 6-9
    startSequence(SpawnPlayer());
    // SpawnPlayer runs as a sequence of its own, so the sound and the frame-rate probe below do
    // not wait for the engine to load.
    co_await nextFrame();
    co_await nextFrame();
    SoundInit();
    co_await waitSeconds(5);
    // createOnce returns none when the probe was already made on this installation, and the input
    // controller then keeps what it has. The five seconds before it keep the first moments of
    // spawning out of the samples.
    if (CheckFrameRate* probe = CheckFrameRate::createOnce(w))
        if (InputController* ic = inputController.get()) ic->checkframerate = probe;
    // The analytics screen view, until the services report it.
    log::info("screen view \"Game Screen\"");
    co_await nextFrame();
}

bool Game::takeEngineParts(const GameObject& engineTemplate, bool ai, bool express) {
    World& w = world();
    // The "_AI" models serve local AI trains only; an express AI train uses the same model names
    // as the player's, and the power part is common to all.
    const GameObject* model = engineTemplate.findChild(ai && !express ? "EngineModel_AI" : "EngineModel");
    const GameObject* power = engineTemplate.findChild("EnginePower");
    const GameObject* coach = engineTemplate.findChild(ai && !express ? "Coach_AI" : "Coach");
    // All three parts must be found before one is instantiated, so a template that lacks a part
    // leaves no stray objects and the references unchanged.
    if (!model || !power || !coach) return false;
    engine_power = &w.instantiate(*power);
    coach_model = &w.instantiate(*coach);
    engine_model = &w.instantiate(*model);
    return true;
}

// A true result means the load was started, not that the parts exist. A built-in engine has its
// parts on return, so waitForEngine ends at once; a stored one gets them later from the download
// handler. Each false return has already called fail.
bool Game::loadEngine(AssetBundleClass& descriptor, bool ai, bool express) {
    World& w = world();
    // Both members speak for the coming load. A failure mark left from an earlier engine would end
    // the next wait, and the express choice is kept here because the handler is passed only the ai
    // flag.
    engineLoadFailed_ = false;
    aiExpressModels_ = express;
    if (descriptor.downloadState == DownloadState::built_in) {
        const GameObject* t = w.resources().exists(descriptor.local_link) ? w.resources().tryGet(descriptor.local_link) : nullptr;
        if (!t) {
            fail("the built-in engine " + std::to_string(descriptor.id) + " has no template \"" + descriptor.local_link + "\"");
            return false;
        }
        if (!takeEngineParts(*t, ai, express)) {
            fail("the engine template \"" + descriptor.local_link + "\" lacks its models");
            return false;
        }
        return true;
    }
    AssetBundleDownload* service = MenuPLM::assetBundleDownload.get();
    if (!service || !service->checkIfLocal(descriptor)) {
        fail("the engine " + std::to_string(descriptor.id) + " is neither built in nor stored");
        return false;
    }
    // Dropping an older subscription first keeps this component to one handler at a time, and so
    // to one id to release in onDestroy.
    if (engineSubscription_) service->downloadResultEvent.unsubscribe(engineSubscription_);
    // Subscribing comes before loadFromLocal, so that even a result raised during that call finds
    // its handler.
    engineSubscription_ = service->downloadResultEvent.subscribe([this, ai](const DownloadResultDataNew& r) {
        if (ai)
            OnDownloadComplete_AI(r);
        else
            OnDownloadComplete(r);
    });
    service->loadFromLocal(descriptor, BundleType::Manual);
    return true;
}

namespace {
// Whether a result answers the engine load: a result of another transfer
// (the route bundle, another engine) is not this handler's and must not make
// it leave, or the engine's own result would find nobody and the run would
// wait for its models for ever.
bool answersEngine(const DownloadResultDataNew& r, const AssetBundleClass* engine) {
    return engine && r.id == engine->id;
}
const AssetBundleClass* descriptorOf(const DownloadResultDataNew& r) {
    // The descriptor recorded on the loaded instance takes precedence over the one in the result.
    // Either may be missing, so both handlers test for null.
    if (GameObject* i = r.instance.get())
        if (auto* di = i->getComponent<DownloadInstance>()) return di->abc.get();
    return r.descriptor.get();
}
}  // namespace

void Game::OnDownloadComplete(const DownloadResultDataNew& r) {
    const AssetBundleClass* wanted = engine_bundle.get();
    // The test comes before unsubscribing: a result for another asset leaves the subscription in
    // place for the engine's own result.
    if (!answersEngine(r, wanted)) return;
    if (AssetBundleDownload* d = MenuPLM::assetBundleDownload.get()) d->downloadResultEvent.unsubscribe(engineSubscription_);
    engineSubscription_ = 0;
    const AssetBundleClass* abc = descriptorOf(r);
    // The parts are taken last, after success, asset and type have been confirmed. Any failure
    // only raises a flag here; waitForEngine turns it into the failed run on its next pass.
    if (!r.success || !r.asset || !abc || abc->assetType != AssetBundleType::engine ||
        !takeEngineParts(*r.asset, false, true))
        engineLoadFailed_ = true;
}

void Game::OnDownloadComplete_AI(const DownloadResultDataNew& r) {
    // Compared with pendingAiEngine_, since engine_bundle goes on naming the player's engine while
    // AI trains load.
    if (!answersEngine(r, pendingAiEngine_.get())) return;
    if (AssetBundleDownload* d = MenuPLM::assetBundleDownload.get()) d->downloadResultEvent.unsubscribe(engineSubscription_);
    engineSubscription_ = 0;
    const AssetBundleClass* abc = descriptorOf(r);
    if (!r.success || !r.asset || !abc || abc->assetType != AssetBundleType::engine ||
        !takeEngineParts(*r.asset, true, aiExpressModels_))
        engineLoadFailed_ = true;
}

void Game::getUniqueID(int type, int length) {
    // Two kinds exist, 0 and 1; at() throws for any other, including a negative one, which the
    // cast turns into a huge index.
    auto& used = usedIDs.at(static_cast<size_t>(type));
    if (!used) used.emplace();
    // Without this test the loop below would never end once all ids are taken: with length 24 and
    // 24 ids drawn, each new draw would be a repeat.
    if (length <= 0 || used->size() >= static_cast<size_t>(length))
        throw std::runtime_error("no unused id of kind " + std::to_string(type) + " below " + std::to_string(length));
    for (;;) {
        // Draws from 0 to length - 1 and repeats on a collision. With 0 and 2 used out of 3, it
        // goes on until 1 comes up.
        const int v = world().random().range(0, length);
        if (std::find(used->begin(), used->end(), v) != used->end()) continue;
        uniqueID = v;
        used->push_back(v);
        return;
    }
}

std::vector<Ref<TrackItem>> Game::PlatformSelection_Player() const {
    // Copies the candidates unfiltered and in order; the random choice among them is made by
    // SpawnPlayer.
    return std::vector<Ref<TrackItem>>(stations_list.begin(), stations_list.end());
}

void Game::SoundInit() {
    Preferences* p = world().service<Preferences>();
    // A missing store or an unset "sound1" gives volume 0, which is silence. The value is stored
    // even when there is no audio system to apply it to.
    masterVolume = p ? p->getFloat("sound1", 0) : 0;
    if (AudioSystem* audio = world().service<AudioSystem>()) audio->setListenerVolume(masterVolume);
}

Co Game::waitForEngine(const char* whose) {
    float waited = 0;
    // The power part is not polled because takeEngineParts makes the three together. The coroutine
    // also ends on failure and returns nothing, so callers must test startFailure before they use
    // the models.
    while (!engine_model || !coach_model) {
        if (engineLoadFailed_) {
            fail(std::string("the ") + whose + " engine's bundle failed to load");
            co_return;
        }
        if (waited > kEngineLoadSeconds) {
            fail(std::string("the ") + whose + " engine did not load within " + std::to_string(static_cast<int>(kEngineLoadSeconds)) + " s");
            co_return;
        }
        co_await nextFrame();
        // Unscaled: a load from the store goes on while the game is paused.
        waited += world().time().unscaledDeltaTime;
    }
}

Co Game::SpawnPlayer() {
    World& w = world();
    GameData& gd = deref(gameData.get());
    // 1: the engine.
    engine_model = nullptr;
    // Clearing the references makes the wait meaningful: parts left in them would satisfy
    // waitForEngine before the new engine has arrived.
    coach_model = nullptr;
    engine_power = nullptr;
    engine_bundle = catalogue().GetAssetFromID(gd.train.ID);
    if (!engine_bundle) {
        fail("the engine " + std::to_string(gd.train.ID) + " is not in the catalogue");
        co_return;
    }
    if (!loadEngine(*engine_bundle, false, true)) co_return;
    // 2
    co_await waitForEngine("player's");
    if (!startFailure.empty()) co_return;
    // 3
    const CoachData* cd = coach_model->getComponent<CoachData>();
    if (!cd) {
        fail("the engine's coach template has no CoachData");
        co_return;
    }
    // One entry of the coach order stands for one car, so the length of the train comes from the
    // engine's coach template.
    compartment_count = static_cast<int32_t>(cd->TrainOrder.size());
    // 4: the start platform.
    TrackManager& tm = deref(GameController::trackManager.get());
    // The start platform and the first target come from entries 0 and 1, which are indexed below
    // without a further check.
    if (gd.stationId.size() < 2) {
        fail("a journey needs two stations");
        co_return;
    }
    stations_list.clear();
    // Gathers the passenger platforms of the first station that lead to the second. An empty
    // result ends the run, because the draw below needs at least one entry.
    for (TrackItem* t : tm.getStation(static_cast<int>(gd.stationId[0]), static_cast<int>(gd.stationId[1]), PlatformType::passenger))
        stations_list.emplace_back(t);
    stations_list = PlatformSelection_Player();
    if (stations_list.empty()) {
        log::error(gameObject().name() + " no route to station");
        fail("no free platform of " + std::string(enumName(gd.stationId[0])) + " leads to " +
             std::string(enumName(gd.stationId[1])));
        co_return;
    }
    // The upper bound is exclusive: three platforms give 0, 1 or 2, each a valid index.
    const int pick = w.random().range(0, static_cast<int>(stations_list.size()));
    TrackItem& startPlatform = deref(stations_list[static_cast<size_t>(pick)].get());
    currentStation = &startPlatform;
    // 5
    total_target_stations = static_cast<int32_t>(gd.stationId.size());
    // Index 0 is the station of departure, so the player heads for entry 1 first. A journey of
    // three stations has a total of 3 and starts with this index at 1.
    next_station_index = 1;
    // 6
    GameObject& container = w.create("trainPlayer");
    TrainManager& builder = deref(trainManager.get());
    try {
        player = &builder.indianTrainGeneratingOnpoint(startPlatform, container, *engine_model, *coach_model, *engine_power, true);
    } catch (const TrainBuildError& e) {
        fail(std::string("the player's train cannot be built: ") + e.what());
        co_return;
    }
    // 7
    while (!player) co_await nextFrame();
    GameObject& front = *player;
    front.setName("player");
    PlayerTrainManager& ptm = front.addComponent<PlayerTrainManager>();
    playerTrainManager = &ptm;
    ptm.engine = engine_model;
    // The builder is shared with the AI spawning, so its car list, flags and last car are copied
    // now, before SpawnEnemy starts and builds other trains with it.
    for (auto& car : builder.num_car) ptm.coachlist.push_back(car);
    for (auto& car : ptm.coachlist)
        if (GameObject* c = car.get(); c && !c->children().empty() && !c->children()[0]->children().empty())
            c->children()[0]->children()[0]->setActive(true);
    ptm.isPlayerOnly = builder.isEngineonly;
    ptm.isDoubleEngine = builder.doubleEngineOnly;
    ptm.no_of_compartments = compartment_count;
    ptm.last = TrainManager::last_compart;
    TrainController& tc = deref(front.getComponent<TrainController>());
    tc.platformType = platformTypeOf(*engine_bundle);
    front.transform().setParent(&container.transform());
    if (GameObject* scene = GameScene.get()) container.transform().setParent(&scene->transform());
    tc.target_station = static_cast<int32_t>(gd.stationId[static_cast<size_t>(next_station_index)]);
    // The front point must not keep an AI supervisor beside the player's; one that is found there
    // is removed.
    if (auto* ai = front.getComponent<AITrainManager>()) w.destroy(*ai);
    if (PeopleNew* filler = peopleManagerNew.get()) {
        GameObject* part = gd.route == Route::Mumbai ? container.findPath("Coach03(Clone)/Interior")
                                                     : w.find("trainPlayer/Coach3(Clone)/Exterior");
        if (part) filler->PeopleSpawn(part);
    }
    co_await nextFrame();
    // 8
    if (InputController* ic = inputController.get()) ic->Init();
    log::info(" spawn player ");
    // Started only now, when the player's train is built and set up, and not awaited: the search
    // for the player's first target goes on below while AI engines load.
    startSequence(SpawnEnemy());
    co_await nextFrame();
    // 9
    tm.refreshAllTrains(nullptr);
    co_await nextFrame();
    // 10: the first path's end is the target. A path that ends short of the
    // station (reserved only up to a train ahead) ends at no platform; taken
    // as the target, crossing that item would count as missing the station.
    const int32_t second = static_cast<int32_t>(gd.stationId[1]);
    for (;;) {
        TrainPathFinder* pf = tc.pathFinder.get();
        // The checks run from the finder to the path to its contents, so last() is asked only of a
        // path with items. A path ending on plain track or at another station keeps the loop
        // polling until a later path reaches the second station.
        if (pf && pf->selected_path && !pf->selected_path->empty() && isPlatformOf(pf->selected_path->last(), second)) {
            target_station = pf->selected_path->last();
            log::info("the player's first path ends at " + target_station->gameObject().name());
            break;
        }
        co_await nextFrame();
    }
    co_await nextFrame();
}

Co Game::SpawnEnemy() {
    World& w = world();
    const AllAssetManager& am = catalogue();
    const GameData& gd = deref(gameData.get());
    AssetBundleDownload* service = MenuPLM::assetBundleDownload.get();
    // 1-2: the pools.
    expressclassListFilter.clear();
    localclassListFilter.clear();
    expressclassList.clear();
    // The children are collected in catalogue order, and that order matters: fixed positions and
    // positions computed from engine ids index this list further down.
    if (GameObject* info = am.Infos[static_cast<size_t>(AssetBundleType::express)].get()) {
        for (auto& child : info->children()) {
            const ExpressClass* ec = child->getComponent<ExpressClass>();
            AssetBundleClass* engine = ec ? am.GetAssetFromID(ec->engine_id) : nullptr;
            // Only engines that are built in or stored on the device enter the list, because
            // loadEngine gives up the whole run for one that is neither.
            if (engine && (engine->downloadState == DownloadState::built_in || (service && service->checkIfLocal(*engine))))
                expressclassList.emplace_back(child.get());
        }
    }
    co_await nextFrame();
    for (auto& rec : expressclassList) {
        const ExpressClass& ec = deref(rec->getComponent<ExpressClass>());
        // Important records go to the express pool themselves. Any other record adds one more
        // entry of the route's fixed record, so on the Mumbai route three such records put entry 0
        // into the local pool three times. On a route not named here SIZE_MAX fails the test and
        // the local pool stays empty.
        if (ec.type == ExpressType::important) {
            expressclassListFilter.push_back(rec);
        } else {
            const size_t local = gd.route == Route::Mumbai ? 0 : gd.route == Route::Chennai ? 1 : SIZE_MAX;
            if (local < expressclassList.size()) localclassListFilter.push_back(expressclassList[local]);
        }
    }
    co_await nextFrame();
    // 3
    for (int i = 0; i < 3; ++i) co_await nextFrame();
    TrackManager& tm = deref(GameController::trackManager.get());
    Random& random = w.random();
    // 4: at most one train at each of the first five spawn stations.
    for (size_t i = 0; i < AI_Stations.size() && i < 5; ++i) {
        // A failure raised elsewhere during the waits stops the spawning before it begins another
        // train.
        if (!startFailure.empty()) co_return;
        CityClass* origin = AI_Stations[i].get();
        if (!origin) continue;
        std::vector<CityClass*> candidates;
        // Collects up to four destinations: a random next city, a random city beyond it, then the
        // same pair in the previous direction. The order is a preference, as the first one with a
        // matching platform is taken below.
        for (bool next : {true, false}) {
            auto first = next ? am.GetNextCities(*origin) : am.GetPreviousCities(*origin);
            if (first.empty()) continue;
            CityClass* a = first[static_cast<size_t>(random.range(0, static_cast<int>(first.size())))];
            candidates.push_back(a);
            auto second = next ? am.GetNextCities(*a) : am.GetPreviousCities(*a);
            if (!second.empty()) candidates.push_back(second[static_cast<size_t>(random.range(0, static_cast<int>(second.size())))]);
        }
        engine_model = nullptr;
        coach_model = nullptr;
        engine_power = nullptr;
        // Gives 4, 5 or 6, since the upper bound is exclusive.
        const int coaches = random.range(4, 7);
        GameObject& box = w.create("trainAI");
        // Stations 0 and 1 get express trains, 2 to 4 local ones. The choice selects both the
        // record pool and the models that loadEngine takes.
        const bool express = i < 2;
        auto& pool = express ? expressclassListFilter : localclassListFilter;
        if (pool.empty()) {
            // An empty pool has no record to draw: the station gets no train
            // (the others go on) instead of an index past the list.
            log::warning(std::string(express ? "no express train" : "no local train") + " can be built for " + origin->name());
            w.destroy(box);
            continue;
        }
        const size_t drawn = static_cast<size_t>(random.range(0, static_cast<int>(pool.size())));
        const ExpressClass& record = deref(pool[drawn]->getComponent<ExpressClass>());
        const int32_t engineId = record.engine_id;
        AssetBundleClass* engine = am.GetAssetFromID(engineId);
        if (!engine) {
            log::warning("the AI engine " + std::to_string(engineId) + " is not in the catalogue");
            // Each path that skips a station destroys the container made above, so no empty
            // "trainAI" object stays in the scene.
            w.destroy(box);
            continue;
        }
        const PlatformType kind = platformTypeOf(*engine);
        TrackItem* at = nullptr;
        int32_t destination = 0, direction = 0;
        for (CityClass* c : candidates) {
            // Takes the first platform found rather than a random one, and keeps the number and
            // direction of the city it leads to for the driver and the controller.
            auto found = tm.getStation(origin->stationid, c->stationid, kind);
            if (found.empty()) continue;
            at = found.front();
            destination = c->stationid;
            direction = c->direction;
            break;
        }
        if (!at) {
            log::info("temp station is null");
            w.destroy(box);
            continue;
        }
        // Must be set before the load starts, because the AI handler recognises its result by this
        // engine's id.
        pendingAiEngine_ = engine;
        // A failed load ends the spawning altogether, as the run has been given up; the skips
        // above cost only their own station.
        if (!loadEngine(*engine, true, express)) co_return;
        co_await waitForEngine("AI train's");
        if (!startFailure.empty()) co_return;
        try {
            tempAI = &deref(trainManager.get()).indianTrainGeneratingOnpoint(*at, box, *engine_model, *coach_model, *engine_power, false);
        } catch (const TrainBuildError& e) {
            fail(std::string("an AI train cannot be built: ") + e.what());
            co_return;
        }
        co_await nextFrame();
        GameObject& ai = deref(tempAI.get());
        TrainController& atc = deref(ai.getComponent<TrainController>());
        atc.platformType = kind;
        AITrainManager& driver = ai.addComponent<AITrainManager>();
        driver.cityDirection = direction;
        // Sets the offset from an engine id to its record. Engine 5 on the Mumbai route gives
        // index 3 for an express and 4 for a local; on the Chennai route it gives 4. Other routes
        // leave q at the 0 set by the start sequence.
        if (gd.route == Route::Mumbai)
            q = express ? 2 : 1;
        else if (gd.route == Route::Chennai)
            q = 1;
        // The record at (engine id - q) stands for the engine's own record:
        // the catalogue is laid out so for the built-in engines. Where no
        // record lies there (an express engine of id 1 on route 0 gives -1),
        // the drawn record itself says whether the train is a local.
        const int64_t index = static_cast<int64_t>(engineId) - q;
        // The comparison is made in signed 64-bit numbers, so an index of -1 is seen as outside
        // the list; cast to size_t first, it would become a huge position.
        const bool inList = index >= 0 && index < static_cast<int64_t>(expressclassList.size());
        if (!inList)
            log::info("no express record " + std::to_string(index) + " for the engine " + std::to_string(engineId) +
                      "; the drawn record names the train");
        const ExpressClass& byEngine =
            inList ? deref(expressclassList[static_cast<size_t>(index)]->getComponent<ExpressClass>()) : record;
        if (byEngine.type == ExpressType::oridinary) {
            driver.expressName = deref(localclassListFilter[drawn]->getComponent<ExpressClass>()).name;
        } else {
            // Names for non-local trains are drawn without repetition within a run. At most five
            // are drawn here, well within the 24 default names; a shorter trainName that runs out
            // makes getUniqueID throw.
            getUniqueID(0, static_cast<int>(trainName.size()));
            driver.expressName = trainName.at(static_cast<size_t>(uniqueID));
        }
        ai.setName(driver.expressName);
        // The number counts trains built, not stations visited, because skipped stations never get
        // this far: the first train is 0 even if station 0 had none.
        box.setName("trainAI  " + std::to_string(row));
        ++row;
        driver.no_of_compartments = coaches;
        driver.current_station = origin->stationid;
        driver.ai_train_id = engineId;
        driver.last_AI_Compart = TrainManager::last_compart;
        ai.transform().setParent(&box.transform());
        if (GameObject* scene = GameScene.get()) box.transform().setParent(&scene->transform());
        atc.target_station = destination;
        AITrains.emplace_back(&ai);
        log::info("AI train \"" + driver.expressName + "\" (" + box.name() + ", engine " + std::to_string(engineId) +
                  ", " + std::to_string(coaches) + " coaches) at " + at->gameObject().name() + " of station " +
                  std::to_string(origin->stationid) + " toward " + std::to_string(destination));
    }
    // 5
    co_await nextFrame();
    co_await nextFrame();
    // Raised before the refresh, so that path finders already see the set-up as complete when the
    // trains are refreshed. Skipped stations do not prevent it, while a failed load or build
    // returns earlier and leaves it false.
    isInitialised = true;
    tm.refreshAllTrains(nullptr);
    co_await nextFrame();
}

VK_REGISTER_COMPONENT(Game)

}  // namespace vk
