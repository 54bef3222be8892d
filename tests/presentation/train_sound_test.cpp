// The train sound controller on built trains: engine and brake, the horn,
// the choice of the two audible compartments, and the junction watch of the
// player's train over the fixture's switches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/log.h"
#include "platform/spline/spline.h"
#include "support/sound_fixture.h"
#include "track/connecting_track.h"

namespace vk::testing {
namespace {

using State = TrainSoundManager::TrackChangeSoundState;

class TrainSoundTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net.settle()); }
    SoundFixture net;
};

// ---- Engine, brake, horn

TEST_F(TrainSoundTest, EngineAndBrakeFollowThrottleBrakeAndSpeed) {
    auto t = net.soundTrain(0, 1, true);
    TrainSoundManager& s = *t.sound;
    ASSERT_TRUE(s.engine);
    EXPECT_EQ(s.engineSoundInfo->gameObject().parent(), &s.gameObject());  // dies with the controller
    net.cameraAt(t.train.front->transform().position());
    struct Case { float throttle, braking, speed, volume, pitch, brake; };
    const Case cases[] = {
        {0, 0, 0, 0.1f, 0.9f, 0},                   // idle: min_volume, min_pitch
        {1, 0, 0.5f, 0.1f + 0.1f / 3, 0.95f, 0},    // full throttle
        {0.5f, 0, 0.3f, 0.1f + 0.05f / 3, 0.925f, 0},
        {0, 1, 0.5f, 0.1f, 0.9f, 1.0f / 40},        // 100 km/h, full brake
        {0, 1, 0.01f, 0.1f, 0.9f, 0},               // about 2 km/h: the brake is silent
        {0, 1, 0, 0.1f, 0.9f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "throttle " << c.throttle << " braking " << c.braking << " speed " << c.speed);
        s.throttle = c.throttle;
        s.braking = c.braking;
        s.speed = c.speed;
        net.world.step();
        EXPECT_FLOAT_EQ(s.engine->volume, c.volume);
        EXPECT_FLOAT_EQ(s.engine->pitch, c.pitch);
        EXPECT_FLOAT_EQ(s.brake_sound->volume, c.brake);
        // What is heard: at the engine's own point, the volume itself.
        const AudioVoice* v = net.backend->voiceOf(s.engine.get());
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v->gain, c.volume, 1e-5f);
        EXPECT_FLOAT_EQ(v->pitch, c.pitch);
    }
}

TEST_F(TrainSoundTest, HornPlaysFromThePressStopsAtTheReleaseAndOnceMoreOnTheClick) {
    auto t = net.soundTrain(0, 1, true);
    TrainSoundManager& s = *t.sound;
    AudioSource& horn = *s.hornSound;
    EXPECT_EQ(horn.rolloffMode, AudioRolloff::Linear);
    EXPECT_EQ(horn.maxDistance, TrainSoundManager::kHornMaxDistance);
    s.soundHorn();  // press
    EXPECT_TRUE(horn.isPlaying());
    net.seconds(0.5f);
    const float into = horn.time();
    s.soundHorn();  // already playing: not restarted
    EXPECT_EQ(horn.time(), into);
    s.stopHorn();  // release
    EXPECT_FALSE(horn.isPlaying());
    s.AIsoundHorn();  // the click
    EXPECT_TRUE(horn.isPlaying());
    EXPECT_EQ(horn.time(), 0);
}

TEST_F(TrainSoundTest, AnEngineWithoutSoundSetIsLoggedAndTheTrainRunsWithoutEngineSound) {
    BuiltTrain b = net.build(0, 1);
    b.front->setName("player");
    GameObject* power = b.front->findChild("EnginePower(Clone)");
    ASSERT_NE(power, nullptr);
    net.world.destroyImmediate(*power->findChild("EngineSoundObject"));
    LogCapture log;
    GameObject* made = net.world.instantiateTemplate("trainsoundmanager", &b.front->transform());
    TrainSoundManager& s = *made->getComponent<TrainSoundManager>();
    net.world.step();
    EXPECT_TRUE(log.contains("has no engine sound set"));
    EXPECT_FALSE(s.engine);
    s.soundHorn();
    s.AIsoundHorn();
    s.speed = 0.5f;
    s.braking = 1;
    net.seconds(1);
    EXPECT_FLOAT_EQ(s.brake_sound->volume, 1.0f / 40);
    EXPECT_EQ(activeRails(s), 2u);
    EXPECT_EQ(log.count(LogLevel::Exception), 0u);
}

