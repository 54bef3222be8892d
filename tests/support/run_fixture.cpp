#include "support/run_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "content/all_asset_manager.h"
#include "content/city_class.h"
#include "content/game_data.h"
#include "menus/menu_plm.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "presentation/camera_controls.h"
#include "presentation/render_cam_script.h"
#include "presentation/ui_sound_manager.h"
#include "platform/media/audio.h"
#include "scene/game.h"
#include "scene/pause_menu_manager.h"
#include "scene/report_menu_manager.h"
#include "track/game_controller.h"
#include "track/platform_controller.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/train_path_finder.h"
#include "trains/acc_brake_controls.h"
#include "trains/ai_train_manager.h"
#include "trains/input_controller.h"
#include "trains/message_system.h"
#include "trains/messaging_system.h"
#include "trains/player_train_manager.h"
#include "trains/score_manager.h"
#include "trains/train_controller.h"
#include "trains/train_manager.h"

namespace vk::testing {

std::vector<LeverMove> parseLeverScript(const std::string& text) {
    std::vector<LeverMove> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string at, what, extra;
        LeverMove m;
        if (!(words >> at)) continue;
        if (at != "at" || !(words >> m.at >> what >> m.throttle) || what != "throttle" || (words >> extra) ||
            m.throttle < 0 || m.throttle > 1 || (!out.empty() && m.at < out.back().at))
            throw std::runtime_error("lever script line " + std::to_string(n) + ": " + line);
        out.push_back(m);
    }
    return out;
}

std::string writeLeverScript(const std::vector<LeverMove>& moves) {
    std::string out = "# lever moves: at <seconds> throttle <0..1>\n";
    char buf[64];
    for (auto& m : moves) {
        std::snprintf(buf, sizeof buf, "at %.4f throttle %.3f\n", static_cast<double>(m.at),
                      static_cast<double>(m.throttle));
        out += buf;
    }
    return out;
}

RunFixture::RunFixture(RunOptions options) : options_(std::move(options)) {
    WorldOptions wo;
    wo.frameDelta = options_.step;
    wo.seed = options_.seed;
    world_ = std::make_unique<World>(wo);
    if (options_.installServices) options_.installServices(*world_);
    prefs_ = std::make_shared<MemoryPreferences>();
    world_->setService<Preferences>(prefs_);
    prefs_->setInt("gameplay0", options_.controlMode);
    prefs_->setInt("gameplay4", options_.speedUnit);
    prefs_->setInt("showAd", 0);
}

RunFixture::~RunFixture() {
    // The registry's statics outlive the world; leave them as a scene switch
    // would (references to destroyed objects read none).
    world_.reset();
}

float RunFixture::now() const { return world_->time().time; }

namespace {
Text& text(World& w, const std::string& name, Transform* parent, Vec2 at, int size = 22) {
    GameObject& o = w.create(name, parent);
    auto& r = o.addComponent<RectTransform>();
    r.sizeDelta = {260, 32};
    r.setAnchoredPosition(at);
    auto& t = o.addComponent<Text>();
    t.fontSize = size;
    // The read-outs' neutral colour, as the head-up display is authored.
    t.color = color32(255, 209, 0, 255);
    return t;
}
}  // namespace

bool RunFixture::hudFromTemplate() {
    World& w = *world_;
    w.instantiateTemplate("Assets/UISoundObject");
    GameObject* inset = w.instantiateTemplate("RenderTrainCam");
    GameObject* root = w.instantiateTemplate("InputController");
    GameObject* readouts = w.find("MessagingSystem");
    if (!inset || !root || !root->getComponent<InputController>() || !readouts) return false;
    Game::RenderTrainCamParent = inset;
    Game::renderCamScript = inset->getComponent<RenderCamScript>();
    Game::inputController = root->getComponent<InputController>();
    Game::messagingSystem = readouts->getComponent<MessagingSystem>();
    levers_ = Game::inputController->accbrakecontrols.get();
    // Hidden until the first stop shows it, as the bootstrap makes it.
    root->transform().setLocalScale({0, 0, 0});
    return levers_ != nullptr;
}

