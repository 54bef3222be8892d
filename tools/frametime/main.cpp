// Frame times of the built-in route in a window: the route scene with six AI
// trains of nine cars, a camera following the first train from behind and
// above, every frame drawn by the desktop backend without pacing. Reports the
// median and 99th percentile of the time from one frame's start to the next
// (events, the world's frame with its render step, the swap), and the draw
// calls of the last frame.
//
//   velkira-frametime [--frames N] [--warmup N] [--trains N] [--screenshot FILE]
//
// Run it under Xvfb for Mesa's software renderer:
//   xvfb-run -s "-screen 0 1280x720x24" velkira-frametime

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/all_asset_manager.h"
#include "content/game_data.h"
#include "menus/menu_plm.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/media/camera.h"
#include "platform/media/input_script.h"
#include "platform/media/render.h"
#include "platform/system/device.h"
#include "scene/game.h"
#include "track/game_controller.h"
#include "track/platform_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "trains/ai_train_manager.h"
#include "trains/input_controller.h"
#include "trains/train_controller.h"
#include "trains/train_manager.h"

using namespace vk;

namespace {

// Run settings, with the defaults used when a flag is absent. The first warmup frames are drawn
// but not recorded, so the defaults draw 660 frames and record 600. An empty screenshot means none
// is saved.
struct Options {
    int frames = 600;
    int warmup = 60;
    int trains = 6;
    std::string screenshot;
};

// Reads the arguments as flag and value pairs into o, and returns false for an unknown flag, a
// flag without a value or a number out of range. Fields may already have changed by then, so the
// caller must not use o after a failure.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        char* end = nullptr;
        if (a == "--frames") o.frames = static_cast<int>(std::strtol(v.c_str(), &end, 10));
        else if (a == "--warmup") o.warmup = static_cast<int>(std::strtol(v.c_str(), &end, 10));
        else if (a == "--trains") o.trains = static_cast<int>(std::strtol(v.c_str(), &end, 10));
        else if (a == "--screenshot") { o.screenshot = v; continue; }
        else return false;
        // strtol stops at the first character it cannot use, so anything left over rejects the
        // value: "60x" leaves end at "x". The screenshot branch skips this test because it never
        // sets end.
        if (!end || *end) return false;
    }
    return o.frames > 0 && o.warmup >= 0 && o.trains >= 0 && o.trains <= 12;
}

// The route scene with what the game scene adds and `count` AI trains at
// platforms of different stations; the first train's front, or nullptr.
TrainController* buildRoute(World& world, int count) {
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
    // These static pointers refer to components owned by this world, so they are valid only while
    // it lives. They are set before the first step below, so code run by that step already finds
    // them.
    Game::inputController = &ic;
    Game::pathfinder = &world.create("GameScript").addComponent<PathFinder>();
    auto& assets = world.create("AllAssetManager").addComponent<AllAssetManager>();
    assets.loadBuiltInInfos();
    MenuPLM::allAssetManager = &assets;
    Game::gameData = &world.create("GameData").addComponent<GameData>();
    Game::trainManager = world.instantiateTemplate("TrainManager")->getComponent<TrainManager>();

    TrackManager* tm = nullptr;
    // Steps the world until the track manager exists, has platforms and reports them all
    // initialised. Resetting tm to null keeps the loop going while any of that is missing, and
    // 3600 steps bound the wait, one minute of game time at 60 steps a second.
    for (int i = 0; i < 3600 && !tm; ++i) {
        world.step();
        tm = GameController::trackManager.get();
        if (tm && (tm->platforms.empty() || !tm->checkIfAllPlatformsInitialized())) tm = nullptr;
    }
    if (!tm) return nullptr;
    tm->calculateTargetsForAllPlatforms();

    const GameObject& engine = world.resources().get("Engines/MumbaiEMU");
    std::vector<int> used;
    TrainController* first = nullptr;
    int built = 0;
    // Takes at most one platform per station and passes over those open to both directions,
    // because each train needs a definite heading. If suitable stations run out first, fewer than
    // count trains are built.
    for (auto& p : tm->platforms) {
        if (built == count) break;
        PlatformController* pc = p.get();
        if (!pc || pc->direction == Direction::both) continue;
        if (std::find(used.begin(), used.end(), pc->station_id) != used.end()) continue;
        used.push_back(pc->station_id);
        GameObject& container = world.create("train");
        GameObject& model = world.instantiate(deref(engine.findChild("EngineModel")));
        GameObject& power = world.instantiate(deref(engine.findChild("EnginePower")));
        GameObject& coach = world.instantiate(deref(engine.findChild("Coach")));
        auto& order = deref(coach.getComponent<CoachData>()).TrainOrder;
        // Brings the composition to eight entries by repeating its first car, or by cutting a
        // longer list, so every train has the same length. This must come before the generating
        // call, which receives the coach object.
        order.resize(8, order.front());
        GameObject& front = Game::trainManager->indianTrainGeneratingOnpoint(
            deref(pc->getComponent<TrackItem>()), container, model, coach, power, false);
        front.transform().setParent(&container.transform());
        world.step();
        auto* mover = front.getComponent<TrainController>();
        // Every train heads for station 9, except one starting there, which heads for station 1; a
        // start at station 4 gives 9. No train is thus sent to the station it stands at.
        mover->target_station = pc->station_id == 9 ? 1 : 9;
        front.addComponent<AITrainManager>().cityDirection = pc->direction == Direction::forward ? 1 : 0;
        if (!first) first = mover;
        ++built;
    }
    // Runs four more frames with all trains in place before the game is flagged as initialised and
    // the track manager refreshes its trains.
    world.runFrames(4);
    Game::isInitialised = true;
    tm->refreshAllTrains(nullptr);
    return first;
}