// ---- Compartment choice

TEST_F(TrainSoundTest, OnlyTheTwoCompartmentsNearestTheCameraStayActive) {
    auto t = net.soundTrain(0, 8, true);
    TrainSoundManager& s = *t.sound;
    ASSERT_EQ(s.compartments.size(), 9u);  // the engine's rear point and eight coaches
    ASSERT_EQ(s.distance.size(), 9u);
    auto pointAt = [&](size_t i) { return s.compartments[i]->transform().position(); };
    net.cameraAt(pointAt(8) + Vec3{3, 0, 0});

    // Before the first choice every compartment plays its loops (silent).
    EXPECT_EQ(activeRails(s), 9u);
    size_t loops = 0, heard = 0;
    for (const AudioVoice& v : net.backend->voices()) {
        for (size_t i = 0; i < 9; ++i)
            for (auto& r : s.railSoundOf(i)->TrackSounds)
                if (v.source == r.get()) ++loops, heard += v.heard;
        for (size_t i = 0; i < 9; ++i)
            for (auto& r : s.railSoundOf(i)->special_Sound)
                if (v.source == r.get()) ++loops, heard += v.heard;
    }
    EXPECT_EQ(loops, 72u);
    EXPECT_EQ(heard, 0u);  // silent voices take no device source

    auto active = [&] {
        std::set<size_t> out;
        for (size_t i = 0; i < 9; ++i)
            if (s.railSoundOf(i)->gameObject().activeSelf()) out.insert(i);
        return out;
    };
    net.seconds(0.25f);  // the first choice came at 0.2 s: the far ones are muted, not yet off
    EXPECT_EQ(active().size(), 9u);
    EXPECT_FALSE(s.railSoundOf(8)->IsMute);
    EXPECT_FALSE(s.railSoundOf(7)->IsMute);
    EXPECT_TRUE(s.railSoundOf(0)->IsMute);
    EXPECT_FLOAT_EQ(s.min1, 3.0f);
    net.seconds(1.05f);
    EXPECT_EQ(active(), (std::set<size_t>{7, 8}));

    // The camera walks to the front: within 1.3 s only the two nearest there.
    net.cameraAt(pointAt(0) + Vec3{3, 0, 0});
    net.seconds(1.3f);
    EXPECT_EQ(active(), (std::set<size_t>{0, 1}));
    EXPECT_FALSE(s.railSoundOf(0)->IsMute);
    EXPECT_FALSE(s.railSoundOf(1)->IsMute);
}

TEST_F(TrainSoundTest, ALoneCompartmentStaysOn) {
    auto t = net.soundTrain(0, 0, true);
    TrainSoundManager& s = *t.sound;
    ASSERT_EQ(s.compartments.size(), 1u);
    net.cameraAt({500, 0, 0});
    net.seconds(3);
    EXPECT_TRUE(s.railSoundOf(0)->gameObject().activeSelf());
    EXPECT_FALSE(s.railSoundOf(0)->IsMute);
}

TEST_F(TrainSoundTest, AnAiTrainsChoiceEndsAtItsFirstSwitchOff) {
    auto t = net.soundTrain(0, 4, false);
    TrainSoundManager& s = *t.sound;
    auto pointAt = [&](size_t i) { return s.compartments[i]->transform().position(); };
    net.cameraAt(pointAt(4));
    s.speed = 0.25f;
    net.seconds(1.5f);
    ASSERT_EQ(activeRails(s), 2u);
    EXPECT_TRUE(s.railSoundOf(4)->gameObject().activeSelf());
    const float held = s.railSoundOf(4)->TrackSounds[0]->volume;
    ASSERT_GT(held, 0);

    s.gameObject().setActive(false);  // what the AI driver's sound switch does
    s.speed = 0.5f;
    net.cameraAt(pointAt(0));
    net.seconds(2);
    EXPECT_FLOAT_EQ(s.railSoundOf(4)->TrackSounds[0]->volume, held);  // held while off

    s.gameObject().setActive(true);
    net.seconds(2);
    // No more choices: the compartments chosen before stay the audible ones.
    EXPECT_TRUE(s.railSoundOf(4)->gameObject().activeSelf());
    EXPECT_FALSE(s.railSoundOf(0)->gameObject().activeSelf());
    EXPECT_NE(s.railSoundOf(4)->TrackSounds[0]->volume, held);  // the update runs again
}

