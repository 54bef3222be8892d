// The camera views and the waiting-train inset in a window (an Xvfb server
// of this program's own): a left drag turns the cab look-around by the touch
// rule within its limits and nothing on the right sixth, wheel notches
// narrow the cab view's field of view within its range, and the inset shows
// the waited-for train in its viewport. Screenshots go to
// $VELKIRA_SCREENSHOT_DIR (else the temporary folder).
#include <gtest/gtest.h>

#if defined(VELKIRA_HAVE_DESKTOP)

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/png.h"
#include "platform/media/camera.h"
#include "platform/media/camera_follow.h"
#include "platform/media/environment.h"
#include "platform/media/input.h"
#include "platform/media/input_script.h"
#include "platform/media/physics.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "presentation/camera_behaviours.h"
#include "presentation/camera_controls.h"
#include "presentation/render_cam_script.h"
#include "scene/game.h"
#include "support/run_fixture.h"
#include "support/xvfb.h"
#include "track/train_path_finder.h"
#include "trains/ai_train_manager.h"
#include "trains/input_controller.h"
#include "trains/player_train_manager.h"
#include "trains/train_controller.h"

namespace vk {
namespace {

// Runs one X server for the whole test program: SetUp() starts it before the first test and
// TearDown() stops it by the process id kept in pid_. An empty failure string means the server is
// up; otherwise it holds the reason, which start() gives when it skips a test.
class Xvfb : public ::testing::Environment {
public:
    static inline std::string failure;
    void SetUp() override { failure = test::startXvfb(pid_); }
    void TearDown() override { test::stopXvfb(pid_); }

private:
    pid_t pid_ = 0;
};
// Registered while the program's globals are initialised, which is before the tests run.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new Xvfb);

// An unset variable and an empty one both lead to the temporary folder.
std::filesystem::path shotFile(const std::string& name) {
    const char* dir = std::getenv("VELKIRA_SCREENSHOT_DIR");
    std::filesystem::path folder = dir && *dir ? dir : std::filesystem::temp_directory_path();
    return folder / name;
}

// Runs the game in a real 1280 x 720 window and feeds it SDL events, so input takes the same way
// in as a player's. A test calls start() first, which fills rig and camera, then mixes the event
// helpers with frames() so that the game has time to react.
class WindowRun : public ::testing::Test {
protected:
    void start(bool aiTrains) {
        // GTEST_SKIP() only returns from this helper, so each test asks IsSkipped() right after
        // calling start().
        if (!Xvfb::failure.empty()) GTEST_SKIP() << Xvfb::failure;
        DesktopOptions dopt;
        dopt.window.width = 1280;
        dopt.window.height = 720;
        dopt.sound = false;
        desktop = std::make_unique<DesktopFrontend>(dopt);
        testing::RunOptions o;
        o.seed = 5;
        o.startPlatform = 0;
        o.aiTrains = aiTrains;
        o.hudFromTemplate = true;
        o.installServices = [&](World& w) {
            desktop->install(w);
            installInput(w, desktop->inputOptions());
            installUi(w);
            Physics::install(w);
            RenderSystem::install(w, desktop->renderBackend());
            auto env = std::make_shared<RenderEnvironment>();
            env->skyColor = {0.55f, 0.70f, 0.85f, 1};
            env->ambientLight = {0.5f, 0.5f, 0.5f, 1};
            w.setService<RenderEnvironment>(env);
            auto& sun = w.create("Sun").addComponent<Light>();
            sun.type = LightType::Directional;
            sun.intensity = 0.8f;
            sun.transform().setEulerAngles({45, 30, 0});
        };
        // One game frame: the window's frame is opened, the world advances by 1/30 s, the input
        // controller is updated by hand once it exists, and the window's frame is closed. The
        // lambda reaches desktop through the fixture and uses no local of start(), so it can still
        // be called after start() has returned.
        o.stepFrame = [&](World& w) {
            ASSERT_TRUE(desktop->beginFrame(w));
            w.step(1.0f / 30.0f);
            if (Game::inputController) Game::inputController->MyUpdate();
            desktop->endFrame(w);
        };
        run = std::make_unique<testing::RunFixture>(o);
        // Sets thirteen keys, camera0 to camera12, before run->start(), so the values are in place
        // when the game comes up.
        for (int n = 0; n <= 12; ++n) run->prefs().setInt("camera" + std::to_string(n), 1);
        ASSERT_TRUE(run->start()) << run->failure;
        rig = Game::inputController->cameracontrols.get();
        // CamCount may still be negative after the start; a view is in force once it reaches 0 or
        // more. The main camera is looked up only then.
        ASSERT_TRUE(run->runUntil([&] { return rig->CamCount >= 0; }, 20));
        camera = Camera::main(run->world());
    }
    // The condition is never true, so runUntil() goes on to its time limit: at 1/30 s a frame,
    // frames(45) lasts 1.5 s. Its result says nothing here and is dropped.
    void frames(int n) { run->runUntil([] { return false; }, static_cast<float>(n) / 30.0f); }
    void shot(const std::string& name) {
        auto image = run->world().require<RenderSystem>().captureScreen();
        ASSERT_TRUE(image);
        savePng(*image, shotFile(name));
    }
    // SDL_PushEvent() returns 1 for a queued event, 0 for a filtered one and a negative number on
    // error, so only 1 will do.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void mouse(Uint32 type, Vec2 p) {
        SDL_Event e{};
        e.type = type;
        // Points in these tests count y from the bottom, SDL counts it from the top: y = 100
        // becomes 620. The 720 must match the window height set in start().
        const int y = 720 - static_cast<int>(p.y);
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(desktop->window().handle());
            e.motion.x = static_cast<int>(p.x);
            e.motion.y = y;
        } else {
            e.button.windowID = SDL_GetWindowID(desktop->window().handle());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<int>(p.x);
            e.button.y = y;
        }
        push(e);
    }
    // A left drag from `from` by `by` pixels in `steps` moves.
    void drag(Vec2 from, Vec2 by, int steps) {
        // The pointer is brought to the start before the button goes down, so the jump to that
        // place is not part of the drag.
        mouse(SDL_MOUSEMOTION, from);
        frames(1);
        mouse(SDL_MOUSEBUTTONDOWN, from);
        frames(2);
        for (int i = 1; i <= steps; ++i) {
            // Every move gets a frame of its own, so the game sees separate steps: 40 pixels in 4
            // moves from x = 300 gives 310, 320, 330, 340. The cast keeps i / steps from being an
            // integer division, which would give 0 until the last move.
            mouse(SDL_MOUSEMOTION, from + by * (static_cast<float>(i) / steps));
            frames(1);
        }
        mouse(SDL_MOUSEBUTTONUP, from + by);
        frames(2);
    }
    void wheel(int notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = SDL_GetWindowID(desktop->window().handle());
        e.wheel.y = notches;
        // The whole and the precise notch count are both filled in, so they agree whichever one is
        // read.
        e.wheel.preciseY = static_cast<float>(notches);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        push(e);
        frames(2);
    }

