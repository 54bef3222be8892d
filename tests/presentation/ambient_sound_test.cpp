// Station ambience, announcements and the nature sounds by time of day and
// experience, and the interface cue registry across a scene's life.

#include <gtest/gtest.h>

#include <memory>

#include "content/game_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/media/camera.h"
#include "platform/system/prefs.h"
#include "presentation/ambient_sounds.h"
#include "presentation/ui_sound_manager.h"
#include "scene/game.h"

namespace vk::testing {
namespace {

// Adds a source that does not start by itself, so whatever a test hears was started by the
// behaviour under test. With spatial at 1 the sound fades linearly and is gone by 120 units; with
// 0 it is heard alike at any distance.
AudioSource& source(GameObject& g, const char* clip, bool loop, float spatial) {
    auto& s = g.addComponent<AudioSource>();
    s.clip = AssetPath{clip};
    s.loop = loop;
    s.playOnAwake = false;
    s.spatialBlend = spatial;
    s.rolloffMode = AudioRolloff::Linear;
    s.maxDistance = 120;
    return s;
}

// A run's world with a station's ambience at (0, 0, 0) and the nature sounds,
// made when the scene starts for the given time of day and experience.
struct Station {
    Station(TimeOfDay time, GameMode mode, ExperiencesType experience) {
        installAudio(world);
        data = &world.create("GameData").addComponent<GameData>();
        // The time of day, mode and experience are in place before the first step, which is when
        // the ambience behaviours choose what to play.
        data->time = time;
        Game::gameData = data;
        Game::gamemode = mode;
        Game::experience_type = experience;
        GameObject& cam = world.create("Main Camera(Clone)");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        cam.addComponent<AudioListener>();
        camera = &cam;
        GameObject& st = world.create("Ambient Station");
        announcement = &source(st, "sounds/world/announcement.wav", false, 1);
        ambience = &source(st, "sounds/world/station_ambience.wav", true, 1);
        auto& a = st.addComponent<AmbientStationSound>();
        // The order is fixed: the announcement at index 0 and the looping ambience at index 1, as
        // in the routes' scenes below.
        a.anouncement = {announcement, ambience};
        GameObject& n = world.create("AmbientNoise");
        birds = &source(n, "sounds/world/birds.wav", true, 0);
        crickets = &source(n, "sounds/world/crickets.wav", true, 0);
        frog = &source(n, "sounds/world/frog.wav", true, 0);
        auto& noise = n.addComponent<AmbientNoise>();
        noise.birdsSound = birds;
        noise.cricketsSound = crickets;
        noise.frogSound = frog;
        // The sources and behaviours are wired by now, so the first step starts them with their
        // fields filled.
        world.step();
    }
    // The Game fields are static and outlive the station. This body runs before the members are
    // destroyed, so Game::gameData is cleared while the world that owns the data still exists.
    ~Station() {
        Game::gameData.reset();
        Game::gamemode = GameMode::playnow;
        Game::experience_type = ExperiencesType::None;
    }
    // Runs `seconds` and collects when announcements start and end.
    void run(float seconds) {
        // Counts 60 steps to the second, so run(180) makes 10800 of them.
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            // Playing is sampled on both sides of the step, and a change is stamped with the
            // world's time after it. A time is therefore exact to one frame, and starts and ends
            // alternate, beginning with a start.
            const bool before = announcement->isPlaying();
            world.step();
            const float now = static_cast<float>(world.time().time);
            if (announcement->isPlaying() && !before) starts.push_back(now);
            if (!announcement->isPlaying() && before) ends.push_back(now);
        }
    }
    World world;
    GameData* data = nullptr;
    GameObject* camera = nullptr;
    // These point at components owned by world and are valid as long as it is.
    AudioSource *announcement, *ambience, *birds, *crickets, *frog;
    std::vector<float> starts, ends;
};

TEST(AmbientSounds, MorningHasBirdsTheAmbienceNearThePlatformAndAnnouncementsFiveToSixSecondsApart) {
    Station s(TimeOfDay::Morning, GameMode::playnow, ExperiencesType::None);
    EXPECT_TRUE(s.birds->isPlaying());
    EXPECT_FLOAT_EQ(s.birds->volume, 0.5f);
    EXPECT_FALSE(s.crickets->isPlaying());
    EXPECT_FALSE(s.frog->isPlaying());
    EXPECT_TRUE(s.ambience->isPlaying());
    EXPECT_GT(s.ambience->gain(), 0.9f);  // the camera stands at the platform
    // At 400 units the camera is well past the ambience's maxDistance of 120, so the linear fade
    // has reached zero.
    s.camera->transform().setPosition({0, 0, 400});
    s.world.step();
    EXPECT_EQ(s.ambience->gain(), 0);  // out of hearing away from it
    EXPECT_GT(s.birds->gain(), 0);     // the birds are everywhere

    s.run(180);
    // Fifteen starts mean 14 rounds after the first, so from one start to the next may take (180 -
    // 5) / 14 = 12.5 seconds on average, clip and pause together.
    ASSERT_GE(s.starts.size(), 15u);
    EXPECT_NEAR(s.starts[0], 5, 0.1f);
    for (size_t i = 1; i < s.starts.size(); ++i) {
        SCOPED_TRACE(i);
        // The pause runs from the end of one announcement to the start of the next, so the clip's
        // own length does not enter it. The extra 0.05 above 6 seconds allows for three frames at
        // 60 a second.
        const float gap = s.starts[i] - s.ends[i - 1];
        EXPECT_GE(gap, 5.0f);
        EXPECT_LE(gap, 6.05f);
    }
}

TEST(AmbientSounds, NightHasCricketsAndNoStationSound) {
    Station s(TimeOfDay::Night, GameMode::playnow, ExperiencesType::None);
    EXPECT_TRUE(s.crickets->isPlaying());
    EXPECT_FLOAT_EQ(s.crickets->volume, 1);
    EXPECT_FALSE(s.birds->isPlaying());
    // Thirty seconds is far beyond the fifth second, when a sounding station makes its first
    // announcement, so an empty list means silence and not a wait cut short.
    s.run(30);
    EXPECT_FALSE(s.ambience->isPlaying());
    EXPECT_TRUE(s.starts.empty());
}

TEST(AmbientSounds, NoonAndEveningHaveNoNatureSound) {
    for (TimeOfDay t : {TimeOfDay::Noon, TimeOfDay::Evening}) {
        // The station is rebuilt in each round, and its destructor resets the Game fields before
        // the next one sets them.
        Station s(t, GameMode::playnow, ExperiencesType::None);
        EXPECT_FALSE(s.birds->isPlaying());
        EXPECT_FALSE(s.crickets->isPlaying());
        EXPECT_TRUE(s.ambience->isPlaying());
    }
}

TEST(AmbientSounds, EarlyMorningSilencesTheStationOnlyInItsCareerRun) {
    {
        // The inner block ends this station before the next is made. Were both alive, the career
        // station's world would still be there while the free run replaced the shared Game fields.
        Station career(TimeOfDay::Noon, GameMode::career_mode, ExperiencesType::Early_Morning);
        career.run(20);
        EXPECT_FALSE(career.ambience->isPlaying());
        EXPECT_TRUE(career.starts.empty());
    }
    // A later free run still finds Early_Morning in the field; it is not a
    // career run, so its stations sound.
    Station free(TimeOfDay::Noon, GameMode::playnow, ExperiencesType::Early_Morning);
    free.run(10);
    EXPECT_TRUE(free.ambience->isPlaying());
    EXPECT_FALSE(free.starts.empty());
    // The raw field still holds Early_Morning; runExperience() answers None because the mode is
    // not a career run.
    EXPECT_EQ(runExperience(), ExperiencesType::None);
}

// ---- The routes' authored ambience

TEST(AmbientSounds, EachRouteHasAStationAmbienceAtEveryStationAndOneNatureSound) {
    struct Case { const char* scene; size_t stations; };
    for (const Case c : {Case{"Trackset0", 9}, Case{"TrackSet_Server", 11}}) {
        SCOPED_TRACE(c.scene);
        World world;
        installAudio(world);
        GameData& data = world.create("GameData").addComponent<GameData>();
        data.time = TimeOfDay::Morning;
        // The run's data and mode have to be set before the scene loads and takes its first step,
        // as the ambience reads them on starting.
        Game::gameData = &data;
        Game::gamemode = GameMode::playnow;
        world.loadScene(c.scene);
        ASSERT_EQ(world.activeScene().name(), c.scene);
        world.step();
        GameObject* root = world.find("AmbientSound");
        ASSERT_NE(root, nullptr);
        auto stations = root->getComponentsInChildren<AmbientStationSound>();
        EXPECT_EQ(stations.size(), c.stations);
        for (AmbientStationSound* st : stations) {
            SCOPED_TRACE(st->name());
            ASSERT_EQ(st->anouncement.size(), 2u);
            ASSERT_TRUE(st->anouncement[0] && st->anouncement[1]);
            EXPECT_TRUE(st->anouncement[1]->isPlaying());  // the ambience
            EXPECT_EQ(st->anouncement[1]->spatialBlend, 1);
            EXPECT_LT(st->anouncement[1]->maxDistance, 400.0f);
        }
        auto noise = root->getComponentsInChildren<AmbientNoise>();
        ASSERT_EQ(noise.size(), 1u);
        EXPECT_TRUE(noise[0]->birdsSound->isPlaying());
        // The data belongs to this round's world, so the static handle is let go before the world
        // is destroyed.
        Game::gameData.reset();
    }
}

// ---- Interface cues

TEST(InterfaceCues, TheTemplatePublishesSixTwoDimensionalCuesInOrder) {
    World world;
    installAudio(world);
    auto prefs = std::make_shared<MemoryPreferences>();
    world.setService<Preferences>(prefs);
    GameObject* ui = world.instantiateTemplate("Assets/UISoundObject");
    ASSERT_NE(ui, nullptr);
    world.step();
    // The first step is what publishes the object and its sources in the static registry.
    EXPECT_EQ(UISoundManager::SoundObject.get(), ui);
    ASSERT_EQ(UISoundManager::AS.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(UISoundManager::AS[i]);
        EXPECT_EQ(UISoundManager::AS[i]->clip.path, "sounds/ui/cue_" + std::to_string(i) + ".wav");
        EXPECT_EQ(UISoundManager::AS[i]->spatialBlend, 0);
        EXPECT_FALSE(UISoundManager::AS[i]->isPlaying());
    }
    EXPECT_EQ(ui->getComponent<UISoundManager>()->ev, 0);  // "engineV" absent
    EXPECT_FLOAT_EQ(UISoundManager::engineVol, 0.3f);
    UISoundManager::playCue(5);
    EXPECT_TRUE(UISoundManager::AS[5]->isPlaying());
    UISoundManager::stopCue(5);
    EXPECT_FALSE(UISoundManager::AS[5]->isPlaying());
    // A level of 0 passed here gives 0.05, whereas an absent "engineV", also read as 0, left the
    // starting volume at 0.3.
    UISoundManager::volumeControl(0);
    EXPECT_FLOAT_EQ(UISoundManager::engineVol, 0.05f);
}

TEST(InterfaceCues, ACueAfterTheSceneOrOutOfRangeIsSkippedAndLoggedOnce) {
    {
        World world;
        installAudio(world);
        world.instantiateTemplate("Assets/UISoundObject");
        world.step();
        ASSERT_TRUE(UISoundManager::AS[0]);
    }
    // The scene is gone: the registry's handles read none.
    EXPECT_FALSE(UISoundManager::AS[0]);
    // Capturing begins after the first world has closed, so its messages do not enter the counts.
    LogCapture log;
    UISoundManager::playCue(0);
    UISoundManager::playCue(0);
    UISoundManager::stopCue(5);
    UISoundManager::playCue(9);
    UISoundManager::playCue(9);
    // Five calls give three warnings: the repeats of cue 0 and cue 9 add none, and stopping a cue
    // is logged like playing one.
    EXPECT_EQ(log.count(LogLevel::Warning), 3u);  // cue 0, cue 5 and cue 9, once each
    EXPECT_EQ(log.count(LogLevel::Exception), 0u);
    // Leaves a registry of the usual size with empty handles for the tests that follow.
    UISoundManager::AS.assign(UISoundManager::kCues, {});
}

}  // namespace
}  // namespace vk::testing