// ---- Clatter bands

TEST_F(TrainSoundTest, ClatterSourceAndPitchFollowTheSpeedBands) {
    auto t = net.soundTrain(0, 1, true);
    TrainSoundManager& s = *t.sound;
    t.train.driver->driving = false;
    struct Case { float v, s; int source; float pitch; };
    const Case cases[] = {
        {1.9f, 0.05f, -1, 0}, {2.0f, 0.05f, -1, 0},       {4, 0.1f, 0, 0.8f},
        {6.05f, 0.15f, -1, 0}, {10.25f, 0.25f, 0, 1.296875f}, {14.05f, 0.34f, -1, 0},
        {18, 0.4f, 1, 1.2875f}, {22.05f, 0.54f, -1, 0},     {30, 0.7f, 2, 0.8273684f},
        {41, 1.0f, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "v " << c.v);
        for (auto& a : s.trackinteraction_EngineSound) a->stop(), a->setVolume(0);
        t.train.mover->current_speed = c.v;
        s.speed = c.s;
        s.startSequence(s.interactionSound());
        for (int i = 0; i < 3; ++i) {
            AudioSource& a = *s.trackinteraction_EngineSound[i];
            EXPECT_EQ(a.isPlaying(), i == c.source) << "source " << i;
            if (i == c.source) {
                EXPECT_FLOAT_EQ(a.volume, 1);
                EXPECT_NEAR(a.pitch, c.pitch, 1e-5f);
            }
        }
    }
    // While one plays, another call plays nothing.
    t.train.mover->current_speed = 30;
    s.startSequence(s.interactionSound());
    t.train.mover->current_speed = 18;
    s.startSequence(s.interactionSound());
    EXPECT_FALSE(s.trackinteraction_EngineSound[1]->isPlaying());
}

TEST_F(TrainSoundTest, ClatterAndSquealFadeWhileRollingAndCutBelowTwoUnitsPerSecond) {
    auto t = net.soundTrain(0, 1, true);
    TrainSoundManager& s = *t.sound;
    t.train.driver->driving = false;
    auto setAll = [&](float v) {
        for (auto& a : s.trackinteraction_EngineSound) a->setVolume(v);
        s.trackChange_Sound->setVolume(v);
    };
    setAll(1);
    t.train.mover->current_speed = -2;  // signed: backward at 2 units/s still rolls
    net.world.step();
    EXPECT_FLOAT_EQ(s.trackinteraction_EngineSound[0]->volume, 0.99f);
    EXPECT_FLOAT_EQ(s.trackinteraction_EngineSound[1]->volume, 0.97f);
    EXPECT_FLOAT_EQ(s.trackinteraction_EngineSound[2]->volume, 0.94f);
    EXPECT_FLOAT_EQ(s.trackChange_Sound->volume, 0.99f);
    t.train.mover->current_speed = 1.99f;
    net.world.step();
    for (auto& a : s.trackinteraction_EngineSound) EXPECT_EQ(a->volume, 0);
    EXPECT_EQ(s.trackChange_Sound->volume, 0);
}

// ---- Junction watch

// Drives the player's train at `kmh` until its front point has covered
// `units` along its tracks, counting how often each clatter source started
// and the loudest squeal.
struct JunctionRun {
    int clatterStarts[3] = {0, 0, 0};
    std::vector<float> clatterPitches;
    float squealPeak = 0;
    float squealPitch = 0;
};

JunctionRun drive(SoundFixture& net, SoundFixture::SoundTrain& t, float kmh, float seconds) {
    JunctionRun out;
    TrainSoundManager& s = *t.sound;
    t.train.driver->kmh = kmh;
    s.speed = kmh / 200;
    bool was[3] = {false, false, false};
    const int frames = static_cast<int>(seconds * 60);
    for (int f = 0; f < frames; ++f) {
        net.world.step();
        for (int i = 0; i < 3; ++i) {
            const bool now = s.trackinteraction_EngineSound[i]->isPlaying();
            if (now && (!was[i] || s.trackinteraction_EngineSound[i]->time() < 0.02f)) {
                ++out.clatterStarts[i];
                out.clatterPitches.push_back(s.trackinteraction_EngineSound[i]->pitch);
            }
            was[i] = now;
        }
        if (s.trackChange_Sound->volume > out.squealPeak) {
            out.squealPeak = s.trackChange_Sound->volume;
            out.squealPitch = s.trackChange_Sound->pitch;
        }
    }
    return out;
}

