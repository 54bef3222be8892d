// The driving head-up display as authored ("InputController"), headless:
// the aspect classes and their rows, the read-outs' first state, the levers
// dragged by scripted touches, the cab buttons' rules, the side bar's frame
// counts and where everything lands on screens of all seven classes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/game_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/input_script.h"
#include "platform/media/physics.h"
#include "platform/media/ui.h"
#include "platform/system/device.h"
#include "platform/system/prefs.h"
#include "presentation/camera_controls.h"
#include "presentation/render_cam_script.h"
#include "presentation/train_sound_manager.h"
#include "scene/game.h"
#include "scene/pause_menu_manager.h"
#include "support/train_fixture.h"
#include "trains/acc_brake_controls.h"
#include "trains/auto_hide.h"
#include "trains/input_controller.h"
#include "trains/message_system.h"
#include "trains/messaging_system.h"
#include "trains/player_train_manager.h"

namespace vk {
namespace {

using testing::TrainFixture;

// A screen size in pixels and the aspect class expected for it. The class numbers do not follow
// the aspect: 1250 x 1000 (1.25) is the narrowest and has class 6, 1280 x 640 (2.0) is the widest
// and has class 4.
struct Screen {
    int w, h, cls;
};
// One screen of each aspect class.
const Screen kScreens[] = {{960, 720, 0}, {1440, 960, 1}, {1280, 800, 2}, {1280, 720, 3},
                           {1280, 640, 4}, {1280, 768, 5}, {1250, 1000, 6}};

// The head-up display made from its template over a small network with the
// player's train, as the run's start-up sets it up.
class Hud : public TrainFixture {
public:
    // Services and preferences go in first, then the camera and the train, then the templates, and
    // the init calls come last, when the static pointers in Game are set. The setup runs the same
    // frames each time, so a frame number read from one Hud can time a script for the next.
    explicit Hud(int w = 1280, int h = 720, std::optional<InputScript> script = std::nullopt, int gameplay3 = 0) {
        auto device = std::make_shared<HeadlessDevice>();
        device->setScreen(w, h, 160);
        world.setService<Device>(device);
        prefs = std::make_shared<MemoryPreferences>();
        prefs->setInt("gameplay1", 1);
        prefs->setInt("gameplay3", gameplay3);
        prefs->setInt("helpCounter", 10);
        world.setService<Preferences>(prefs);
        input = &installInput(world, {}, std::move(script));
        ui = &installUi(world);
        Physics::install(world);
        installAudio(world);
        GameObject& cam = world.create("Main Camera(Clone)");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        settle();
        train = build(0, 1);
        train.front->setName("player");
        train.container->setName("trainPlayer");
        gameData = &world.create("GameData").addComponent<GameData>();
        Game::gameData = gameData;
        ptm = &train.front->addComponent<PlayerTrainManager>();
        // With the manager disabled, the speed and the mode keep the values a test writes into its
        // static fields.
        ptm->setEnabled(false);  // its own frame logic is not under test here
        ptm->trainController = train.mover;
        GameObject* sound = world.instantiateTemplate("trainsoundmanager");
        sound->transform().setParent(&train.front->transform(), false);
        ptm->soundManager = sound->getComponent<TrainSoundManager>();
        Game::playerTrainManager = ptm;
        world.instantiateTemplate("Assets/UISoundObject");
        GameObject* inset = world.instantiateTemplate("RenderTrainCam");
        Game::RenderTrainCamParent = inset;
        Game::renderCamScript = inset->getComponent<RenderCamScript>();
        root = world.instantiateTemplate("InputController");
        ic = root->getComponent<InputController>();
        Game::inputController = ic;
        levers = ic->accbrakecontrols.get();
        // Both objects are looked up by name and used at once, so they must exist by now; a
        // renamed object would crash the setup here rather than fail a check.
        GameObject* ms = world.find("MessagingSystem");
        Game::messagingSystem = ms->getComponent<MessagingSystem>();
        board = world.find("MessageMenu")->getComponent<MessageSystem>();
        ptm->messageSystem = board;
        world.step();
        Game::messagingSystem->init();
        board->init();
        ic->Init();
        ui->forceUpdateCanvases();
    }
    // These are static and outlive the world. Without the clearing, a queued message or a speed
    // from one case would still be there for the next Hud, and several tests build one Hud per
    // loop turn.
    ~Hud() {
        Game::playerTrainManager.reset();
        Game::inputController.reset();
        Game::messagingSystem.reset();
        Game::gameData.reset();
        MessageSystem::queue.clear();
        MessageSystem::messageDisplayed = false;
        PlayerTrainManager::speed = 0;
        PlayerTrainManager::Accelsimple = 0;
    }