void RunFixture::buildHud() {
    World& w = *world_;
    GameObject& canvasObject = w.create("HUD Canvas");
    canvasObject.addComponent<Canvas>();
    Transform* canvas = &canvasObject.transform();

    // The read-out panels the read-outs' initialisation finds by name.
    const char* panels[] = {"upcoming_signal", "upcoming_trackchange", "speedlimit", "trainspeed",
                            "next_station", "upcoming_speedlimit_dist", "acceleration", "upcoming_speedlimit_number"};
    const char* labels[] = {"SIGNAL", "TURNOUT", "LIMIT", "SPEED", "STATION", "NEXT LIMIT IN"};
    const char* units[] = {"m", "m", "KM/H", "KM/H", "m", "m"};
    for (int i = 0; i < 8; ++i) {
        GameObject& panel = w.create(panels[i], canvas);
        auto& r = panel.addComponent<RectTransform>();
        r.sizeDelta = {300, 40};
        r.setAnchoredPosition({-480.0f + 240.0f * static_cast<float>(i % 4), 300.0f - 44.0f * static_cast<float>(i / 4)});
        std::string p = panels[i];
        if (i <= 5) {
            text(w, p + "_Label", &panel.transform(), {-60, 0}, 16).text = labels[i];
            text(w, p + "_Text", &panel.transform(), {40, 0});
            text(w, p + "_Unit", &panel.transform(), {110, 0}, 16).text = units[i];
        } else {
            text(w, p + "_Text", &panel.transform(), {0, 0});
        }
    }
    GameObject& signalPanel = w.create("SignalDisp", canvas);
    signalPanel.addComponent<RectTransform>().setAnchoredPosition({520, 200});
    GameObject& lampObject = w.create("signallight", canvas);
    auto& lr = lampObject.addComponent<RectTransform>();
    lr.sizeDelta = {48, 48};
    lr.setAnchoredPosition({560, 280});
    lampObject.addComponent<UiImage>();
    GameObject& bottom = w.create("textBottom", canvas);
    bottom.addComponent<RectTransform>();

    // The message board.
    GameObject& board = w.create("MessageMenu", canvas);
    board.addComponent<RectTransform>().sizeDelta = {700, 50};
    auto& bg = board.addComponent<UiImage>();
    bg.raycastTarget = false;
    text(w, "message_Text", &board.transform(), {0, 0}, 20);
    GameObject& symbol = w.create("messageSymbol", &board.transform());
    symbol.addComponent<RectTransform>();
    auto& ms = board.addComponent<MessageSystem>();
    ms.messageBG = &bg;
    ms.messageSymbol = &symbol.addComponent<UiImage>();
    ms.categorySymbols.assign(9, AssetPath{});

    // The head-up root with its levers and camera rig.
    GameObject& input = w.create("InputController");
    auto& ic = input.addComponent<InputController>();
    for (Color colour : {Color::red(), Color::yellow(), Color::green()}) {
        auto& m = w.create("Signal Lamp", &input.transform()).addComponent<Material>();
        m.color = colour;
        ic.signal_mat.emplace_back(&m);
    }
    GameObject& levers = w.create("AccBrakeControls", &input.transform());
    levers_ = &levers.addComponent<AccBrakeControls>();
    levers_->brakeHandle = &w.create("brakeHandle", &levers.transform());
    levers_->accelerationHandle = &w.create("accelerationHandle", &levers.transform());
    levers_->accelerator = &w.create("accelerator", &levers.transform());
    levers_->brake = &w.create("brake", &levers.transform());
    levers_->accCollider = &w.create("accCollider", &levers.transform());
    levers_->brakeCollider = &w.create("brakeCollider", &levers.transform());
    levers_->accelindication = &w.create("accelindication", &levers.transform()).addComponent<UiImage>();
    ic.SideButtonParent = &w.create("SideButtonParent", &input.transform());
    levers_->brakeCounterTranslation = 0.01f;
    ic.accbrakecontrols = levers_;
    ic.cameracontrols = &w.create("CameraControls", &input.transform()).addComponent<CameraControls>();
    GameObject& pause = w.create("PauseMenu", &input.transform());
    auto& pm = pause.addComponent<PauseMenuManager>();
    pm.Hud_Component = &w.create("Hud_Component", &pause.transform());
    pm.gamemenu_Component = &w.create("gamemenu_Component", &pause.transform());
    pm.accel_percentage = &w.create("accel_percentage", &pause.transform());
    ic.pauseMenuManager = &pm;
    GameObject& report = w.create("Report", &input.transform());
    auto& rm = report.addComponent<ReportMenuManager>();
    rm.ReportMenu = &w.create("ReportMenu", &report.transform());
    rm.ReportMenu->setActive(false);
    rm.simulationCompletedValue = &w.create("simulationCompletedValue", &report.transform()).addComponent<Text>();
    ic.reportMenuManager = &rm;
    ic.fwd_rev_parent = &w.create("fwd_rev_parent", &input.transform());
    ic.fwd_btn = &w.create("fwd_btn", &ic.fwd_rev_parent->transform()).addComponent<Button>();
    ic.rev_btn = &w.create("rev_btn", &ic.fwd_rev_parent->transform()).addComponent<Button>();
    ic.stopper = &w.create("stopper");
    Game::inputController = &ic;

    // The interface cues (silent: no clips).
    GameObject& cues = w.create("UISoundObject");
    for (int i = 0; i < 6; ++i) cues.addComponent<AudioSource>();
    cues.addComponent<UISoundManager>();

    GameObject& hudObject = w.create("MessagingSystem");
    auto& hud = hudObject.addComponent<MessagingSystem>();
    Game::messagingSystem = &hud;
    GameObject& rig = w.create("RenderTrainCam");
    Game::RenderTrainCamParent = &rig;
    Game::renderCamScript = &rig.addComponent<RenderCamScript>();
}