TEST_F(TrainSoundTest, AStraightSwitchAtFiftyClattersOnceOnSourceZero) {
    auto t = net.soundTrain(0, 1, true);  // platform 1A, toward the swapped switch's CP000 at 700
    net.swapped->switchTracks = false;
    JunctionRun r = drive(net, t, 50, 30);
    EXPECT_GT(t.train.mover->current_position, 750);
    EXPECT_FALSE(t.train.mover->is_connecting_spline);
    EXPECT_EQ(r.clatterStarts[0], 1);
    EXPECT_EQ(r.clatterStarts[1] + r.clatterStarts[2], 0);
    ASSERT_EQ(r.clatterPitches.size(), 1u);
    EXPECT_FLOAT_EQ(r.clatterPitches[0], 1.296875f);
    EXPECT_EQ(r.squealPeak, 0);
}

// Over the swapped switch set to diverge: a clatter at each end of the
// turnout and, below 21 units/s (about 102 km/h), the squeal at full volume
// with the pitch speed + 0.5.
class DivergingTest : public TrainSoundTest, public ::testing::WithParamInterface<float> {};

TEST_P(DivergingTest, SquealsOnlyBelowTwentyOneUnitsPerSecond) {
    const float kmh = GetParam();
    const bool squeals = kmh * 0.205f < TrainSoundManager::kSquealBelow;
    auto t = net.soundTrain(0, 1, true);
    net.swapped->switchTracks = true;
    TrainController& tc = *t.train.mover;
    t.train.driver->kmh = kmh;
    t.sound->speed = kmh / 200;
    bool crossed = false;
    int starts = 0;
    float squealPeak = 0, squealPitch = 0;
    bool was[3] = {false, false, false};
    for (int i = 0; i < 60 * 40 && !(crossed && !tc.is_connecting_spline); ++i) {
        net.world.step();
        crossed |= tc.is_connecting_spline;
        if (t.sound->trackChange_Sound->volume > squealPeak) {
            squealPeak = t.sound->trackChange_Sound->volume;
            squealPitch = t.sound->trackChange_Sound->pitch;
        }
        for (int k = 0; k < 3; ++k) {
            const bool now = t.sound->trackinteraction_EngineSound[k]->isPlaying();
            starts += now && !was[k];
            was[k] = now;
        }
    }
    ASSERT_TRUE(crossed) << "at " << tc.current_position;
    EXPECT_GE(starts, 1);
    if (squeals) {
        EXPECT_FLOAT_EQ(squealPeak, 1);
        EXPECT_FLOAT_EQ(squealPitch, kmh / 200 + 0.5f);
    } else {
        EXPECT_EQ(squealPeak, 0);
    }
    net.seconds(0.1f);
    EXPECT_EQ(t.sound->trackchangesoundstate, State::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(Speeds, DivergingTest, ::testing::Values(50.0f, 100.0f, 103.0f, 110.0f));

TEST_F(TrainSoundTest, ATurnoutIsMeasuredOnTheSegmentAtTheEndMet) {
    // A connecting spline of thirteen control points, the last segment longer.
    GameObject& sw = net.world.create("Long Switch");
    sw.addComponent<Spline>();
    for (int i = 0; i <= 12; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "CP%03d", i);
        GameObject& cp = net.world.create(name, &sw.transform());
        cp.transform().setLocalPosition({0, 0, i < 12 ? 10.0f * i : 127.5f});
        cp.addComponent<TrackItem>().trackItemType = TrackItemType::trackchange;
    }
    auto t = net.soundTrain(0, 0, false);
    TrainSoundManager& s = *t.sound;
    EXPECT_EQ(s.findDistance(*sw.findChild("CP012")->getComponent<TrackItem>()), 17);  // CP011's segment
    EXPECT_EQ(s.index, 1);
    EXPECT_EQ(s.findDistance(*sw.findChild("CP000")->getComponent<TrackItem>()), 10);
    EXPECT_EQ(s.index, 0);
    GameObject& odd = net.world.create("CPx1", &sw.transform());
    EXPECT_THROW(s.findDistance(odd.addComponent<TrackItem>()), std::runtime_error);
}

TEST_F(TrainSoundTest, AnAiTrainHasNoJunctionSounds) {
    auto t = net.soundTrain(0, 1, false);
    net.swapped->switchTracks = true;
    JunctionRun r = drive(net, t, 50, 30);
    EXPECT_EQ(r.clatterStarts[0] + r.clatterStarts[1] + r.clatterStarts[2], 0);
    EXPECT_EQ(r.squealPeak, 0);
}

// The watch over a scripted mover (its fields set frame by frame, the mover
// itself not run), so the train can leave a connecting spline the way it
// came, before the watch saw it through.
struct ScriptedMover {
    TrainController& tc;
    void on(Spline& track, float position, Direction dir, float speed, TrackItem* next) {
        tc.current_track = &track;
        tc.current_position = position;
        tc.direction = dir;
        tc.current_speed = speed;
        tc.track_item[0] = next;
        tc.is_item_exist[0] = next != nullptr;
    }
};

TEST_F(TrainSoundTest, TheNextTurnoutStillClattersAfterReversingOffOne) {
    auto t = net.soundTrain(0, 0, true);
    TrainSoundManager& s = *t.sound;
    t.train.driver->driving = false;
    ScriptedMover m{*t.train.mover};
    TrackItem* swappedEnd = net.swapped->connectedTrackItems[0].get();   // CP000 at 700 on A
    TrackItem* crossoverEnd = net.crossover->connectedTrackItems[0].get();  // CP000 at 200 on A
    s.speed = 0.15f;
    m.on(*net.splineA, 650, Direction::forward, 6, swappedEnd);
    net.seconds(0.1f);
    ASSERT_EQ(s.trackchangesoundstate, State::in_range);
    EXPECT_EQ(s.index, 0);
    // Onto the connecting spline, then back off it onto A the way it came.
    m.on(*net.swapped->spline, 5, Direction::forward, 6, nullptr);
    m.tc.is_connecting_spline = true;
    net.seconds(0.1f);
    ASSERT_EQ(s.trackchangesoundstate, State::in_track_change_1);
    m.tc.is_connecting_spline = false;
    float pos = 699;
    m.on(*net.splineA, pos, Direction::backward, -30, crossoverEnd);
    s.speed = 0.7f;
    net.seconds(0.1f);
    EXPECT_EQ(s.trackchangesoundstate, State::out_of_range);
    // Backward along A over the crossover's CP000, set straight: it clatters.
    int starts = 0;
    bool was = false;
    for (; pos > 120; pos -= 0.5f) {
        m.on(*net.splineA, pos, Direction::backward, -30, pos > NetworkFixture::kCrossoverA ? crossoverEnd : nullptr);
        net.world.step();
        const bool now = s.trackinteraction_EngineSound[2]->isPlaying();
        starts += now && !was;
        was = now;
    }
    EXPECT_EQ(starts, 1);
}

TEST_F(TrainSoundTest, AFailingTurnoutIsLoggedOnceAndTheNextStillClatters) {
    auto t = net.soundTrain(0, 0, true);
    TrainSoundManager& s = *t.sound;
    t.train.driver->driving = false;
    ScriptedMover m{*t.train.mover};
    // A trackchange item that is no switch end: it cannot be measured.
    GameObject& odd = net.world.create("CP7x");
    TrackItem& bad = odd.addComponent<TrackItem>();
    bad.trackItemType = TrackItemType::trackchange;
    LogCapture log;
    m.on(*net.splineA, 600, Direction::forward, 6, &bad);
    net.seconds(1);
    EXPECT_EQ(log.count(LogLevel::Exception), 1u);
    EXPECT_EQ(s.trackchangesoundstate, State::out_of_range);
    float pos = 620;
    m.on(*net.splineA, pos, Direction::forward, 10.25f, net.swapped->connectedTrackItems[0].get());
    s.speed = 0.25f;
    int starts = 0;
    bool was = false;
    for (; pos < 820; pos += 10.25f / 60) {
        m.on(*net.splineA, pos, Direction::forward, 10.25f,
             pos < NetworkFixture::kSwappedA ? net.swapped->connectedTrackItems[0].get() : nullptr);
        net.world.step();
        const bool now = s.trackinteraction_EngineSound[0]->isPlaying();
        starts += now && !was;
        was = now;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(log.count(LogLevel::Exception), 1u);
}

}  // namespace
}  // namespace vk::testing