    // Runs frames with the input controller's per-frame step, as Game does.
    void frames(int n) {
        // The controller is taken from Game, not from ic. When two Huds are alive, the one built
        // last gets the controller's step, whichever Hud's frames are run.
        for (int i = 0; i < n; ++i) {
            world.step();
            if (InputController* c = Game::inputController.get()) c->MyUpdate();
        }
    }
    // Gives the place in screen pixels, with y growing upward. A missing name fails the test but
    // returns an empty rectangle, so the remaining checks still run.
    Rect screenRectOf(const std::string& name) {
        GameObject* o = world.find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        return o->getComponent<RectTransform>()->screenRect();
    }
    Text& readout(AlertType slot) { return *Game::messagingSystem->text(slot); }

    // Kept so that tests can read back what a button stored. The plain pointers below own nothing.
    std::shared_ptr<MemoryPreferences> prefs;
    Input* input = nullptr;
    UiSystem* ui = nullptr;
    testing::BuiltTrain train;
    GameData* gameData = nullptr;
    PlayerTrainManager* ptm = nullptr;
    GameObject* root = nullptr;
    InputController* ic = nullptr;
    AccBrakeControls* levers = nullptr;
    MessageSystem* board = nullptr;
};

TEST(HudLayout, AspectBoundsAreStrictAndTestedInOrder) {
    struct Case { float aspect; int cls; };
    // The pairs close in on each bound from both sides: 1.2599 is still class 6 and 1.26 is
    // already 0. The tightest is 16:9, which is 1.7778 and gives 3, while 1.78 gives 4, so an
    // aspect rounded to two places would land in the wrong class.
    const Case cases[] = {{1.25f, 6}, {1.2599f, 6}, {1.26f, 0}, {4.0f / 3, 0}, {1.34f, 1}, {1.5f, 1}, {1.51f, 2},
                          {1.6f, 2}, {1.61f, 5}, {1.7f, 5}, {1.71f, 3}, {16.0f / 9, 3}, {1.78f, 4}, {2.0f, 4},
                          {2.4f, 4}};
    for (const Case& c : cases) EXPECT_EQ(InputController::aspectClassOf(c.aspect), c.cls) << c.aspect;
}

TEST(HudLayout, InitAppliesTheRowOfTheMainCamerasClass) {
    struct Row { int w, h, cls; float size, fwdX, insetX, insetW; };
    // The inset's y of 0.31 and height of 0.45 are the same in these four rows, so a row holds
    // just its x and width.
    const Row rows[] = {{1250, 1000, 6, 4.3f, 775, 0.253f, 0.53f}, {960, 720, 0, 4, 793, 0.25f, 0.5f},
                        {1280, 720, 3, 3, 793, 0.33f, 0.375f}, {1280, 640, 4, 3, 746, 0.29f, 0.36f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cls);
        // Built inside the loop because the class is chosen in Init from the screen, which the
        // constructor sets.
        Hud hud(r.w, r.h);
        EXPECT_EQ(InputController::aspectRatio, r.cls);
        EXPECT_FLOAT_EQ(hud.ic->Camera_HUD->orthographicSize, r.size);
        EXPECT_TRUE(hud.ic->Camera_HUD->orthographic);
        EXPECT_EQ(hud.ic->fwd_rev_parent->transform().localPosition(), (Vec3{r.fwdX, 341, 0}));
        Camera* inset = Game::RenderTrainCamParent->findChild("Camera")->getComponent<Camera>();
        EXPECT_EQ(inset->rect(), (Rect{r.insetX, 0.31f, r.insetW, 0.45f}));
        EXPECT_TRUE(InputController::everythingInitialised);
    }
}

TEST(HudLayout, EveryClassPutsControlsOnScreenApartAndTheBoardWhereItBelongs) {
    const char* controls[] = {"next_station", "upcoming_trackchange", "upcoming_speedlimit_dist", "speedlimit",
                              "trainspeed", "upcoming_signal", "camera_btn", "horn_btn", "brake_btn",
                              "cabinlight_btn", "headlight_btn", "pause_btn", "FwdRev", "accelerationHandle",
                              "brakeHandle", "acceleration"};
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.cls);
        Hud hud(s.w, s.h);
        // Stops here on a wrong class; otherwise the layout of another row would be measured and
        // reported as many misplaced controls.
        ASSERT_EQ(InputController::aspectRatio, s.cls);
        // The direction panel is switched on so that "FwdRev" is measured with the rest, and the
        // canvases are updated afterwards so that the rectangles are current.
        hud.ic->fwd_rev_parent->setActive(true);
        hud.ui->forceUpdateCanvases();
        std::vector<Rect> rects;
        for (const char* name : controls) {
            Rect r = hud.screenRectOf(name);
            EXPECT_GE(r.x, 0) << name;
            EXPECT_GE(r.y, 0) << name;
            // The right and top edges get half a pixel for rounding; the left and bottom edges get
            // none.
            EXPECT_LE(r.x + r.width, s.w + 0.5f) << name;
            EXPECT_LE(r.y + r.height, s.h + 0.5f) << name;
            rects.push_back(r);
        }
        // Apart: no two overlap (a touch control keeps a gap from its neighbours).
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect& a = rects[i];
                const Rect& b = rects[j];
                // The comparisons are strict, so controls that share an edge pass: with one ending
                // at x 10 and the next starting at x 10, 10 < 10 is false and there is no overlap.
                bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
                EXPECT_FALSE(overlap) << controls[i] << " and " << controls[j];
            }
        // The hidden board is off the screen; a shown one sits 120 to 220 units below the top.
        Rect hidden = hud.screenRectOf("MessageMenu");
        // With y growing upward, a lower edge at or above the screen's height puts the whole board
        // past the top.
        EXPECT_GE(hidden.y, s.h) << "hidden board";
        // Queuing alone moves nothing: a frame has to run to bring the board in, and the canvases
        // are updated again before it is measured.
        hud.board->messageQueue(29);
        hud.frames(1);
        hud.ui->forceUpdateCanvases();
        Rect shown = hud.screenRectOf("MessageMenu");
        // The layout is 1920 units wide on each screen, so at 1280 pixels one pixel is 1.5 units,
        // and a centre 100 pixels below the top lies 150 units down.
        float unitsPerPixel = 1920.0f / static_cast<float>(s.w);
        float centreBelowTop = (s.h - (shown.y + shown.height / 2)) * unitsPerPixel;
        EXPECT_GE(centreBelowTop, 118);
        EXPECT_LE(centreBelowTop, 220);
        EXPECT_GE(shown.y, 0);
        EXPECT_LE(shown.y + shown.height, s.h);
    }
}

