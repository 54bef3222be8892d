// The camera rig: the view count's start rules, the camera button's cycle,
// every numbered view on a run of the player's train (anchor, settled pose,
// bodies shown, the stored view), the station camera's career switch and
// the trains too short for some views.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/game_data.h"
#include "menus/career_scenario.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/media/camera.h"
#include "platform/media/camera_follow.h"
#include "platform/system/prefs.h"
#include "presentation/camera_behaviours.h"
#include "presentation/camera_controls.h"
#include "scene/game.h"
#include "support/run_fixture.h"
#include "trains/input_controller.h"
#include "trains/message_system.h"
#include "trains/player_train_manager.h"
#include "trains/train_controller.h"

namespace vk {
namespace {

using testing::RunFixture;
using testing::RunOptions;

// Writes an explicit 0 for views 0 to 14 before turning the given ones on, so nothing from an
// earlier call stays on. With an empty list the keys still exist, which differs from keys that are
// absent.
void enableViews(Preferences& prefs, std::initializer_list<int> views) {
    for (int n = 0; n <= 14; ++n) prefs.setInt("camera" + std::to_string(n), 0);
    for (int v : views) prefs.setInt("camera" + std::to_string(v), 1);
}

// A bare player's train: a container with an engine model that has the
// lights, and the engine point "player" with a mover. No cars.
struct BareRig {
    BareRig() {
        // The preferences are made by their member initialiser, which runs before this body, so
        // the service is in place before any object is created.
        world.setService<Preferences>(prefs);
        GameObject& container = world.create("trainPlayer");
        GameObject& engine = world.create("EngineModel", &container.transform());
        world.create("cabinlight", &engine.transform());
        world.create("headlight", &engine.transform());
        GameObject& beam = world.create("UltralightBeam", &engine.transform());
        world.create("Beam1", &beam.transform());
        world.create("Beam2", &beam.transform());
        world.create("WAP_new", &engine.transform());
        world.create("TrainCabin", &engine.transform());
        // The mover is on "player", beside the engine model under the container, and not inside
        // the model.
        GameObject& player = world.create("player", &container.transform());
        mover = &player.addComponent<TrainController>();
        camera = world.instantiateTemplate("Assets/Main Camera");
        rig = &world.create("CameraControls").addComponent<CameraControls>();
        // These are static and may hold values from an earlier test. With no train manager, data
        // or input controller, the rig has to set itself up from the scene's objects alone.
        Game::playerTrainManager = nullptr;
        Game::gamemode = GameMode::playnow;
        Game::experience_type = ExperiencesType::None;
        Game::gameData = nullptr;
        Game::inputController = nullptr;
    }
    World world;
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    // The world owns these three objects; the preferences are shared, so a test can change them
    // before calling Init().
    TrainController* mover = nullptr;
    GameObject* camera = nullptr;
    CameraControls* rig = nullptr;
};

TEST(CameraRig, StartRulesCountTheEnabledViews) {
    // One start: the views turned on, the kind of run, and what Init() should leave as the count
    // and for views 4 and 11.
    struct Case {
        const char* name;
        std::vector<int> views;
        GameMode mode;
        ExperiencesType experience;
        int count;
        bool view4, view11;
    };
    // View 4 goes when exactly three views are on: 3, 4 and 5 leave 2, while 3, 4, 5 and 12 keep
    // all 4. View 11 goes without the dabbawala experience: thirteen views on leave 12.
    const std::vector<Case> cases = {
        {"all on, no experience: view 11 goes", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, GameMode::playnow,
         ExperiencesType::None, 12, true, false},
        {"views 4, 7 and 12: view 4 goes", {4, 7, 12}, GameMode::playnow, ExperiencesType::None, 2, false, false},
        {"views 3, 4 and 5", {3, 4, 5}, GameMode::playnow, ExperiencesType::None, 2, false, false},
        {"views 3, 4, 5 and 12", {3, 4, 5, 12}, GameMode::playnow, ExperiencesType::None, 4, true, false},
        {"view 11 stays for the dabbawalas", {0, 11}, GameMode::career_mode, ExperiencesType::Dabbawala, 2, false, true},
        // A free run after a career run keeps the old experience in Game;
        // it must not count for this run.
        {"stale career experience in a free run", {0, 11}, GameMode::playnow, ExperiencesType::Dabbawala, 1, false,
         false},
        {"absent keys are off", {}, GameMode::playnow, ExperiencesType::None, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareRig b;
        enableViews(*b.prefs, {});
        for (int v : c.views) b.prefs->setInt("camera" + std::to_string(v), 1);
        // enableViews has stored zeros, so the keys are deleted to try the case where they do not
        // exist at all.
        if (c.views.empty()) b.prefs->deleteAll();
        // Set after the rig is built, because its constructor resets both, and before Init(),
        // which reads them.
        Game::gamemode = c.mode;
        Game::experience_type = c.experience;
        b.rig->Init();
        EXPECT_EQ(CameraControls::cameraEnabledCount, c.count);
        EXPECT_EQ(b.rig->isCameraEnabled[4], c.view4);
        EXPECT_EQ(b.rig->isCameraEnabled[11], c.view11);
        EXPECT_FALSE(b.rig->isCameraEnabled[13]);
        EXPECT_EQ(b.rig->train_player.get(), b.world.find("trainPlayer"));
        // Init() settles which views may be used but chooses none; -1 stands until the first view
        // is set.
        EXPECT_EQ(b.rig->CamCount, -1);
        Game::gamemode = GameMode::playnow;
        Game::experience_type = ExperiencesType::None;
    }
}

TEST(CameraRig, NextCameraCyclesTheEnabledViewsAndSkipsTheSignalViewWhileReversing) {
    {
        SCOPED_TRACE("all on");
        BareRig b;
        enableViews(*b.prefs, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        b.rig->Init();
        std::vector<int> seen;
        // View 12 is included in the count of 12, yet the button does not stop there: from 10 it
        // goes round to 0, so twelve presses show eleven different views.
        for (int i = 0; i < 12; ++i) {
            b.rig->NextCamera();
            seen.push_back(b.rig->CamCount);
        }
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
        // The stored view follows the button, so the wrap to 0 is stored too.
        EXPECT_EQ(b.prefs->getInt("lastCameraAngle", -1), 0);
    }
    {
        SCOPED_TRACE("views 3, 4, 5 and 12, reversing");
        BareRig b;
        enableViews(*b.prefs, {3, 4, 5, 12});
        b.rig->Init();
        b.mover->isReverse = true;
        std::vector<int> seen;
        for (int i = 0; i < 4; ++i) {
            b.rig->NextCamera();
            seen.push_back(b.rig->CamCount);
        }
        // View 4 is passed over while reversing and view 12 is not offered, which leaves 3 and 5
        // to alternate.
        EXPECT_EQ(seen, (std::vector<int>{3, 5, 3, 5}));
        b.mover->isReverse = false;
        // From view 5 the first press goes round to 3 and the second reaches 4, which is open
        // again now that the train runs forward.
        b.rig->NextCamera();
        b.rig->NextCamera();
        EXPECT_EQ(b.rig->CamCount, 4);
    }
    {
        // Views 4, 5 and 12 (view 11 removed by the experience rule leaves
        // three, view 4 among them): while reversing only view 5 can be
        // chosen. The search goes round once and the camera stays.
        SCOPED_TRACE("no other view");
        BareRig b;
        enableViews(*b.prefs, {4, 5, 11, 12});
        b.rig->Init();
        // Four views are on when the rule for three is applied, so view 4 survives; taking view 11
        // away afterwards leaves 3.
        ASSERT_EQ(CameraControls::cameraEnabledCount, 3);
        b.rig->NextCamera();
        ASSERT_EQ(b.rig->CamCount, 4);
        b.rig->NextCamera();
        ASSERT_EQ(b.rig->CamCount, 5);
        b.mover->isReverse = true;
        b.rig->NextCamera();
        EXPECT_EQ(b.rig->CamCount, 5);
    }
}

TEST(CameraRig, OutOfRangeViewsGetOnlyTheCommonStepsAndTheStoredViewIsWrittenOnChange) {
    BareRig b;
    enableViews(*b.prefs, {0, 1});
    b.rig->Init();
    auto* follow = b.camera->getComponent<SmoothFollow>();
    for (int v : {12, -3}) {
        SCOPED_TRACE(v);
        // Turned on again for each value, so that finding it off shows that this call did it.
        follow->setEnabled(true);
        b.rig->CameraScripts(v);
        EXPECT_EQ(b.rig->CamCount, v);
        // Even a number with no view of its own is stored. The fallback of 99 matches neither
        // value, so a missing key would fail the check.
        EXPECT_EQ(b.prefs->getInt("lastCameraAngle", 99), v);
        EXPECT_FALSE(follow->enabled());
        EXPECT_EQ(b.camera->getComponent<Camera>()->fieldOfView, 60);
        EXPECT_EQ(b.camera->transform().parent(), nullptr);
        EXPECT_TRUE(b.prefs->hasKey("checkFrame"));
    }
    // Repeating a view (the player's train does it every frame while the
    // inset is open) does not write again.
    int writes = 0;
    // Counts the writes of one key and passes them on, so the preferences behave as usual. The
    // counter comes in by pointer because a local class cannot use the enclosing function's
    // variables.
    struct Counting : MemoryPreferences {
        int* n;
        explicit Counting(int* c) : n(c) {}
        bool store(std::string_view key, const PrefValue& v) override {
            if (key == "lastCameraAngle") ++*n;
            return MemoryPreferences::store(key, v);
        }
    };
    auto counting = std::make_shared<Counting>(&writes);
    // The service is replaced in mid-test; the rig has to write to the new one for the count to
    // move.
    b.world.setService<Preferences>(counting);
    for (int i = 0; i < 5; ++i) b.rig->CameraScripts(1);
    // The first call changes the view from -3 to 1 and writes; the other four find it unchanged.
    EXPECT_EQ(writes, 1);
}

// ---- On a run of the player's train

class RigRun : public ::testing::Test {
protected:
    // Builds a run and starts it. The views are stored after the fixture exists, which supplies
    // the preferences, and before the run starts, when the rig reads them. The rig and camera are
    // looked up last, because the start creates them.
    void start(std::initializer_list<int> views = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        RunOptions o;
        o.seed = 5;
        o.startPlatform = 0;
        o.hudFromTemplate = true;
        run = std::make_unique<RunFixture>(o);
        enableViews(run->prefs(), views);
        ASSERT_TRUE(run->start()) << run->failure;
        rig = Game::inputController->cameracontrols.get();
        ASSERT_NE(rig, nullptr);
        camera = Camera::main(run->world());
        ASSERT_NE(camera, nullptr);
    }
    // Until the start-station stop has closed the doors and set the view.
    void untilFirstView() {
        // CamCount stays at -1 until a view is set, and a career switch in progress does not count
        // as settled. The wait fails if this takes longer than the limit of 20.
        ASSERT_TRUE(run->runUntil([&] { return rig->CamCount >= 0 && !rig->careerCameraChanged; }, 20));
    }
    // Cars count from 0, so the last of eight is car 7. An index beyond the list throws from at()
    // and fails the test.
    GameObject* car(int i) { return Game::playerTrainManager->coachlist.at(static_cast<size_t>(i)).get(); }
    bool exterior(int i) { return car(i)->findChild("Exterior")->activeSelf(); }
    bool interior(int i) { return car(i)->findChild("Interior")->activeSelf(); }
    GameObject* engine() { return rig->engineModel(); }

    std::unique_ptr<RunFixture> run;
    CameraControls* rig = nullptr;
    Camera* camera = nullptr;
};

// The comparison is strict, and a position that is not a number compares false, so a broken pose
// cannot pass as near.
bool near(const Vec3& a, const Vec3& b, float eps = 0.02f) { return distance(a, b) < eps; }

TEST_F(RigRun, EveryViewSitsOnItsAnchorWithTheRightBodiesShown) {
    start();
    untilFirstView();
    ASSERT_EQ(rig->CamCount, 0);
    ASSERT_EQ(CameraControls::cameraEnabledCount, 12);
    Transform& cam = camera->transform();
    auto* follow = camera->getComponent<SmoothFollow>();
    auto* orbit = camera->getComponent<MouseOrbit>();
    auto* look = camera->getComponent<SmoothLookAt>();
    auto* around = camera->getComponent<CamRotate>();
    const int cars = static_cast<int>(Game::playerTrainManager->coachlist.size());
    ASSERT_EQ(cars, 8);

    auto anchor = [&](GameObject* owner, const char* name) { return owner->findChild(name); };
    // Gives the views that ease into place 240 frames to come to rest. Views checked without it,
    // such as 1 and 10, have to be in position at once.
    auto settle = [&] { run->world().runFrames(240); };
    // Collects the numbers of the cars whose outer body is shown, so a failure prints which ones
    // they were.
    auto exteriorsShown = [&] {
        std::vector<int> out;
        for (int i = 0; i < cars; ++i)
            if (exterior(i)) out.push_back(i);
        return out;
    };

    // Step 0 checks the view chosen at the station; the eleven presses after it go through 1 to 10
    // and back to 0. View 0 is thus checked twice, the second time after the other views have
    // changed the camera and the bodies.
    for (int step = 0; step < 12; ++step) {
        if (step > 0) Game::inputController->CameraBtnFunc();
        // The branch follows the view the rig reports, not the step, so the checks still fit the
        // view if the order goes wrong.
        const int view = rig->CamCount;
        SCOPED_TRACE("view " + std::to_string(view));
        EXPECT_EQ(view, step < 11 ? step : 0);
        EXPECT_EQ(run->prefs().getInt("lastCameraAngle", -1), view);
        const bool wap = engine()->findChild("WAP_new")->activeSelf();
        switch (view) {
        case 0:
            // The parent here is pos0, a child of campos0, whereas views 1 and 7 hang directly
            // from their numbered point.
            EXPECT_EQ(cam.parent(), &anchor(anchor(engine(), "campos0"), "pos0")->transform());
            EXPECT_TRUE(around->enabled());
            EXPECT_FALSE(wap);
            EXPECT_TRUE(CameraControls::cabin->activeSelf());
            EXPECT_TRUE(exteriorsShown().empty());
            // View 0 narrows the field from the 60 that the common steps set and brings the far
            // plane in to 230.
            EXPECT_EQ(camera->fieldOfView, 50);
            EXPECT_EQ(camera->farClipPlane, 230);
            settle();
            EXPECT_TRUE(near(cam.localPosition(), Vec3::zero()));
            break;
        case 1:
            EXPECT_EQ(cam.parent(), &anchor(engine(), "campos1")->transform());
            EXPECT_TRUE(near(cam.localPosition(), Vec3::zero()));
            EXPECT_FALSE(wap);
            EXPECT_TRUE(exteriorsShown().empty());
            break;
        case 2:
        case 5: {
            // The camera has no parent in these two views; the follower moves it through the world
            // toward the anchor.
            EXPECT_EQ(cam.parent(), nullptr);
            ASSERT_TRUE(follow->enabled());
            GameObject* a = anchor(engine(), view == 2 ? "campos2" : "campos5");
            EXPECT_EQ(follow->target.get(), a);
            EXPECT_TRUE(wap);
            if (view == 2) EXPECT_TRUE(exteriorsShown().empty());
            else EXPECT_EQ(exteriorsShown().size(), 8u);
            settle();
            const float d = view == 2 ? 0.1f : 0.5f;
            // The expected place uses only the anchor's heading, so tilt and roll do not shift it:
            // the camera ends level with the anchor, 0.1 behind it in view 2 and 0.5 behind it in
            // view 5.
            Vec3 behind = a->transform().position() - Quat::euler(0, a->transform().eulerAngles().y, 0) *
                                                          Vec3::forward() * d;
            EXPECT_TRUE(near(cam.position(), behind, 0.05f)) << cam.position() << " " << behind;
            break;
        }
        case 3: {
            GameObject* a = anchor(Game::playerTrainManager->last.get(), "campos3");
            EXPECT_EQ(follow->target.get(), a);
            // The anchor is on the train's last vehicle, and the one outer body left showing is
            // number 7, the last of eight.
            EXPECT_EQ(exteriorsShown(), (std::vector<int>{7}));
            settle();
            EXPECT_LT(distance(cam.position(), a->transform().position()), 0.15f);
            break;
        }
        case 4:
            EXPECT_TRUE(look->enabled());
            // The camera rides at campos4 but is turned by the look-at behaviour, so place and
            // direction come from different objects.
            EXPECT_EQ(look->target.get(), CameraControls::player_engine.get());
            ASSERT_NE(cam.parent(), nullptr);
            EXPECT_EQ(cam.parent()->gameObject().name(), "campos4");
            settle();
            // Turned toward the engine.
            EXPECT_LT(angleBetween(cam.forward(), CameraControls::player_engine->transform().position() - cam.position()),
                      1.0f);
            break;
        case 6: {
            ASSERT_TRUE(orbit->enabled());
            // The orbit circles the same point of car 2 on which view 10 mounts the camera.
            GameObject* a = anchor(car(2), "campos10");
            EXPECT_EQ(orbit->Target.get(), a);
            settle();
            EXPECT_NEAR(distance(cam.position(), a->transform().position()), 5, 0.01f);
            // The angle has to stay within 10 to 60, so the camera neither drops to the ground nor
            // passes overhead.
            EXPECT_GE(orbit->y, 10);
            EXPECT_LE(orbit->y, 60);
            break;
        }
        case 7:
            EXPECT_EQ(cam.parent(), &anchor(engine(), "campos7")->transform());
            EXPECT_TRUE(CameraControls::cabin->activeSelf());
            break;
        case 8:
            EXPECT_EQ(cam.parent(), &anchor(car(2), "campos8")->transform());
            EXPECT_FALSE(CameraControls::cabin->activeSelf());
            // The voices are at half volume here and at full volume in views 9 and 10, which use
            // the same car.
            EXPECT_EQ(rig->male_Female_Voice_1.at(0)->volume, 0.5f);
            break;
        case 9:
        case 10:
            EXPECT_EQ(cam.parent(), &anchor(car(2), view == 9 ? "campos9" : "campos10")->transform());
            EXPECT_TRUE(exteriorsShown().empty());
            EXPECT_TRUE(interior(2));
            EXPECT_EQ(rig->male_Female_Voice_1.at(0)->volume, 1.0f);
            // View 10 sits at a fixed offset from its anchor. It is checked without settling and
            // to 0.0001, so it has to be set outright.
            if (view == 10) EXPECT_TRUE(near(cam.localPosition(), Vec3(-0.15f, 0.083f, 0.271f), 1e-4f));
            break;
        default:
            // Reached if the button ever stops at 11 or 12, which this free run should not offer.
            ADD_FAILURE() << "unexpected view";
        }
        // The rotation by hand belongs to view 0 alone; each other view has to have turned it off.
        if (view != 0) EXPECT_FALSE(around->enabled());
    }
}

TEST_F(RigRun, TheSignalViewIsSkippedWhileReversing) {
    start({3, 4, 5, 12});
    untilFirstView();
    // Starts from 3 because view 4 would come next; the presses then give 5, 3 and, once the train
    // runs forward, 4.
    rig->CameraScripts(3);
    Game::playerTrainManager->trainController->isReverse = true;
    Game::inputController->CameraBtnFunc();
    EXPECT_EQ(rig->CamCount, 5);
    Game::inputController->CameraBtnFunc();
    EXPECT_EQ(rig->CamCount, 3);
    Game::playerTrainManager->trainController->isReverse = false;
    Game::inputController->CameraBtnFunc();
    EXPECT_EQ(rig->CamCount, 4);
}

TEST_F(RigRun, DeadButtonWithThreeViewsOneOfThemTheSignalView) {
    start({4, 7, 12});
    untilFirstView();
    // Three views are on with view 4 among them, so view 4 is dropped and the count falls to 2.
    EXPECT_EQ(CameraControls::cameraEnabledCount, 2);
    // The view is read and not assumed, since the test is about the press changing nothing.
    const int before = rig->CamCount;
    Game::inputController->CameraBtnFunc();
    EXPECT_EQ(rig->CamCount, before);
}

TEST_F(RigRun, RushHourCareerStartSwitchesToTheSeatViewAndAnnouncesOnce) {
    start();
    untilFirstView();
    // A marker that differs from view 10: if the career switch stored its view, the 2 would be
    // overwritten.
    run->prefs().setInt("lastCameraAngle", 2);
    // The run began as a free one, so the career state is set by hand just before the station
    // camera is started again.
    Game::gamemode = GameMode::career_mode;
    Game::experience_type = ExperiencesType::Rush_Hour;
    Game::playerTrainManager->messageSystem->is_firsttimeDisplay = true;
    // Drops the messages of the normal start, so the counts below cover the career switch alone.
    run->messages.clear();
    // The station camera is a sequence that advances with the world, so its effects appear only
    // after some frames have run.
    rig->startSequence(rig->StationCamera(nullptr, true));
    run->world().runFrames(3);
    EXPECT_EQ(rig->CamCount, 10);
    EXPECT_FALSE(rig->careerCameraChanged);
    EXPECT_EQ(run->prefs().getInt("lastCameraAngle", -1), 2);  // a career switch is not stored
    EXPECT_EQ(std::count(run->messages.begin(), run->messages.end(), 33), 1);
    EXPECT_TRUE(Game::inputController->CareerScenarioDB->careerObject->activeSelf());
    // Choosing the same view again must not repeat message 33.
    rig->CameraScripts(10);
    EXPECT_EQ(std::count(run->messages.begin(), run->messages.end(), 33), 1);
    // Both fields are static, so they are put back for the tests that follow.
    Game::gamemode = GameMode::playnow;
    Game::experience_type = ExperiencesType::None;
}

TEST_F(RigRun, DabbawalaCareerStartWithViewElevenOffStaysInTheOrbit) {
    start({0, 1, 2, 3});
    untilFirstView();
    Game::gamemode = GameMode::career_mode;
    Game::experience_type = ExperiencesType::Dabbawala;
    rig->startSequence(rig->StationCamera(nullptr, true));
    run->world().runFrames(3);
    // The number becomes 11 although that view is off, but the switch is not completed:
    // careerCameraChanged stays true and the orbit keeps the camera. In the rush-hour test, where
    // view 10 is on, the flag is cleared.
    EXPECT_EQ(rig->CamCount, 11);
    EXPECT_TRUE(rig->careerCameraChanged);
    EXPECT_TRUE(camera->getComponent<MouseOrbit>()->enabled());
    Game::gamemode = GameMode::playnow;
    Game::experience_type = ExperiencesType::None;
}

TEST_F(RigRun, DabbawalaCareerRunShowsViewEleven) {
    RunOptions o;
    o.seed = 5;
    o.startPlatform = 0;
    run = std::make_unique<RunFixture>(o);
    enableViews(run->prefs(), {0, 1, 11});
    ASSERT_TRUE(run->start()) << run->failure;
    rig = Game::inputController->cameracontrols.get();
    camera = Camera::main(run->world());
    // The fixture starts free runs; the rig's set-up is run again as a
    // career run would have it.
    Game::gamemode = GameMode::career_mode;
    Game::experience_type = ExperiencesType::Dabbawala;
    // The start dropped view 11, since it was a free run. Init() reads the stored keys again, and
    // with the career state now set it keeps the view.
    rig->Init();
    EXPECT_TRUE(rig->isCameraEnabled[11]);
    // From view 1 the next enabled number is 11, so a single press passes over 2 to 10.
    rig->CameraScripts(1);
    Game::inputController->CameraBtnFunc();
    EXPECT_EQ(rig->CamCount, 11);
    // This view rides in car 1, while the other views inside the train use car 2.
    EXPECT_EQ(camera->transform().parent(), &car(1)->findChild("campos11")->transform());
    EXPECT_TRUE(interior(1));
    EXPECT_FALSE(exterior(1));
    Game::gamemode = GameMode::playnow;
    Game::experience_type = ExperiencesType::None;
}

TEST_F(RigRun, NightRunLightsTheCarsAndTheHeadLight) {
    RunOptions o;
    o.seed = 5;
    o.startPlatform = 0;
    o.hudFromTemplate = true;  // the head-light button
    run = std::make_unique<RunFixture>(o);
    enableViews(run->prefs(), {0, 1, 8});
    ASSERT_TRUE(run->start()) << run->failure;
    rig = Game::inputController->cameracontrols.get();
    // The time is changed after the start, so Init() has to run again before the lights follow it.
    // The head-light switch is set first because the same call reads it.
    Game::gameData->time = TimeOfDay::Night;
    Game::inputController->offHeadLight = 0;
    rig->Init();
    EXPECT_TRUE(CameraControls::headLight->activeSelf());
    for (int i : {1, 2}) {
        // The second child of each body is the one checked as its light: on in cars 1 and 2,
        // inside and out, but off outside car 3.
        EXPECT_TRUE(car(i)->findChild("Interior")->children().at(1)->activeSelf());
        EXPECT_TRUE(car(i)->findChild("Exterior")->children().at(1)->activeSelf());
    }
    EXPECT_FALSE(car(3)->findChild("Exterior")->children().at(1)->activeSelf());
    rig->CameraScripts(8);
    // By day view 8 sets this voice to 0.5; at night that step is passed over and the 0 it had
    // remains.
    EXPECT_EQ(rig->male_Female_Voice_1.at(0)->volume, 0);  // voices keep their volume at night
}

}  // namespace
}  // namespace vk
