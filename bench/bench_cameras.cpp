// The cameras' own frame work on a run of the player's train with AI
// trains, the waiting-train inset open on one of them: the rig's frame step
// (pinch and signal view), the main camera's behaviours (follow, look-at,
// look-around or orbit as the view has them) and the inset's frame step with
// its follow behaviour. Views 0 (cab, look-around), 4 (signal, look-at) and
// 6 (orbit). Everything else of the frame runs untimed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/media/camera_follow.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "presentation/camera_behaviours.h"
#include "presentation/camera_controls.h"
#include "presentation/render_cam_script.h"
#include "scene/game.h"
#include "support/run_fixture.h"
#include "track/train_path_finder.h"
#include "trains/ai_train_manager.h"
#include "trains/input_controller.h"
#include "trains/player_train_manager.h"
#include "trains/train_controller.h"

namespace {

using namespace vk;
using Clock = std::chrono::steady_clock;

// The components timed by hand, taken out of the world's own frame.
struct Timed {
    CameraControls* rig;
    SmoothFollow* follow;
    SmoothLookAt* look;
    CamRotate* around;
    MouseOrbit* orbit;
    RenderCamScript* inset;
    SmoothFollow* insetFollow;
};

void BM_CameraFrame(benchmark::State& state) {
    log::setLevel(LogLevel::Off);
    const int view = static_cast<int>(state.range(0));
    testing::RunOptions o;
    o.seed = 5;
    o.startPlatform = 0;
    o.aiTrains = true;
    o.hudFromTemplate = true;
    testing::RunFixture run(o);
    for (int n = 0; n <= 12; ++n) run.prefs().setInt("camera" + std::to_string(n), 1);
    if (!run.start()) {
        state.SkipWithError(run.failure.c_str());
        return;
    }
    CameraControls& rig = *Game::inputController->cameracontrols;
    RenderCamScript& inset = *Game::renderCamScript;
    if (!Game::camTargetCount) Game::camTargetCount = &run.world().create("caption").addComponent<Text>();
    AITrainManager* ai = run.world().findComponents<AITrainManager>().at(0);
    run.runUntil([&] { return rig.CamCount >= 0 && inset.isRunning; }, 30);
    TrainPathFinder& pf = *Game::playerTrainManager->trainController->pathFinder;
    pf.selected_path = nullptr;
    pf.dependantTrain = ai->getComponent<TrainController>();
    PlayerTrainManager::speed = 0;
    if (!run.runUntil([&] { return inset.currentTarget.get() == &ai->gameObject(); }, 8)) {
        state.SkipWithError("the inset did not open");
        return;
    }
    rig.CameraScripts(view);
    run.world().runFrames(5);
    Camera& cam = *Camera::main(run.world());
    Timed t{&rig,
            cam.getComponent<SmoothFollow>(),
            cam.getComponent<SmoothLookAt>(),
            cam.getComponent<CamRotate>(),
            cam.getComponent<MouseOrbit>(),
            &inset,
            inset.insetFollow()};
    // Off in the world's frame, run by hand below in the same order.
    bool on[5] = {t.follow->enabled(), t.look->enabled(), t.around->enabled(), t.orbit->enabled(),
                  t.insetFollow->enabled()};
    t.follow->setEnabled(false);
    t.look->setEnabled(false);
    t.around->setEnabled(false);
    t.orbit->setEnabled(false);
    t.insetFollow->setEnabled(false);
    rig.setEnabled(false);
    inset.setEnabled(false);
    const float dt = 1.0f / 60;
    double worst = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (rig.CamCount == 4) rig.SignalCamera();
        if (on[2]) t.around->step();
        inset.frameStep();
        if (on[0]) t.follow->follow(dt);
        if (on[1]) t.look->look(dt);
        if (on[3]) t.orbit->step();
        if (on[4]) t.insetFollow->follow(dt);
        auto t1 = Clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        worst = std::max(worst, s);
        state.SetIterationTime(s);
        run.world().step();
    }
    state.counters["worst_us"] = worst * 1e6;
}
BENCHMARK(BM_CameraFrame)->Arg(0)->Arg(4)->Arg(6)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