TEST(HudLayout, TouchAreasLieOnTheLeverPicturesInEveryClass) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.cls);
        Hud hud(s.w, s.h);
        Physics& physics = *hud.world.service<Physics>();
        // The picture belongs to the interface and the touch area to the physics world, so nothing
        // but their placement keeps them together. The ray goes through the same camera that shows
        // the display.
        for (auto [picture, area] : {std::pair{"accelerationHandle", "accCollider"}, {"brakeHandle", "brakeCollider"}}) {
            Rect r = hud.screenRectOf(picture);
            // The centre and points just inside each corner hit the area; points just outside miss it.
            const float in = 4, out = 4;
            for (Vec2 p : {Vec2{r.x + r.width / 2, r.y + r.height / 2}, Vec2{r.x + in, r.y + in},
                           Vec2{r.x + r.width - in, r.y + r.height - in}}) {
                RaycastHit hit;
                // A miss has to end the test, because the next line reads the collider that was
                // hit.
                ASSERT_TRUE(physics.raycastFromScreen(*hud.ic->Camera_HUD, p, hit)) << picture;
                EXPECT_EQ(hit.collider->gameObject().name(), area);
            }
            for (Vec2 p : {Vec2{r.x - out, r.y + r.height / 2}, Vec2{r.x + r.width / 2, r.y + r.height + out}}) {
                RaycastHit hit;
                bool h = physics.raycastFromScreen(*hud.ic->Camera_HUD, p, hit);
                // A ray beside the picture may still hit some other collider; what it must not hit
                // is this lever's own area.
                EXPECT_TRUE(!h || hit.collider->gameObject().name() != area) << picture << " beside";
            }
        }
    }
}