    // Declared before run, so it is destroyed after it: the run's world draws through this front
    // end's render backend.
    std::unique_ptr<DesktopFrontend> desktop;
    std::unique_ptr<testing::RunFixture> run;
    CameraControls* rig = nullptr;
    Camera* camera = nullptr;
};

TEST_F(WindowRun, CabLookAroundFollowsALeftDragAndTheWheelZooms) {
    start(false);
    if (IsSkipped()) return;
    ASSERT_EQ(rig->CamCount, 0);
    auto* look = camera->getComponent<CamRotate>();
    ASSERT_TRUE(look->enabled());
    frames(10);
    shot("camera_view0.png");

    // 40 pixels to the right in four moves of 10: each moved frame adds
    // f x (dx x xSpeed x 0.5) = 0.02 x 10 x 40 = 8 degrees of yaw.
    const float before = look->x;
    drag({300, 360}, {40, 0}, 4);
    EXPECT_NEAR(look->x - before, 32, 0.5f);
    // Far to one side: held at the limit of 60.
    drag({200, 360}, {400, 0}, 8);
    // By the rule above, each move of 50 pixels asks for 40 degrees, 320 in all, so the yaw must
    // stop at its limit.
    EXPECT_FLOAT_EQ(look->x, 60);
    drag({500, 360}, {-700, 0}, 10);
    // The limits are not symmetric: to this side the yaw stops at -15, though the drag asks for
    // far more.
    EXPECT_FLOAT_EQ(look->x, -15);
    EXPECT_GE(look->y, -5);
    EXPECT_LE(look->y, 25);
    // On the right sixth of the screen (the levers' side) nothing turns.
    const float held = look->x;
    // The right sixth begins at x = 1280 x 5/6, about 1067, so the drag from 1180 to 1240 lies
    // wholly inside it. Elsewhere its three moves of 20 pixels would add 48 degrees and take -15
    // to 33, well within the limits, so a turn would show.
    drag({1180, 360}, {60, 0}, 3);
    EXPECT_FLOAT_EQ(look->x, held);
    drag({300, 360}, {100, 0}, 4);  // back toward ahead for the picture
    frames(5);
    shot("camera_view0_turned.png");

    EXPECT_EQ(camera->fieldOfView, 50);
    wheel(2);
    // Two notches take 9 degrees off 50, which is 4.5 a notch. Ten more would ask for 45, but the
    // view stops narrowing at 15; the twelve notches back ask for 54 and stop at 50.
    EXPECT_NEAR(camera->fieldOfView, 41, 0.01f);
    for (int i = 0; i < 10; ++i) wheel(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 15);
    frames(5);
    shot("camera_view0_zoomed.png");
    for (int i = 0; i < 12; ++i) wheel(-1);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50);

    // The other views, for the record.
    for (int v : {1, 2, 3, 5, 6, 7, 8, 9, 10}) {
        // These views are only pictured, with no check on their contents; 45 frames give each one
        // 1.5 s before its picture.
        rig->CameraScripts(v);
        frames(45);
        shot("camera_view" + std::to_string(v) + ".png");
    }
}

