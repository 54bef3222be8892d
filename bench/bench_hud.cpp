// The driving head-up display's frame: the template's canvas laid out twice
// (frame start and before drawing), the message board's queue and sequences,
// the levers' input step with a held drag, the auto-hiding side bar and every
// read-out rewritten each frame. Headless, and in a window (when a display
// is there) for the whole frame with drawing.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/input_script.h"
#include "platform/media/physics.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "platform/system/device.h"
#include "platform/system/prefs.h"
#include "presentation/render_cam_script.h"
#include "scene/game.h"
#include "trains/acc_brake_controls.h"
#include "trains/input_controller.h"
#include "trains/message_system.h"
#include "trains/messaging_system.h"
#include "trains/player_train_manager.h"

#if defined(VELKIRA_HAVE_DESKTOP)
#include "platform/desktop/desktop.h"
#endif

namespace {

using namespace vk;

// Shared rig of both benchmarks. The order is setUp(), one world frame, begin(), then drive() in
// each frame. The pointers are borrowed from objects in the World, so a HudRun is declared after
// its World and is destroyed first.
struct HudRun {
    World* world = nullptr;
    InputController* ic = nullptr;
    MessagingSystem* readouts = nullptr;
    MessageSystem* board = nullptr;
    Input* input = nullptr;
    int frame = 0;

    void setUp(World& w) {
        world = &w;
        auto prefs = std::make_shared<MemoryPreferences>();
        prefs->setInt("gameplay1", 1);
        prefs->setInt("gameplay3", 1);  // the side bar hides itself
        prefs->setInt("helpCounter", 10);
        w.setService<Preferences>(prefs);
        auto& cam = w.create("Main Camera(Clone)");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        auto& player = w.create("player");
        Game::playerTrainManager = &player.addComponent<PlayerTrainManager>();
        // Disabled so that the player's train does no frame work of its own; the object is here
        // for the display code that reaches it through Game.
        Game::playerTrainManager->setEnabled(false);
        w.instantiateTemplate("Assets/UISoundObject");
        GameObject* inset = w.instantiateTemplate("RenderTrainCam");
        Game::RenderTrainCamParent = inset;
        Game::renderCamScript = inset->getComponent<RenderCamScript>();
        ic = w.instantiateTemplate("InputController")->getComponent<InputController>();
        Game::inputController = ic;
        readouts = w.find("MessagingSystem")->getComponent<MessagingSystem>();
        Game::messagingSystem = readouts;
        board = w.find("MessageMenu")->getComponent<MessageSystem>();
        Game::playerTrainManager->messageSystem = board;
        input = w.service<Input>();
    }
    void begin() {
        readouts->init();
        board->init();
        ic->Init();
        readouts->PathFound(true);
        Rect r = world->find("accelerationHandle")->getComponent<RectTransform>()->screenRect();
        // Finger 0 goes down on the middle of the handle and is never lifted, so each later
        // drive() continues one held drag.
        input->beginTouch(0, {r.x + r.width / 2, r.y + r.height / 2});
    }
    // The game's own per-frame work on the display, before the world's frame.
    void drive() {
        // Counted up before use, so the first call writes speed 1, next station 2999 and signal
        // 299. These texts differ from one frame to the next, which keeps a read-out from being
        // set to the text it already shows.
        ++frame;
        readouts->text(AlertType::trainspeed)->setText(std::to_string(frame % 120));
        readouts->text(AlertType::next_station)->setText(std::to_string(3000 - frame % 3000));
        readouts->text(AlertType::upcoming_signal)->setText(std::to_string(300 - frame % 300));
        readouts->text(AlertType::upcoming_trackchange)->setText(std::to_string(200 - frame % 200));
        // Switches every 300 frames: "80" up to frame 299, "30" from 300 to 599, then "80" again.
        readouts->text(AlertType::speedlimit)->setText(frame % 600 < 300 ? "80" : "30");
        // One message every 180 frames, alternating: frame 180 queues 27, frame 360 queues 3.
        if (frame % 180 == 0) board->messageQueue(frame % 360 == 0 ? 3 : 27);
        // The rectangle is read afresh each frame, so the offset below counts from where the
        // handle is now, not from where the drag began. It grows from 0 to 39 and then drops back
        // to 0.
        Rect r = world->find("accelerationHandle")->getComponent<RectTransform>()->screenRect();
        input->moveTouch(0, {r.x + r.width / 2, r.y + r.height / 2 + static_cast<float>(frame % 40)});
    }
    // Game's references and the message queue are static and outlive the World. The library may
    // call a benchmark function several times to settle its iteration count, so without this the
    // next run would start with references and queued messages of the previous one.
    ~HudRun() {
        Game::playerTrainManager.reset();
        Game::inputController.reset();
        Game::messagingSystem.reset();
        MessageSystem::queue.clear();
        MessageSystem::messageDisplayed = false;
    }
};

void BM_HudFrameHeadless(benchmark::State& state) {
    log::setLevel(LogLevel::Error);
    World world;
    installInput(world, {});
    installUi(world);
    Physics::install(world);
    HudRun run;
    run.setUp(world);
    world.step();
    run.begin();
    // Warm-up outside the timing. It ends at frame 60, so the first message falls in the 120th
    // timed iteration.
    for (int i = 0; i < 60; ++i) {
        run.drive();
        world.step();
        run.ic->MyUpdate();
    }
    // The timed body includes drive(), so the figure also holds the number formatting and the
    // lookup of the handle by name.
    for (auto _ : state) {
        run.drive();
        world.step();
        run.ic->MyUpdate();
    }
    state.SetLabel("one world frame with the head-up display, read-outs rewritten");
}
BENCHMARK(BM_HudFrameHeadless)->Unit(benchmark::kMicrosecond);

#if defined(VELKIRA_HAVE_DESKTOP)
void BM_HudFrameWindow(benchmark::State& state) {
    log::setLevel(LogLevel::Error);
    World world;
    // Declared outside the try block so that it lives to the end of the function, and after the
    // World so that it is destroyed before it.
    std::unique_ptr<DesktopFrontend> desktop;
    try {
        DesktopOptions o;
        o.sound = false;
        desktop = std::make_unique<DesktopFrontend>(o);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    desktop->install(world);
    // Unpaced: the frame takes what drawing it takes.
    QualitySettings q = world.require<Device>().quality();
    q.vSyncCount = 0;
    q.targetFrameRate = 0;
    world.require<Device>().setQuality(q);
    installInput(world, desktop->inputOptions());
    installUi(world);
    Physics::install(world);
    RenderSystem::install(world, desktop->renderBackend());
    HudRun run;
    run.setUp(world);
    desktop->beginFrame(world);
    // A fixed step keeps the simulated time per frame the same however long drawing takes.
    world.step(1.0f / 60.0f);
    desktop->endFrame(world);
    run.begin();
    for (auto _ : state) {
        run.drive();
        desktop->beginFrame(world);
        world.step(1.0f / 60.0f);
        run.ic->MyUpdate();
        desktop->endFrame(world);
    }
    state.SetLabel("a window frame (1280 x 720) with the head-up display drawn");
}
// With no warm-up loop, the 300 iterations are frames 1 to 300: one message is queued, at frame
// 180, and the speed limit changes once, on the last frame.
BENCHMARK(BM_HudFrameWindow)->Unit(benchmark::kMillisecond)->Iterations(300);
#endif

}  // namespace

BENCHMARK_MAIN();