TEST(HudReadouts, InitGivesTheFirstStateAndSurvivesAMissingObject) {
    Hud hud;
    MessagingSystem& m = *Game::messagingSystem;
    EXPECT_EQ(hud.readout(AlertType::upcoming_signal).value(), "60");
    for (AlertType t : {AlertType::next_station, AlertType::upcoming_speedlimit_dist, AlertType::acceleration,
                        AlertType::upcoming_speedlimit_number, AlertType::message})
        EXPECT_EQ(hud.readout(t).value(), "");
    EXPECT_EQ(m.signalLamp()->colorValue(), color32(255, 0, 0, 255));
    EXPECT_FALSE(m.textBottom->activeSelf());
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(m.text_parent[i]) << i;
    EXPECT_EQ(m.text_parent[3]->name(), "trainspeed");
    // The second call shows that a repeated true leaves the text visible and does not toggle it.
    m.PathFound(true);
    m.PathFound(true);
    EXPECT_TRUE(m.textBottom->activeSelf());

    // A later init without "upcoming_trackchange_Label" stops there, handled.
    hud.world.destroyImmediate(*hud.world.find("upcoming_trackchange_Label"));
    GameObject& holder = hud.world.create("other");
    // A second system on its own object starts with empty slots, so the slots filled before the
    // failure can be told from those never reached.
    auto& again = holder.addComponent<MessagingSystem>();
    LogCapture log;
    again.init();
    // The error does not leave init: it is logged once as an exception, and the test goes on.
    EXPECT_EQ(log.count(LogLevel::Exception), 1u);
    EXPECT_TRUE(again.alertText[0]);   // slot 0 was taken before the failure
    EXPECT_FALSE(again.alertText[2]);  // later slots stay unset
}