bool RunFixture::start() {
    World& w = *world_;
    w.loadScene("Trackset0");
    if (!options_.hudFromTemplate) {
        buildHud();
    } else if (!hudFromTemplate()) {
        failure = "no head-up display template";
        return false;
    }
    w.create("GameController").addComponent<GameController>();
    GameObject& script = w.create("GameScript");
    Game::pathfinder = &script.addComponent<PathFinder>();
    auto& assets = w.create("AllAssetManager").addComponent<AllAssetManager>();
    assets.loadBuiltInInfos();
    MenuPLM::allAssetManager = &assets;
    auto& data = w.create("GameData").addComponent<GameData>();
    data.route = Route::Mumbai;
    data.stationId = options_.journey;
    Game::gameData = &data;
    Game::gamemode = GameMode::playnow;
    Game::chapteravailable = false;
    Game::chapterSpeedLimitChanges = 1;
    Game::experience_type = ExperiencesType::None;
    Game::target_station = nullptr;
    Game::currentStation = nullptr;
    Game::isInitialised = false;
    GameObject* builderObject = w.instantiateTemplate("TrainManager");
    if (!builderObject || !builderObject->getComponent<TrainManager>()) {
        failure = "no TrainManager template";
        return false;
    }
    Game::trainManager = builderObject->getComponent<TrainManager>();
    if (!w.instantiateTemplate("Assets/Main Camera")) {
        failure = "no main camera template";
        return false;
    }

    TrackManager* tm = nullptr;
    for (int i = 0; i < 60 * 30 && !tm; ++i) {
        w.step();
        tm = GameController::trackManager.get();
        if (tm && (tm->platforms.empty() || !tm->checkIfAllPlatformsInitialized())) tm = nullptr;
    }
    if (!tm) {
        failure = "the network never became ready";
        return false;
    }
    tm->calculateTargetsForAllPlatforms();
    Game::messagingSystem->init();

    // The player's train, as the spawning builds it.
    if (options_.journey.size() < 2) {
        failure = "a journey needs two stations";
        return false;
    }
    auto stations = tm->getStation(static_cast<int>(options_.journey[0]), static_cast<int>(options_.journey[1]),
                                   PlatformType::passenger);
    if (stations.empty()) {
        failure = "no route to station";
        return false;
    }
    int pick = options_.startPlatform ? *options_.startPlatform : w.random().range(0, static_cast<int>(stations.size()));
    TrackItem& startPlatform = *stations.at(static_cast<size_t>(std::clamp(pick, 0, static_cast<int>(stations.size()) - 1)));
    Game::currentStation = &startPlatform;
    Game::total_target_stations = static_cast<int32_t>(options_.journey.size());
    Game::next_station_index = 1;
    const GameObject& engineTemplate = w.resources().get("Engines/MumbaiEMU");
    GameObject& container = w.create("trainPlayer");
    GameObject& model = w.instantiate(deref(engineTemplate.findChild("EngineModel")));
    GameObject& power = w.instantiate(deref(engineTemplate.findChild("EnginePower")));
    GameObject& composition = w.instantiate(deref(engineTemplate.findChild("Coach")));
    Game::compartment_count = static_cast<int32_t>(deref(composition.getComponent<CoachData>()).TrainOrder.size());
    GameObject& front =
        Game::trainManager->indianTrainGeneratingOnpoint(startPlatform, container, model, composition, power, true);
    Game::player = &front;
    w.step();
    front.setName("player");
    auto& ptm = front.addComponent<PlayerTrainManager>();
    Game::playerTrainManager = &ptm;
    ptm.engine = &model;
    for (auto& car : Game::trainManager->num_car) ptm.coachlist.push_back(car);
    ptm.isPlayerOnly = Game::trainManager->isEngineonly;
    ptm.isDoubleEngine = Game::trainManager->doubleEngineOnly;
    ptm.no_of_compartments = Game::compartment_count;
    ptm.last = TrainManager::last_compart;
    mover_ = front.getComponent<TrainController>();
    mover_->platformType = PlatformType::passenger;
    front.transform().setParent(&container.transform());
    mover_->target_station = static_cast<int32_t>(options_.journey[1]);
    player_ = &ptm;
    ptm.messageRaised.subscribe([this](int32_t id) {
        messages.push_back(id);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%8.2f s  message %d", static_cast<double>(now()), id);
        lines.emplace_back(buf);
    });
    ptm.runEnded.subscribe([this](int32_t code) {
        endCode = code;
        lines.push_back("end code " + std::to_string(code));
        for (auto& l : player_->scoremanager->totals()) lines.push_back(l);
    });
    w.step();
    if (options_.hudFromTemplate)
        Game::inputController->Init();
    else
        Game::inputController->cameracontrols->Init();

    if (options_.aiTrains) {
        std::vector<CityClass*> spawn;
        for (CityClass* c : assets.GetCityClassesFromRouteId(0, true))
            if (c->stationid != 5) spawn.push_back(c);
        Random& random = w.random();
        int row = 0;
        for (size_t i = 0; i < spawn.size() && i < 5; ++i) {
            CityClass& origin = *spawn[i];
            std::vector<CityClass*> candidates;
            for (bool next : {true, false}) {
                auto first = next ? assets.GetNextCities(origin) : assets.GetPreviousCities(origin);
                if (first.empty()) continue;
                CityClass* a = first[static_cast<size_t>(random.range(0, static_cast<int>(first.size())))];
                candidates.push_back(a);
                auto second = next ? assets.GetNextCities(*a) : assets.GetPreviousCities(*a);
                if (!second.empty())
                    candidates.push_back(second[static_cast<size_t>(random.range(0, static_cast<int>(second.size())))]);
            }
            const int coaches = random.range(4, 7);
            TrackItem* at = nullptr;
            int destination = 0, direction = 0;
            for (CityClass* c : candidates) {
                auto found = tm->getStation(origin.stationid, c->stationid, PlatformType::passenger);
                if (found.empty()) continue;
                at = found.front();
                destination = c->stationid;
                direction = c->direction;
                break;
            }
            if (!at) continue;
            const bool express = i < 2;
            GameObject& box = w.create("trainAI  " + std::to_string(row++));
            GameObject& m = w.instantiate(deref(engineTemplate.findChild(express ? "EngineModel" : "EngineModel_AI")));
            GameObject& p = w.instantiate(deref(engineTemplate.findChild("EnginePower")));
            GameObject& c = w.instantiate(deref(engineTemplate.findChild(express ? "Coach" : "Coach_AI")));
            auto& order = deref(c.getComponent<CoachData>()).TrainOrder;
            if (!order.empty()) order.resize(static_cast<size_t>(coaches), order.front());
            GameObject& aiFront = Game::trainManager->indianTrainGeneratingOnpoint(*at, box, m, c, p, false);
            w.step();
            auto& ai = aiFront.addComponent<AITrainManager>();
            ai.cityDirection = direction;
            ai.no_of_compartments = coaches;
            ai.current_station = origin.stationid;
            ai.last_AI_Compart = TrainManager::last_compart.get();
            ai.expressName = (express ? "Express " : "Local ") + std::to_string(i + 1);
            aiFront.setName(ai.expressName);
            aiFront.transform().setParent(&box.transform());
            aiFront.getComponent<TrainController>()->target_station = destination;
        }
    }
    w.step();
    w.step();
    Game::isInitialised = true;
    tm->refreshAllTrains(nullptr);
    return true;
}

