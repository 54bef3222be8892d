// The player's train in a window (the Xvfb server of this program's other
// window test): after the first stop, under way toward the next station,
// the head-up display shows the station distance, the limit in force and
// the lamp in the starter's colour. The screenshot is written as a PNG to
// $VELKIRA_SCREENSHOT_DIR (else the temporary folder).
#include <gtest/gtest.h>

#if defined(VELKIRA_HAVE_DESKTOP)

#include <cstdlib>
#include <filesystem>

#include "platform/core/world.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/png.h"
#include "platform/media/camera.h"
#include "platform/media/environment.h"
#include "platform/media/input.h"
#include "platform/media/input_script.h"
#include "platform/media/physics.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "scene/game.h"
#include "support/run_fixture.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "trains/acc_brake_controls.h"
#include "trains/input_controller.h"
#include "trains/messaging_system.h"
#include "trains/player_train_manager.h"
#include "trains/train_controller.h"

namespace vk {
namespace {

// The test skips before a window is opened when DISPLAY is unset. Otherwise the options hand the
// fixture two callbacks, one that fills the world with services and one that runs a frame;
// runUntil then carries the run past the first stop, and the read-outs, the lamp and the
// screenshot are all taken from the state it ends in.
TEST(PlayerWindow, AfterTheFirstStopTheReadOutsShowDistanceLimitAndTheStartersLamp) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (Xvfb)";
    DesktopOptions dopt;
    dopt.window.width = 1280;
    dopt.window.height = 720;
    dopt.sound = false;
    DesktopFrontend desktop(dopt);
    testing::RunOptions o;
    o.seed = 3;
    o.journey = {StationEnum::Dadar, StationEnum::Kurla};
    // Both callbacks capture desktop by reference, so it has to be declared before the fixture and
    // outlive it.
    o.installServices = [&](World& w) {
        desktop.install(w);
        installInput(w, desktop.inputOptions());
        installUi(w);
        Physics::install(w);
        RenderSystem::install(w, desktop.renderBackend());
        auto env = std::make_shared<RenderEnvironment>();
        env->skyColor = {0.55f, 0.70f, 0.85f, 1};
        env->ambientLight = {0.5f, 0.5f, 0.5f, 1};
        w.setService<RenderEnvironment>(env);
        auto& sun = w.create("Sun").addComponent<Light>();
        sun.type = LightType::Directional;
        sun.intensity = 0.8f;
        sun.transform().setEulerAngles({45, 30, 0});
    };
    // The world steps between beginFrame and endFrame, and the input controller gets its own step
    // after it, once there is one. A failed ASSERT here returns from this lambda, not from the
    // test.
    o.stepFrame = [&](World& w) {
        ASSERT_TRUE(desktop.beginFrame(w));
        w.step(1.0f / 30.0f);
        if (Game::inputController) Game::inputController->MyUpdate();
        desktop.endFrame(w);
    };
    testing::RunFixture run(o);
    ASSERT_TRUE(run.start()) << run.failure;
    auto& p = run.player();
    ASSERT_TRUE(run.runUntil([&] {
        // The condition also drives the train: each check sets the lever to 0.4 with the doors
        // closed and back to 0 otherwise.
        run.levers().accCounterTranslation = p.doorState == PlayerTrainManager::DoorState::close ? 0.4f : 0.0f;
        if (Camera* c = Camera::main(run.world())) {
            // Behind and above the engine, looking along the train's way.
            Transform& e = Game::player->transform();
            Vec3 ahead = e.forward();
            // The offset of 6 and 8 lies along the world's axes and does not turn with the train;
            // the 30 behind does.
            c->transform().setPosition(e.position() - ahead * 30 + Vec3(6, 8, 0));
            c->transform().lookAt(e.position() + ahead * 40);
        }
        return p.StationChangeActivitiesCheck && p.doorState == PlayerTrainManager::DoorState::close &&
               PlayerTrainManager::speed > 8;
    }, 60)) << run.failure;
    MessagingSystem& ms = *Game::messagingSystem;
    EXPECT_NE(ms.alertText[4]->text, "TDB");
    EXPECT_FALSE(ms.alertText[4]->text.empty());
    EXPECT_FALSE(ms.alertText[2]->text.empty());
    ASSERT_TRUE(p.stored_track_item[3]);
    // The wanted colour is worked out from the starter's own state, so the test holds whichever
    // aspect the seed gives. A state other than Green or Yellow expects the red.
    const SignalState starter = p.stored_track_item[3]->getComponent<SignalController>()->state();
    const Color want = starter == SignalState::Green ? Color(0, 1, 0, 1)
                       : starter == SignalState::Yellow ? Color::yellow() : p.gameUIred;
    EXPECT_EQ(ms.signalLamp()->color, want);
    EXPECT_TRUE(ms.SignalDisplay->activeInHierarchy());
    auto shot = run.world().require<RenderSystem>().captureScreen();
    ASSERT_TRUE(shot);
    const char* dir = std::getenv("VELKIRA_SCREENSHOT_DIR");
    // A variable that is set but empty counts as unset.
    std::filesystem::path folder = dir && *dir ? dir : std::filesystem::temp_directory_path();
    savePng(*shot, folder / "player_after_first_stop.png");
}

}  // namespace
}  // namespace vk

#endif