// Screen points of the levers' pictures, for the scripts.
Vec2 centreOf(Hud& hud, const char* name) {
    Rect r = hud.screenRectOf(name);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST(HudLevers, ScriptedDragsMoveClampAndRememberTheCounters) {
    // The script is written against 1280 x 720, where the accelerator's
    // picture is at the bottom right; its place is checked first.
    Hud probe;
    Vec2 acc = centreOf(probe, "accelerationHandle");
    Vec2 brk = centreOf(probe, "brakeHandle");
    const int64_t f0 = probe.world.time().frameCount;  // the setup's frames are the same every time
    // Cuts to whole pixels. The start and the end of a drag lose the same fraction, so a move of
    // 128 stays exactly 128.
    auto fmt = [](float v) { return std::to_string(static_cast<int>(v)); };
    std::string script;
    auto line = [&](int frame, const std::string& ev) {
        // Events are written relative to the end of the setup, so "10" means the tenth frame the
        // test itself runs.
        script += "at frame " + std::to_string(f0 + frame) + " " + ev + "\n";
    };
    line(10, "touch down 0 " + fmt(acc.x) + " " + fmt(acc.y));
    line(12, "touch move 0 " + fmt(acc.x) + " " + fmt(acc.y + 128));  // +128 px
    line(14, "touch up 0");
    line(20, "touch down 0 " + fmt(acc.x) + " " + fmt(acc.y - 60));
    line(22, "touch move 0 " + fmt(acc.x) + " 719");  // far up: clamps at 100
    line(24, "touch up 0");
    line(30, "touch down 0 " + fmt(brk.x) + " " + fmt(brk.y));
    // The brake's lower bound is 1, not 0, so a drag far below the picture still leaves 1.
    line(32, "touch move 0 " + fmt(brk.x) + " " + fmt(brk.y - 300));  // down: clamps at 1
    line(34, "touch up 0");
    line(40, "touch down 0 640 200");                                   // beside both
    line(42, "touch move 0 640 700");
    line(44, "touch up 0");
    Hud hud(1280, 720, parseInputScript(script));
    AccBrakeControls& l = *hud.levers;
    const float factor = l.accLeverFactor;
    // If the setup took another number of frames, the events would fall at other moments and the
    // checks below would read the wrong state.
    ASSERT_EQ(hud.world.time().frameCount, f0);
    // Frame 13 lies after the move at 12 and before the release at 14, so the lever is still held.
    hud.frames(13);
    // The drag counts as a share of the screen's width. With the factor near 500, 128 of 1280
    // pixels is a tenth and gives about 50.
    float expected = factor * 128 / 1280;
    EXPECT_NEAR(l.accCounter, expected, 0.01f);
    EXPECT_TRUE(l.inputFlag);
    EXPECT_EQ(hud.readout(AlertType::acceleration).value(), std::to_string(static_cast<int>(l.accCounter)) + "%");
    // The lever turns backwards by up to 90 degrees and the angle reads back between 0 and 360, so
    // a translation of 0.5 shows as 315.
    EXPECT_NEAR(l.accelerator->transform().localEulerAngles().z, 360 - 90 * l.accCounterTranslation, 0.05f);
    // Now at frame 15, past the release: the flag drops and the value is kept as the start of the
    // next drag.
    hud.frames(2);
    EXPECT_FALSE(l.inputFlag);
    EXPECT_NEAR(l.oldAccCounter, expected, 0.01f);
    // Frame 25, after the second drag. It starts from the remembered 50 or so, and the clamped
    // value is what is remembered in turn.
    hud.frames(10);
    EXPECT_EQ(l.accCounter, 100);
    EXPECT_EQ(l.oldAccCounter, 100);
    EXPECT_EQ(hud.readout(AlertType::acceleration).value(), "100%");
    // Frame 35: the brake was dragged and the accelerator must not have moved with it.
    hud.frames(10);
    EXPECT_EQ(l.brakeCounter, 1);
    EXPECT_EQ(l.accCounter, 100);
    // Frame 45: the touch began beside both levers, so moving it changes neither counter.
    hud.frames(10);
    EXPECT_EQ(l.accCounter, 100);
    EXPECT_EQ(l.brakeCounter, 1);
    EXPECT_FALSE(l.inputFlag);
    EXPECT_FALSE(l.binputFlag);
}

TEST(HudLevers, TheDragFactorTakesALeverOverItsTravelInAFifthOfTheWidth) {
    Hud hud;
    // A factor of 500 gives 500 * 0.2 = 100, so on a screen 1280 wide a drag of 256 pixels covers
    // the full travel.
    EXPECT_NEAR(hud.levers->accLeverFactor * 0.2f, 100, 1e-3);
    EXPECT_NEAR(hud.levers->brakingFactor * 0.2f, 100, 1e-3);
}

TEST(HudLevers, ThrottleReadoutTruncatesAndHidingIsOnlyOnChange) {
    Hud hud;
    AccBrakeControls& l = *hud.levers;
    // The counter and the flag are set by hand and shaftMovement is called directly, so no touch
    // or frame changes 57.9 before it is shown. The text drops the fraction, while the filled bar
    // keeps it as 0.579.
    l.accCounter = 57.9f;
    l.inputFlag = true;
    l.shaftMovement();
    EXPECT_EQ(hud.readout(AlertType::acceleration).value(), "57%");
    EXPECT_FLOAT_EQ(l.accelindication->fillAmount(), 0.579f);
    LogCapture log;
    l.HideorShowAccelerator(true);  // already shown
    // The log line stands for the switching work itself: its absence shows that a call with the
    // present state returned without doing any.
    EXPECT_FALSE(log.contains("accc"));
    l.HideorShowAccelerator(false);
    EXPECT_TRUE(log.contains("accc False"));
    EXPECT_FALSE(l.accelerator->activeInHierarchy());
    // Hiding the lever takes the side buttons and the driving display with it; showing it again
    // brings back the menu part and the touch area.
    EXPECT_FALSE(hud.ic->SideButtonParent->activeSelf());
    EXPECT_FALSE(hud.ic->pauseMenuManager->Hud_Component->activeSelf());
    l.HideorShowAccelerator(true);
    EXPECT_TRUE(hud.ic->pauseMenuManager->gamemenu_Component->activeSelf());
    EXPECT_TRUE(l.accCollider->activeSelf());
}

TEST(HudButtons, EmergencyBrakeActsOnlyAboveTenWithTheAcceleratorUp) {
    struct Case { float acc; float speed; int mode; bool acts; };
    // The first two cases fail one condition each: no throttle at speed 50, then throttle at
    // exactly 10, which is not above 10. The last two differ by mode alone.
    const Case cases[] = {{0, 50, 1, false}, {40, 10, 1, false}, {40, 10.5f, 1, true}, {40, 10.5f, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.acc << " " << c.speed << " mode " << c.mode);
        Hud hud;
        AccBrakeControls& l = *hud.levers;
        l.accCounter = c.acc;
        // 33 differs from the throttle values and from 0, so a write to the remembered counter
        // would show.
        l.oldAccCounter = 33;
        l.brakeCounter = 5;
        PlayerTrainManager::speed = c.speed;
        PlayerTrainManager::Accelsimple = c.mode;
        hud.ic->EmergencyBrakeBtnFunc();
        EXPECT_EQ(l.accCounter, c.acts ? 0 : c.acc);
        // In mode 0 the button still cuts the throttle and queues its message, but the brake stays
        // at 5; in mode 1 it goes to 100.
        EXPECT_EQ(l.brakeCounter, c.acts && c.mode != 0 ? 100 : 5);
        EXPECT_EQ(l.oldAccCounter, 33);  // the next drag starts from the remembered value
        EXPECT_EQ(MessageSystem::queue.size(), c.acts ? 1u : 0u);
        if (c.acts) {
            EXPECT_EQ(hud.readout(AlertType::acceleration).value(), "0%");
            EXPECT_EQ(l.accelindication->fillAmount(), 0);
        }
    }
}

TEST(HudButtons, HeadLightCyclesByRouteAndStoresThePreviousState) {
    for (Route route : {Route::Mumbai, Route::Chennai}) {
        SCOPED_TRACE(static_cast<int>(route));
        Hud hud;
        hud.gameData->route = route;
        GameObject& beam = *CameraControls::ultralightBeam;
        std::vector<std::string> seen;
        std::vector<int> stored;
        for (int i = 0; i < 4; ++i) {
            hud.ic->HeadLightBtnFunc();
            // The default of -1 tells a value that was never stored from a stored 0.
            stored.push_back(hud.prefs->getInt("headLightOn", -1));
            bool first = beam.children()[0]->activeSelf(), second = beam.children()[1]->activeSelf();
            seen.push_back(first ? "first" : second ? "second" : "off");
            // The parent light has to be on in both lit states and off in the dark one.
            EXPECT_EQ(CameraControls::headLight->activeSelf(), first || second);
        }
        // Mumbai steps through both beams before going dark; the other route tried has one lit
        // state, so its four presses alternate.
        if (route == Route::Mumbai)
            EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "off", "first"}));
        else
            EXPECT_EQ(seen, (std::vector<std::string>{"first", "off", "first", "off"}));
        // The light was off before the first press, so 0 is stored although that press lit the
        // first beam.
        EXPECT_EQ(stored[0], 0);
    }
}