TEST_F(WindowRun, TheInsetShowsTheWaitedForTrainInItsViewport) {
    start(true);
    if (IsSkipped()) return;
    RenderCamScript& inset = *Game::renderCamScript;
    GameObject& root = inset.gameObject();
    // The scene's start-up publishes the marker and its label (the marker already moved out of the rig).
    if (!Game::RenderCamTarget) {
        Game::RenderCamTarget = root.findPath("Camera/RenderCamTarget");
        Game::RenderCamText = root.findPath("Camera/renderTop/RenderCamText")->getComponent<TextMesh>();
        Game::RenderCamTarget->transform().setParent(nullptr, true);
    }
    if (!Game::camTargetCount) Game::camTargetCount = &run->world().create("camTargetCount").addComponent<Text>();
    AITrainManager* ai = run->world().findComponents<AITrainManager>().at(0);
    TrainPathFinder& pf = *Game::playerTrainManager->trainController->pathFinder;
    // The inset must be running before the player is made to wait.
    ASSERT_TRUE(run->runUntil([&] { return inset.isRunning; }, 10));
    rig->CameraScripts(2);
    // With no path selected, no red signal is needed: a waited-for train and a standing player are
    // enough to count as waiting.
    pf.selected_path = nullptr;
    pf.dependantTrain = ai->getComponent<TrainController>();
    PlayerTrainManager::speed = 0;
    // The train becomes the target only some time after the player starts to wait, because the
    // inset opens at a periodic check and changes its view 1.5 s later. Six seconds leave room for
    // both.
    ASSERT_TRUE(run->runUntil([&] { return inset.currentTarget.get() == &ai->gameObject(); }, 6));
    frames(40);  // the marker's flight and the follow's easing
    Camera& cam = *inset.insetCamera();
    const Rect r = cam.rect();
    EXPECT_FLOAT_EQ(r.x, 0.33f);
    EXPECT_FLOAT_EQ(r.y, 0.31f);
    EXPECT_FLOAT_EQ(r.width, 0.375f);
    EXPECT_FLOAT_EQ(r.height, 0.45f);
    // A positive z puts the train in front of the camera. The view runs from 0 to 1 on both axes,
    // so the bounds of 0.1 and 0.9 also keep it clear of the edges.
    const Vec3 v = cam.worldToViewportPoint(ai->transform().position());
    EXPECT_GT(v.z, 0);
    EXPECT_GT(v.x, 0.1f);
    EXPECT_LT(v.x, 0.9f);
    EXPECT_GT(v.y, 0.1f);
    EXPECT_LT(v.y, 0.9f);
    shot("inset_aerial.png");
    // Goes from the aerial to the onboard view; the 60 frames give the camera 2 s to get there
    // before the picture.
    inset.RenderCamButtonSwitch();
    frames(60);
    shot("inset_onboard.png");
}

}  // namespace
}  // namespace vk

#endif