// Picks the nearest rank without interpolating. For 600 values, p 0.99 gives 0.99 * 599 + 0.5 =
// 593.51, so index 593 of the sorted list; p 0.5 gives index 300, the upper of the two middle
// values. The vector is taken by value so sorting leaves the caller's order alone.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

// Opens the window, installs input and rendering into the world, builds the route, then times the
// loop and prints the figures. Returns 2 for bad arguments, and 1 when the desktop cannot start or
// trains were asked for and none was built.
int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::fprintf(stderr, "usage: velkira-frametime [--frames N] [--warmup N] [--trains N] [--screenshot FILE]\n");
        return 2;
    }
    log::setLevel(LogLevel::Error);
    // Declared before the world so that it is destroyed after it: the world holds the input and
    // render backend installed from this object.
    std::unique_ptr<DesktopFrontend> desktop;
    try {
        DesktopOptions d;
        d.sound = false;
        desktop = std::make_unique<DesktopFrontend>(d);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkira-frametime: %s\n", e.what());
        return 1;
    }
    World world;
    desktop->install(world);
    installInput(world, desktop->inputOptions());
    RenderSystem::install(world, desktop->renderBackend());
    // No pacing: every frame is drawn as soon as the last one is done.
    QualitySettings q = world.require<Device>().quality();
    q.vSyncCount = 0;
    // A cap of 100000 frames a second allows 0.01 ms per frame, far below a real frame's cost, so
    // it does not hold the loop back.
    q.targetFrameRate = 100000;
    world.require<Device>().setQuality(q);

    TrainController* lead = buildRoute(world, opt.trains);
    GameObject& camObject = world.create("Main Camera(Clone)");
    camObject.setTag("MainCamera");
    Camera& cam = camObject.addComponent<Camera>();
    if (opt.trains > 0 && !lead) {
        std::fprintf(stderr, "velkira-frametime: the route's network never became ready\n");
        return 1;
    }
    // Places the camera 30 units behind the lead train and 10 above it, aimed 20 units ahead of
    // it. With the train at the origin and forward (0, 0, 1), the camera sits at (0, 10, -30) and
    // looks at (0, 0, 20). Without a lead train, as with --trains 0, it stays at a fixed point.
    auto follow = [&] {
        if (!lead) {
            cam.transform().setPosition({0, 30, 0});
            return;
        }
        const Transform& t = lead->transform();
        Vec3 at = t.position();
        cam.transform().setPosition(at - t.forward() * 30.0f + Vec3(0, 10, 0));
        cam.transform().lookAt(at + t.forward() * 20.0f);
    };

    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(opt.frames));
    auto last = Clock::now();
    for (int f = 0; f < opt.warmup + opt.frames; ++f) {
        if (!desktop->beginFrame(world)) break;
        // Runs before the step because the step also renders; the camera therefore follows the
        // train's position from the end of the previous frame.
        follow();
        // The game advances by a fixed 1/60 s however long drawing took, so slow and fast machines
        // simulate the same stretch of the run.
        world.step(1.0f / 60.0f);
        desktop->endFrame(world);
        auto now = Clock::now();
        // Each interval starts where the previous one ended, so no time between frames is lost.
        // Warmup frames still move last forward, which keeps their cost out of the first recorded
        // frame.
        if (f >= opt.warmup) times.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    // Saved after the loop so its cost stays out of the times. A failure is only printed; the
    // report still follows and the exit code stays 0.
    if (!opt.screenshot.empty()) {
        try {
            saveScreenshot(world, opt.screenshot);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "velkira-frametime: %s\n", e.what());
        }
    }
    double sum = 0;
    for (double t : times) sum += t;
    std::printf("route scene, %d AI trains, %zu frames at %dx%d on %s\n", opt.trains, times.size(),
                world.require<Device>().screenWidth(), world.require<Device>().screenHeight(),
                desktop->window().rendererName().c_str());
    // The rate comes from the total time, not from averaging per-frame rates: 600 frames in 6000
    // ms give a mean of 10 ms and 100 fps. The guards print zeros when the loop ended before any
    // frame was recorded.
    std::printf("  frame time: median %.2f ms, p99 %.2f ms, mean %.2f ms (%.1f fps)\n", percentile(times, 0.5),
                percentile(times, 0.99), times.empty() ? 0.0 : sum / static_cast<double>(times.size()),
                sum > 0 ? 1000.0 * static_cast<double>(times.size()) / sum : 0.0);
    std::printf("  draw calls in the last frame: %d\n", desktop->renderer()->drawCalls());
    return 0;
}