TEST(HudButtons, CameraButtonNeedsThreeViewsAndDirectionButtonsSwap) {
    Hud hud;
    CameraControls& rig = *hud.ic->cameracontrols;
    // The flags and the count are separate fields, so a test that changes one must set the other
    // to match.
    rig.isCameraEnabled.fill(false);
    rig.isCameraEnabled[0] = rig.isCameraEnabled[4] = true;
    rig.CamCount = 0;
    CameraControls::cameraEnabledCount = 2;
    hud.ic->CameraBtnFunc();
    EXPECT_EQ(rig.CamCount, 0);
    rig.isCameraEnabled[7] = true;
    CameraControls::cameraEnabledCount = 3;
    hud.ic->CameraBtnFunc();
    // With views 0, 4 and 7 enabled, the presses go from 0 to 4 to 7 and back to 0, passing over
    // the disabled ones.
    EXPECT_EQ(rig.CamCount, 4);
    hud.ic->CameraBtnFunc();
    EXPECT_EQ(rig.CamCount, 7);
    hud.ic->CameraBtnFunc();
    EXPECT_EQ(rig.CamCount, 0);

    // One of the two direction buttons shows at a time, and pressing it turns the train and swaps
    // them.
    EXPECT_FALSE(hud.ic->fwd_btn->gameObject().activeSelf());
    EXPECT_TRUE(hud.ic->rev_btn->gameObject().activeSelf());
    Direction before = hud.train.mover->direction;
    hud.ic->FwdRevBtnTrainHalt(true);  // the train stands: the panel shows
    hud.ic->rev_btn->press();
    EXPECT_NE(hud.train.mover->direction, before);
    EXPECT_TRUE(hud.ic->fwd_btn->gameObject().activeSelf());
    EXPECT_FALSE(hud.ic->rev_btn->gameObject().activeSelf());
    EXPECT_TRUE(hud.ic->fwd_rev_parent->activeSelf());
    // The panel gives way to the inset camera: with it active, the call that showed the panel
    // before now hides it.
    Game::renderCamScript->rendercam->setActive(true);
    hud.ic->FwdRevBtnTrainHalt(true);
    EXPECT_FALSE(hud.ic->fwd_rev_parent->activeSelf());
}

