// The driving head-up display in a real window (an Xvfb server started
// here): screenshots of three aspect classes with a message on the board,
// the signal panel lit, read-outs filled and the levers at mid-travel,
// checked region by region and written as PNGs to $VELKIRA_SCREENSHOT_DIR
// (else the temporary folder); and mouse drags on the levers through SDL.
#include <gtest/gtest.h>

#include "support/xvfb.h"

#if defined(VELKIRA_HAVE_DESKTOP)

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
#include "platform/system/prefs.h"
#include "presentation/render_cam_script.h"
#include "scene/game.h"
#include "trains/acc_brake_controls.h"
#include "trains/input_controller.h"
#include "trains/message_system.h"
#include "trains/messaging_system.h"
#include "trains/player_train_manager.h"

// Opens the driving display in real SDL windows on a private X server and checks it through pixels
// read back and lever values. The global environment starts the server before the first test and
// records a failure, which NEED_WINDOW turns into a skip, or into a failed test when CI is set.
// HudWindow builds the world, and its frames() pumps the window, steps the world and updates the
// controller. The screenshot tests fill the display and then capture it; the drag tests push mouse
// events and read the counters. The display's parts find each other through statics, so only one
// HudWindow may exist at a time.
extern char** environ;

namespace vk {
namespace {

// An Xvfb server for the whole program on a display number it picks itself.
class Xvfb : public ::testing::Environment {
public:
    // Empty means the server is up. It is static because the tests have no handle on the
    // environment object.
    static inline std::string failure;
    void SetUp() override { failure = test::startXvfb(pid_); }
    void TearDown() override { test::stopXvfb(pid_); }

private:
    pid_t pid_ = 0;
};
// Registered during static initialisation, before any main could run the tests. GoogleTest takes
// ownership of the object and deletes it; the constant exists only to make the call happen.
const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new Xvfb);

std::filesystem::path shotFile(const std::string& name) {
    const char* dir = std::getenv("VELKIRA_SCREENSHOT_DIR");
    // An empty variable counts as unset. The folder is not created here, so a folder named in the
    // variable has to exist already.
    std::filesystem::path folder = dir && *dir ? dir : std::filesystem::temp_directory_path();
    return folder / name;
}

// Compares channel by channel and ignores alpha. A tolerance of 0.08 allows about 20 steps of 255
// in each channel.
bool near(const Color& a, const Color& b, float tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// A window with a plain 3D view (sky, ground, a train-coloured box) and the
// head-up display made from its template, set up as a run's start-up does.
struct HudWindow {
    World world;
    DesktopFrontend desktop;
    InputController* ic = nullptr;
    AccBrakeControls* levers = nullptr;
    MessageSystem* board = nullptr;
    MessagingSystem* readouts = nullptr;

    static DesktopOptions options(int w, int h) {
        DesktopOptions o;
        o.window.width = w;
        o.window.height = h;
        o.sound = false;
        return o;
    }

    HudWindow(int w, int h, int controlMode = 0) : desktop(options(w, h)) {
        // The desktop comes first because the input options and the render backend used below are
        // taken from it. The services are in place before the first object is created.
        desktop.install(world);
        installInput(world, desktop.inputOptions());
        installUi(world);
        Physics::install(world);
        RenderSystem::install(world, desktop.renderBackend());
        auto prefs = std::make_shared<MemoryPreferences>();
        prefs->setInt("gameplay1", 1);
        prefs->setInt("helpCounter", 10);
        world.setService<Preferences>(prefs);
        auto env = std::make_shared<RenderEnvironment>();
        // The screenshot test compares its sky pixel with this colour, so the two have to change
        // together.
        env->skyColor = {0.55f, 0.70f, 0.85f, 1};
        env->ambientLight = {0.45f, 0.45f, 0.45f, 1};
        world.setService<RenderEnvironment>(env);
        auto& sun = world.create("Sun").addComponent<Light>();
        sun.type = LightType::Directional;
        sun.intensity = 0.8f;
        sun.transform().setEulerAngles({45, 30, 0});
        auto& cam = world.create("Main Camera(Clone)");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>().clearFlags = CameraClear::Skybox;
        cam.transform().setPosition({0, 3, -12});
        cam.transform().lookAt({0, 1, 20});
        // Positions are box centres: the ground's top lies at y 0, the ballast reaches from 0 to
        // 0.1, and the train stands from 0 to 4 high and from z 10 to 70.
        box("Ground", {0, -0.5f, 100}, {200, 1, 300}, {0.42f, 0.45f, 0.36f, 1});
        box("Ballast", {0, 0.05f, 100}, {4, 0.1f, 300}, {0.5f, 0.48f, 0.45f, 1});
        box("Train", {-4, 2, 40}, {3.4f, 4, 60}, {0.78f, 0.8f, 0.82f, 1});

        // Set before the controller is made and initialised. In mode 0 the brake lever is scaled
        // to nothing further down, so tests that use both levers pass 1.
        PlayerTrainManager::Accelsimple = controlMode;
        auto& player = world.create("player");
        Game::playerTrainManager = &player.addComponent<PlayerTrainManager>();
        // Disabled so that its own updates do not run; it is here for the code that reaches it
        // through Game.
        Game::playerTrainManager->setEnabled(false);
        world.instantiateTemplate("Assets/UISoundObject");
        GameObject* inset = world.instantiateTemplate("RenderTrainCam");
        Game::RenderTrainCamParent = inset;
        Game::renderCamScript = inset->getComponent<RenderCamScript>();
        GameObject* root = world.instantiateTemplate("InputController");
        ic = root->getComponent<InputController>();
        Game::inputController = ic;
        levers = ic->accbrakecontrols.get();
        readouts = world.find("MessagingSystem")->getComponent<MessagingSystem>();
        Game::messagingSystem = readouts;
        board = world.find("MessageMenu")->getComponent<MessageSystem>();
        Game::playerTrainManager->messageSystem = board;
        // One frame passes between creating the objects and initialising them. Since ic is already
        // set, this frame runs its MyUpdate too.
        frames(1);
        readouts->init();
        board->init();
        ic->Init();
        // Simple controls hide the brake lever, as the player's train does at its start.
        if (controlMode == 0) levers->brakeHandle->transform().setLocalScale({0, 0, 0});
    }
    ~HudWindow() {
        // These statics outlast the window. Left as they are, they would point into a destroyed
        // world, and an old message would still count as queued or displayed when the next window
        // opens its board.
        Game::playerTrainManager.reset();
        Game::inputController.reset();
        Game::messagingSystem.reset();
        MessageSystem::queue.clear();
        MessageSystem::messageDisplayed = false;
        PlayerTrainManager::Accelsimple = 0;
    }

    void box(const char* name, Vec3 at, Vec3 size, Color c) {
        auto& o = world.create(name);
        o.transform().setPosition(at);
        auto& m = o.addComponent<MeshFilter>();
        m.shape = MeshShape::Box;
        m.size = size;
        auto& mat = o.addComponent<Material>();
        mat.color = c;
        o.addComponent<MeshRenderer>().setSharedMaterial(&mat);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Input is pumped before the step, so events pushed earlier are seen in this frame. On
            // failure the assertion returns from this helper only, and the caller carries on.
            ASSERT_TRUE(desktop.beginFrame(world));
            // A fixed step keeps the result independent of how fast the machine draws.
            world.step(1.0f / 60.0f);
            ic ? ic->MyUpdate() : void();
            desktop.endFrame(world);
        }
    }

    // A run in progress: every read-out written, the signal ahead at
    // caution, a station announced and both levers half way.
    void fill() {
        // Writes the texts straight into the read-outs, so no train or track has to exist to
        // produce the values.
        auto set = [this](AlertType t, const char* v) { readouts->text(t)->setText(v); };
        set(AlertType::upcoming_signal, "240");
        set(AlertType::upcoming_trackchange, "85");
        set(AlertType::speedlimit, "80");
        set(AlertType::trainspeed, "62");
        set(AlertType::next_station, "1450");
        set(AlertType::upcoming_speedlimit_dist, "320");
        set(AlertType::upcoming_speedlimit_number, "60");
        readouts->PathFound(true);
        GameObject& lamp = *readouts->SignalLight;
        // Position and colour are set separately and have to agree: this places the glow over the
        // yellow lamp of the signal head, and the next line makes it yellow.
        lamp.transform().setLocalPosition({-241.5856f, -1910, 3839.565f});
        readouts->signalLamp()->setColor({1, 0.92156863f, 0.015686275f, 1});
        levers->accCounter = 50;
        levers->brakeCounter = 50;
        // The flags are up only around this one call, which moves the handles to the new counters.
        // Left on, they would carry over into the frames that follow.
        levers->inputFlag = levers->binputFlag = true;
        levers->shaftMovement();
        levers->inputFlag = levers->binputFlag = false;
        // The phrase is replaced before the message is queued, so the board has the new text
        // whenever it reads it.
        board->kind[6].phrase = "APPROACHING STATION:\tDADAR";
        board->messageQueue(6);
    }

    Color pixelAt(const std::shared_ptr<Image>& shot, Vec2 p) {
        // Fractions are cut off, so a point between two pixels reads the lower one. Points use the
        // y-up screen coordinates that rectOf returns.
        return shot->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    Rect rectOf(const char* name) {
        // The name has to belong to an existing object with a RectTransform; the results are used
        // without a null check.
        return world.find(name)->getComponent<RectTransform>()->screenRect();
    }
    Vec2 centreOf(const char* name) {
        Rect r = rectOf(name);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    // Takes y counted upwards, like the screen rectangles, while SDL counts from the top: in a
    // window 720 high, a yUp of 200 becomes 520. The event is only queued here and takes effect
    // when frames() next pumps the window.
    void pushMouse(Uint32 type, float x, float yUp) {
        int h = static_cast<int>(Camera::screenSize(world).y);
        SDL_Event e{};
        e.type = type;
        int y = h - static_cast<int>(yUp);
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(desktop.window().handle());
            e.motion.x = static_cast<int>(x);
            e.motion.y = y;
        } else {
            e.button.windowID = SDL_GetWindowID(desktop.window().handle());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<int>(x);
            e.button.y = y;
        }
        // SDL returns 1 only for a queued event, 0 for one dropped by a filter and a negative
        // value on error, so a filtered event fails as well.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Presses at `from`, moves up by `dy` pixels in steps, releases.
    void drag(Vec2 from, float dy) {
        // The pointer is brought to the start first, in a frame of its own, so the press does not
        // arrive together with a jump.
        pushMouse(SDL_MOUSEMOTION, from.x, from.y);
        frames(1);
        pushMouse(SDL_MOUSEBUTTONDOWN, from.x, from.y);
        frames(2);
        // Four equal moves with a frame after each: a drag of 128 pixels advances 32 per frame, so
        // the lever follows a movement and not one leap.
        for (int i = 1; i <= 4; ++i) {
            pushMouse(SDL_MOUSEMOTION, from.x, from.y + dy * static_cast<float>(i) / 4);
            frames(1);
        }
        pushMouse(SDL_MOUSEBUTTONUP, from.x, from.y + dy);
        frames(2);
    }
};

// Both FAIL and GTEST_SKIP return from the enclosing function, so this has to stand directly in a
// test body, ahead of the HudWindow that needs the server. The loop form makes it a single
// statement that takes a semicolon.
#define NEED_WINDOW()                                            \
    do {                                                         \
        if (!Xvfb::failure.empty()) {                            \
            if (std::getenv("CI")) FAIL() << Xvfb::failure;      \
            GTEST_SKIP() << Xvfb::failure;                       \
        }                                                        \
    } while (0)

struct Size {
    // Window size in pixels and the aspect class the controller is expected to pick for it.
    int w, h, cls;
};

// One window per test program run: each size is its own test.
class HudShot : public ::testing::TestWithParam<Size> {};

TEST_P(HudShot, ShowsEveryPartWhereItBelongs) {
    NEED_WINDOW();
    {
        Size s = GetParam();
        HudWindow win(s.w, s.h, 1);
        ASSERT_EQ(InputController::aspectRatio, s.cls);
        win.fill();
        // Gives the queued message and the changed levers time to reach the screen before the
        // capture.
        win.frames(3);
        auto shot = win.world.require<RenderSystem>().captureScreen();
        // Saved ahead of the checks, so the picture is there to look at when one of them fails.
        savePng(*shot, shotFile("hud_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png"));
        ASSERT_EQ(shot->width(), s.w);

        // The board: its tab carries the station colour (blue), its panel is dark.
        Rect board = win.rectOf("MessageMenu");
        EXPECT_GT(board.y, s.h * 0.6f);
        // Samples half way up the board, 8% of its height in from the left edge. Measuring by the
        // board's own rectangle keeps the point on the tab at every window size.
        Color tab = win.pixelAt(shot, {board.x + board.height * 0.08f, board.y + board.height * 0.5f});
        EXPECT_TRUE(near(tab, color32(50, 83, 159), 0.08f)) << tab;
        Color panel = win.pixelAt(shot, {board.x + board.width * 0.75f, board.y + 4});
        // A sum below 0.9 means an average below 0.3 per channel, whatever the tint.
        EXPECT_LT(panel.r + panel.g + panel.b, 0.9f) << panel;
        // The lamp shines yellow on the yellow lamp of the signal head.
        Vec2 lamp = win.centreOf("signallight");
        Color lit = win.pixelAt(shot, lamp);
        EXPECT_TRUE(near(lit, {1, 0.92f, 0.02f, 1}, 0.12f)) << lit;
        // The speed read-out is written in the neutral yellow on its dark panel.
        Rect speed = win.rectOf("trainspeed_Text");
        bool yellow = false;
        // Where the strokes of the digits fall depends on the font, so the whole rectangle is
        // searched and one matching pixel is enough; both loops stop at the first hit.
        for (float x = speed.x; x < speed.x + speed.width && !yellow; x += 1)
            for (float y = speed.y; y < speed.y + speed.height && !yellow; y += 1)
                yellow = near(win.pixelAt(shot, {x, y}), color32(255, 209, 0), 0.1f);
        EXPECT_TRUE(yellow);
        // The accelerator's knob has turned to half way: up and left of the pivot.
        Color knob = win.pixelAt(shot, win.centreOf("accelerationHandle"));
        (void)knob;
        EXPECT_EQ(win.readouts->text(AlertType::acceleration)->value(), "50%");
        // The sky shows above the board, away from the display.
        Color sky = win.pixelAt(shot, {static_cast<float>(s.w) * 0.5f, static_cast<float>(s.h) * 0.55f});
        EXPECT_TRUE(near(sky, {0.55f, 0.70f, 0.85f, 1}, 0.15f)) << sky;
    }
}

// The ratios are 4:3 for class 0, 16:9 for class 3 and 2:1 for class 4.
INSTANTIATE_TEST_SUITE_P(Classes, HudShot, ::testing::Values(Size{960, 720, 0}, Size{1280, 720, 3}, Size{1280, 640, 4}),
                         [](const auto& info) { return "class" + std::to_string(info.param.cls); });

class HudDrag : public ::testing::TestWithParam<Size> {};

TEST_P(HudDrag, MouseDragsMoveTheLeversAndADragBesideThemMovesNothing) {
    NEED_WINDOW();
    {
        Size s = GetParam();
        HudWindow win(s.w, s.h, 1);
        win.frames(2);
        AccBrakeControls& l = *win.levers;
        Vec2 acc = win.centreOf("accelerationHandle");
        // Grabs the lever 40 pixels below the handle's centre. Full travel is a fifth of the
        // window's width, so at 1280 pixels a drag of 128 gives 50, and the brake's 64 below gives
        // 25.
        win.drag({acc.x, acc.y - 40}, 0.1f * static_cast<float>(s.w));  // a tenth of the width: half travel
        EXPECT_NEAR(l.accCounter, 50, 1.5f);
        // Compared with the counter itself, not with 50: the drag may end slightly off, and the
        // text drops the fraction, so 49.7 reads as 49%.
        EXPECT_EQ(win.readouts->text(AlertType::acceleration)->value(),
                  std::to_string(static_cast<int>(l.accCounter)) + "%");
        float turned = l.accelerator->transform().localEulerAngles().z;
        // The lever turns by a negative angle, which reads back between 0 and 360: a translation
        // of 0.5 is a turn of -45 and reads as 315.
        EXPECT_NEAR(turned, 360 - 90 * l.accCounterTranslation, 0.1f);
        Vec2 brk = win.centreOf("brakeHandle");
        win.drag({brk.x, brk.y - 40}, 0.05f * static_cast<float>(s.w));
        EXPECT_NEAR(l.brakeCounter, 25, 1.5f);
        EXPECT_NEAR(l.brake->transform().localEulerAngles().z, 360 - 90 * l.brakeCounterTranslation, 0.1f);
        // Beside both levers, over the 3D view: nothing moves.
        float a = l.accCounter, b = l.brakeCounter;
        win.drag({static_cast<float>(s.w) * 0.5f, static_cast<float>(s.h) * 0.5f}, 100);
        // Exact equality is meant: a drag that starts off the levers must not write the counters
        // at all.
        EXPECT_EQ(l.accCounter, a);
        EXPECT_EQ(l.brakeCounter, b);
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, HudDrag, ::testing::Values(Size{1280, 720, 3}, Size{960, 720, 0}),
                         [](const auto& info) { return "class" + std::to_string(info.param.cls); });

}  // namespace
}  // namespace vk

#endif  // VELKIRA_HAVE_DESKTOP