bool RunFixture::runUntil(const std::function<bool()>& done, float maxSeconds) {
    const int frames = static_cast<int>(std::ceil(maxSeconds / options_.step));
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        // The spawning's last step: the first path's last item is the target.
        if (!Game::target_station && mover_->pathFinder && mover_->pathFinder->selected_path &&
            !mover_->pathFinder->selected_path->empty())
            Game::target_station = mover_->pathFinder->selected_path->last();
        if (options_.stepFrame)
            options_.stepFrame(*world_);
        else
            world_->step();
    }
    return done();
}

void RunFixture::setThrottle(float t) {
    levers_->accCounter = t * 100;
    levers_->accCounterTranslation = t;
    if (t != lastThrottle_) {
        recorded.push_back({now(), t});
        lastThrottle_ = t;
    }
}

std::optional<float> RunFixture::distanceToTarget() const {
    const TrackItem* target = Game::target_station.get();
    if (!target || mover_->is_connecting_spline || target->connected_track != mover_->current_track) return std::nullopt;
    float d = target->track_position - mover_->current_position;
    return mover_->direction == Direction::forward ? d : -d;
}

float RunFixture::autopilotThrottle() {
    PlayerTrainManager& p = *player_;
    if (p.doorState == PlayerTrainManager::DoorState::open || !p.StationChangeActivitiesCheck) return 0;
    const float v = PlayerTrainManager::speed;
    const float vu = v * PlayerTrainManager::kSplineSpeed;  // units per second
    // Full automatic braking: 7 km/h per second.
    const float decel = PlayerTrainManager::kBrake * PlayerTrainManager::kSplineSpeed;
    auto stopping = [&](float margin) { return vu * vu / (2 * decel) + vu * 0.25f + margin; };
    float limit = p.current_speedlimit > 0 ? p.current_speedlimit : 30.0f;
    float want = fixedSpeed ? *fixedSpeed : limit - cruiseMargin + overspeedBy;
    // A red signal ahead: stop short of it.
    if (obeySignals && p.stored_track_item[3] && p.stored_state == static_cast<int>(SignalState::Red)) {
        float d = p.dist_to_trackitem[3];
        if (d < 12 + stopping(0)) return 0;
        if (d < 200) want = std::min(want, 25.0f);
    }
    if (stopAtStations) {
        std::optional<float> d = distanceToTarget();
        float dist = d ? *d + aimOffset : p.dist_to_trackitem[2] + aimOffset;
        if (dist < 400) want = std::min(want, 25.0f);
        if (dist < stopping(2)) return 0;
    }
    if (v < want - 1) return 1;
    if (v > want + 1) return 0;
    return 0.6f;
}

int RunFixture::drive(float maxSeconds, const std::vector<LeverMove>* script) {
    size_t next = 0;
    runUntil(
        [&] {
            if (endCode != 0) return true;
            if (script) {
                while (next < script->size() && (*script)[next].at <= now() + 1e-4f) setThrottle((*script)[next++].throttle);
            } else {
                setThrottle(autopilotThrottle());
            }
            return false;
        },
        maxSeconds);
    return endCode;
}

}  // namespace vk::testing