TEST(HudSideBar, HidesAfterFourHundredIdleFramesAndComesBackOnALeftTouch) {
    {
        Hud off;  // "gameplay3" 0: the component removes itself
        off.frames(2);
        EXPECT_EQ(off.ic->SideButtonParent->getComponent<AutoHide>(), nullptr);
    }
    // The bar's component starts in the setup's last frame, f0 (count 2 after its update).
    Hud probe;
    const int64_t f0 = probe.world.time().frameCount;
    auto at = [&](int k) { return "at frame " + std::to_string(f0 + k) + " "; };
    // The limit is an eighth of the width, 160 pixels at 1280. The touch at x 100 is inside it and
    // the one at x 170 just outside.
    std::string script = at(700) + "touch down 0 100 300\n" + at(702) + "touch up 0\n" + at(900) +
                         "touch down 0 170 300\n" + at(902) + "touch up 0\n";
    // The last argument sets "gameplay3" to 1, which keeps the component this time.
    Hud hud(1280, 720, parseInputScript(script), 1);
    Transform& bar = hud.ic->SideButtonParent->transform();
    // The count is two ahead of the test's frames, so after 397 frames it stands at 399, one short
    // of hiding.
    hud.frames(397);
    EXPECT_FALSE(AutoHide::isSidebarHiding);
    EXPECT_EQ(bar.localPosition().x, 0);
    hud.frames(1);  // frame f0 + 398: the count reaches 400
    EXPECT_TRUE(AutoHide::isSidebarHiding);
    // The flag changes at once but the bar slides, so it gets 40 frames to reach its hidden place
    // at -180.
    hud.frames(40);
    EXPECT_EQ(bar.localPosition(), (Vec3{-180, 0, 0}));
    // 397 + 1 + 40 = 438 frames have run, so this goes on to the frame of the first touch.
    hud.frames(700 - 438);  // the touch at x 100 < 1280 / 8 brings it back
    EXPECT_FALSE(AutoHide::isSidebarHiding);
    hud.frames(20);
    EXPECT_EQ(bar.localPosition(), (Vec3{0, 0, 0}));
    hud.frames(300);  // f0 + 1020: the touch at x 170 did not count
    EXPECT_EQ(bar.localPosition(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(AutoHide::isSidebarHiding);
    // The touch held in frames f0 + 700 and 701 restarted the count; it reaches 400 at f0 + 1100.
    hud.frames(79);
    EXPECT_FALSE(AutoHide::isSidebarHiding);
    // Had the touch at x 170 in frame 900 restarted the count, the bar would still be out here.
    hud.frames(1);
    EXPECT_TRUE(AutoHide::isSidebarHiding);
}

TEST(HudZeroScale, AHudAtZeroScaleTakesNoLeverTouch) {
    Hud probe;
    Vec2 acc = centreOf(probe, "accelerationHandle");
    const int64_t f0 = probe.world.time().frameCount;
    auto at = [&](int k) { return "at frame " + std::to_string(f0 + k) + " "; };
    std::string x = std::to_string(static_cast<int>(acc.x)), y = std::to_string(static_cast<int>(acc.y));
    std::string script = at(10) + "touch down 0 " + x + " " + y + "\n" + at(12) + "touch move 0 " + x + " " +
                         std::to_string(static_cast<int>(acc.y) + 200) + "\n" + at(14) + "touch up 0\n";
    Hud hud(1280, 720, parseInputScript(script));
    hud.root->transform().setLocalScale({0, 0, 0});
    // These frames must run before the next Hud is built, since that one takes over the controller
    // in Game.
    hud.frames(14);
    // The same drag at full scale moves the lever (the script and the place are right).
    Hud shown(1280, 720, parseInputScript(script));
    shown.frames(14);
    // A drag of 200 pixels at a factor near 500 gives 500 * 200 / 1280, about 78, well over 50.
    EXPECT_GT(shown.levers->accCounter, 50);
    EXPECT_EQ(hud.levers->accCounter, 0);
    EXPECT_FALSE(hud.levers->inputFlag);
}

TEST(HudLayout, TheLampsThreePlacesLieOnThePicturesLamps) {
    for (const Screen& s : {kScreens[0], kScreens[3], kScreens[4]}) {
        SCOPED_TRACE(s.cls);
        Hud hud(s.w, s.h);
        GameObject& lamp = *Game::messagingSystem->SignalLight;
        Rect head = hud.screenRectOf("SignalDisp");
        // Dividing by this turns pixels into picture units, so the same places hold for each
        // screen size.
        float pxPerUnit = head.width / 100;  // the head is 100 units wide
        // Where the picture's lamps are drawn, from the head's centre (tools/hudart).
        struct Place { float y; float pictureY; };
        // One lamp unit is 0.2 picture units, counted from -1910 at the centre: -1632 lies 278
        // higher and gives 55.6, and -2231.177 lies 321.177 lower and gives -64.2354. A change to
        // the lamp's scale would break the outer two places first.
        for (Place p : {Place{-2231.177f, -64.2354f}, Place{-1910, 0}, Place{-1632, 55.6f}}) {
            lamp.transform().setLocalPosition({-241.5856f, p.y, 3839.565f});
            hud.ui->forceUpdateCanvases();
            Rect r = hud.screenRectOf("signallight");
            float cx = r.x + r.width / 2 - (head.x + head.width / 2);
            float cy = r.y + r.height / 2 - (head.y + head.height / 2);
            EXPECT_NEAR(cx / pxPerUnit, 0, 0.5f);
            EXPECT_NEAR(cy / pxPerUnit, p.pictureY, 0.5f);
            EXPECT_NEAR(r.width / pxPerUnit, 48, 0.5f);  // the lamp covers the picture's lamp (radius 19 to 24)
        }
    }
}

TEST(HudLayout, TheSpeedReadoutIsAuthoredInTheNeutralYellow) {
    Hud hud;
    EXPECT_EQ(hud.readout(AlertType::trainspeed).colorValue(), color32(255, 209, 0, 255));
    // The read-out is compared with the manager's own yellow as well as with the numbers, so a
    // change to either one alone is noticed.
    EXPECT_EQ(hud.readout(AlertType::trainspeed).colorValue(), hud.ptm->gameUIyellow);
}

TEST(HudButtons, TheHornSoundsWhileHeldAndOnceMoreOnTheClick) {
    Hud probe;
    Rect r = probe.screenRectOf("horn_btn");
    const int64_t f0 = probe.world.time().frameCount;
    std::string x = std::to_string(static_cast<int>(r.x + r.width / 2)), y = std::to_string(static_cast<int>(r.y + r.height / 2));
    // The touch is held for 27 frames, from 3 to 29, so the sound is checked both at the press and
    // in the last frame before the release.
    std::string script = "at frame " + std::to_string(f0 + 3) + " touch down 0 " + x + " " + y + "\n" +
                         "at frame " + std::to_string(f0 + 30) + " touch up 0\n";
    Hud hud(1280, 720, parseInputScript(script));
    TrainSoundManager& sound = *hud.ptm->soundManager;
    ASSERT_TRUE(sound.hornSound);
    // Three frames reach the one in which the finger goes down.
    hud.frames(3);
    EXPECT_TRUE(sound.hornSound->isPlaying());  // pressed: sounds
    hud.frames(26);
    EXPECT_TRUE(sound.hornSound->isPlaying());
    hud.frames(1);  // released over the button: the release stops it, then the click sounds it once more
    EXPECT_TRUE(sound.hornSound->isPlaying());
}

}  // namespace
}  // namespace vk
