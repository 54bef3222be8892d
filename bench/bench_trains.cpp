// Moving trains on the built-in route: six trains of nine cars (an engine and
// eight coaches). The movers' frame work alone (front points, car points,
// crossings, next-item scans, bodies placed between their points), shown in
// full and by distance only, and a whole world frame with six AI drivers
// (driving rules, path finders, signals, the track manager's passes).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/all_asset_manager.h"
#include "content/game_data.h"
#include "menus/menu_plm.h"
#include "platform/media/camera.h"
#include "platform/core/log.h"
#include "platform/media/render.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "scene/game.h"
#include "track/game_controller.h"
#include "track/platform_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "trains/ai_train_manager.h"
#include "trains/input_controller.h"
#include "trains/physical_position.h"
#include "trains/train_controller.h"
#include "trains/train_manager.h"

namespace {

using namespace vk;

constexpr int kTrains = 6;
constexpr int kCoaches = 8;  // with the engine, nine cars
constexpr float kKmh = 80;

struct Route {
    std::unique_ptr<World> world;
    std::vector<TrainController*> movers;
    std::vector<PhysicalPosition*> bodies;
};

// The route scene with what the game scene adds, and six trains built at
// platforms of six different stations. `ai`: each gets an AI driver.
std::unique_ptr<Route> makeRoute(bool ai) {
    // Trains without a path report the items they cross as misuse; quiet here.
    log::setLevel(ai ? LogLevel::Error : LogLevel::Off);
    auto r = std::make_unique<Route>();
    r->world = std::make_unique<World>();
    World& world = *r->world;
    world.loadScene("Trackset0");
    // This program builds the run itself; the scene's own bootstrap stays out.
    if (GameObject* boot = world.find("Gameinstantiator")) world.destroyImmediate(*boot);
    world.create("GameController").addComponent<GameController>();
    GameObject& input = world.create("InputController");
    auto& ic = input.addComponent<InputController>();
    for (Color c : {Color::red(), Color::yellow(), Color::green()}) {
        auto& m = world.create("Lamp", &input.transform()).addComponent<Material>();
        m.color = c;
        ic.signal_mat.emplace_back(&m);
    }
    Game::inputController = &ic;
    Game::pathfinder = &world.create("GameScript").addComponent<PathFinder>();
    auto& assets = world.create("AllAssetManager").addComponent<AllAssetManager>();
    assets.loadBuiltInInfos();
    MenuPLM::allAssetManager = &assets;
    Game::gameData = &world.create("GameData").addComponent<GameData>();
    Game::trainManager = world.instantiateTemplate("TrainManager")->getComponent<TrainManager>();
    GameObject& cam = world.create("Main Camera(Clone)");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    cam.transform().setPosition({0, 5000, 0});  // far from every train

    TrackManager* tm = nullptr;
    for (int i = 0; i < 3600 && !tm; ++i) {
        world.step();
        tm = GameController::trackManager.get();
        if (tm && (tm->platforms.empty() || !tm->checkIfAllPlatformsInitialized())) tm = nullptr;
    }
    if (!tm) return nullptr;
    tm->calculateTargetsForAllPlatforms();

    const GameObject& engine = world.resources().get("Engines/MumbaiEMU");
    std::vector<int> used;
    for (auto& p : tm->platforms) {
        if (static_cast<int>(r->movers.size()) == kTrains) break;
        PlatformController* pc = p.get();
        if (!pc || pc->direction == Direction::both) continue;
        if (std::find(used.begin(), used.end(), pc->station_id) != used.end()) continue;
        used.push_back(pc->station_id);
        GameObject& container = world.create("train");
        GameObject& model = world.instantiate(deref(engine.findChild("EngineModel")));
        GameObject& power = world.instantiate(deref(engine.findChild("EnginePower")));
        GameObject& coach = world.instantiate(deref(engine.findChild("Coach")));
        auto& order = deref(coach.getComponent<CoachData>()).TrainOrder;
        order.resize(kCoaches, order.front());
        GameObject& front = Game::trainManager->indianTrainGeneratingOnpoint(
            deref(pc->getComponent<TrackItem>()), container, model, coach, power, false);
        front.transform().setParent(&container.transform());
        world.step();
        auto* mover = front.getComponent<TrainController>();
        mover->target_station = pc->station_id == 9 ? 1 : 9;
        if (ai) front.addComponent<AITrainManager>().cityDirection = pc->direction == Direction::forward ? 1 : 0;
        r->movers.push_back(mover);
        for (auto* b : container.getComponentsInChildren<PhysicalPosition>()) r->bodies.push_back(b);
    }
    world.runFrames(4);
    if (ai) {
        Game::isInitialised = true;
        tm->refreshAllTrains(nullptr);
        world.runSeconds(20);  // paths found, trains under way
    }
    return r;
}

void moveTrains(benchmark::State& state, bool active) {
    auto route = makeRoute(false);
    if (!route || route->movers.size() != kTrains) {
        state.SkipWithError("route scene or its platforms not available");
        return;
    }
    long frame = 0;
    for (auto _ : state) {
        for (TrainController* m : route->movers) {
            m->current_speed = kKmh * 0.205f * (m->direction == Direction::forward ? 1.0f : -1.0f);
            m->MyUpdate(active);
        }
        if (active)
            for (PhysicalPosition* b : route->bodies) b->place();
        // Back and forth about every 100 simulated seconds, so no train runs
        // into the end of the line.
        if (++frame % 6000 == 0)
            for (TrainController* m : route->movers) m->reverseTrain();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("one frame: 6 trains of 9 cars");
}

void BM_MoveSixTrainsShown(benchmark::State& state) { moveTrains(state, true); }
void BM_MoveSixTrainsByDistance(benchmark::State& state) { moveTrains(state, false); }
BENCHMARK(BM_MoveSixTrainsShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveSixTrainsByDistance)->Unit(benchmark::kMicrosecond);

void BM_WorldFrameSixAiTrains(benchmark::State& state) {
    auto route = makeRoute(true);
    if (!route || route->movers.size() != kTrains) {
        state.SkipWithError("route scene or its platforms not available");
        return;
    }
    for (auto _ : state) route->world->step();
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("whole world frame: route scene, 6 AI trains of 9 cars");
}
BENCHMARK(BM_WorldFrameSixAiTrains)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
