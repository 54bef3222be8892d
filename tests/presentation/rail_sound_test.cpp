// A compartment's rail sounds on a built train: the speed band table with its
// strict edges, the 6 s fade, the flat volume of views 7 and 8, the brake and
// the bridge and tunnel rumble, checked as volumes, pitches and what the
// listener hears.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "scene/weather_initialiser.h"
#include "support/sound_fixture.h"

namespace vk::testing {
namespace {

using C = CompartmentSoundManager;

class RailSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(net.settle());
        t = net.soundTrain(0, 1, true);
        t.train.driver->kmh = 0;
        rail = t.rail(0);
        ASSERT_NE(rail, nullptr);
        ASSERT_EQ(rail->TrackSounds.size(), 6u);
        net.cameraAt(t.sound->compartments[0]->transform().position());
    }
    // Holds the speed input at `s` for `frames` frames.
    void hold(float s, int frames) {
        t.sound->speed = s;
        for (int i = 0; i < frames; ++i) net.world.step();
    }
    float volume(int band) const { return rail->TrackSounds[band]->volume; }
    float pitch(int band) const { return rail->TrackSounds[band]->pitch; }
    float heard(int band) const {
        const AudioVoice* v = net.backend->voiceOf(rail->TrackSounds[band].get());
        return v ? v->gain : 0.0f;
    }
    SoundFixture net;
    SoundFixture::SoundTrain t;
    CompartmentSoundManager* rail = nullptr;
};

TEST_F(RailSoundTest, BandsFollowTheTableWithStrictEdges) {
    struct Band { int band; float pitch, volume; };
    struct Case { float s; std::vector<Band> playing; };
    const Case cases[] = {
        {0.25f, {{0, 1.2655172f, 0.6593103f}, {2, 0.8875f, 0.9833333f}}},  // 50 km/h
        {0.5f, {{3, 1.06f, 0.9888889f}}},                                  // 100 km/h
        {0.3f, {{2, 0.975f, 0.9333333f}}},         // band 0's max: outside it
        {0.15f, {{0, 0.8965517f, 0.7512644f}}},   // band 1's max: outside it
        {0.6f, {{3, 1.1666667f, 0.9148148f}}},     // bands 4 and 5 begin above 0.6
        {0.95f, {{5, 1.0625f, 0.8083333f}}},       // band 4 ends at 0.9
        {0.01f, {}},                               // every min of 0.01 excluded
        {1.0f, {}},                                // 200 km/h: band 5's max
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "s = " << c.s);
        for (auto& a : rail->TrackSounds) a->setVolume(0);
        hold(c.s, 2);
        std::array<bool, 6> in{};
        for (const Band& b : c.playing) {
            in[b.band] = true;
            EXPECT_NEAR(pitch(b.band), b.pitch, 1e-5f) << "band " << b.band;
            EXPECT_NEAR(volume(b.band), b.volume, 1e-5f) << "band " << b.band;
            EXPECT_NEAR(heard(b.band), b.volume, 1e-5f) << "band " << b.band;  // the camera is at the point
        }
        for (int b = 0; b < 6; ++b)
            if (!in[b]) EXPECT_EQ(volume(b), 0) << "band " << b;
    }
}

TEST_F(RailSoundTest, WhatIsHeardFallsLinearlyWithDistance) {
    hold(0.5f, 2);
    const Vec3 at = t.sound->compartments[0]->transform().position();
    const AudioSource& a = *rail->TrackSounds[3];
    ASSERT_LT(a.maxDistance, 200.0f);  // a switched-off AI train (beyond 250) is out of hearing
    net.cameraAt(at + Vec3{75, 0, 0});
    hold(0.5f, 1);
    const float roll = 1 - (75 - a.minDistance) / (a.maxDistance - a.minDistance);
    EXPECT_NEAR(heard(3), volume(3) * roll, 1e-4f);
    net.audio->setListenerVolume(0.5f);
    hold(0.5f, 1);
    EXPECT_NEAR(heard(3), volume(3) * roll * 0.5f, 1e-4f);
    net.cameraAt(at + Vec3{a.maxDistance + 1, 0, 0});
    hold(0.5f, 1);
    EXPECT_EQ(heard(3), 0);
}

TEST_F(RailSoundTest, ViewsSevenAndEightPlayEveryInBandSoundAtHalfWithItsLastPitch) {
    hold(0.25f, 2);
    const float p0 = pitch(0), p2 = pitch(2);
    for (int view : {7, 8}) {
        SCOPED_TRACE(view);
        net.rig->CamCount = view;
        hold(0.3f, 1);  // band 0 left (fading), band 2 at half, pitch as it was
        EXPECT_FLOAT_EQ(volume(2), 0.5f);
        EXPECT_FLOAT_EQ(pitch(2), p2);
        EXPECT_FLOAT_EQ(pitch(0), p0);
        EXPECT_LT(volume(0), 0.6593103f);
        hold(0.25f, 1);
        EXPECT_FLOAT_EQ(volume(0), 0.5f);
        EXPECT_FLOAT_EQ(volume(2), 0.5f);
    }
    net.rig->CamCount = 6;
    hold(0.25f, 1);
    EXPECT_NEAR(volume(0), 0.6593103f, 1e-5f);
}

TEST_F(RailSoundTest, AStandingTrainFadesOutOverSixSecondsWithASilentBrake) {
    t.sound->braking = 1;
    hold(0.25f, 2);
    EXPECT_FLOAT_EQ(t.sound->brake_sound->volume, 1.0f / 40);
    hold(0, 1);
    EXPECT_EQ(t.sound->brake_sound->volume, 0);
    hold(0, 5 * 60);
    EXPECT_GT(volume(2), 0.1f);  // 0.983 less 5 s / 6
    hold(0, 60 + 2);
    for (int b = 0; b < 6; ++b) EXPECT_EQ(volume(b), 0) << "band " << b;
}

TEST_F(RailSoundTest, ARampFromStandstillToTwoHundredCrossfadesTheBands) {
    // 0 to 200 km/h over 40 s: each band comes in at its min and, after its
    // max, fades rather than stopping; some band is always well audible.
    std::array<float, 6> firstIn{}, lastAudible{};
    firstIn.fill(-1);
    float quietest = 1;
    int overlapFrames = 0;
    const int frames = 40 * 60;
    for (int f = 0; f <= frames; ++f) {
        const float s = static_cast<float>(f) / frames;
        hold(s, 1);
        float loudest = 0;
        int audible = 0;
        for (int b = 0; b < 6; ++b) {
            if (volume(b) > 0) {
                if (firstIn[b] < 0) firstIn[b] = s;
                lastAudible[b] = s;
                ++audible;
            }
            loudest = std::max(loudest, volume(b));
        }
        if (audible >= 2) ++overlapFrames;
        if (s > 0.02f && s < 0.98f) quietest = std::min(quietest, loudest);
    }
    for (int b = 0; b < 6; ++b) {
        SCOPED_TRACE(::testing::Message() << "band " << b);
        EXPECT_NEAR(firstIn[b], C::kMin[b], 1.0f / frames + 1e-6f);
        EXPECT_GE(lastAudible[b], C::kMax[b]);  // still fading after its band
    }
    EXPECT_GT(quietest, 0.5f);
    EXPECT_GT(overlapFrames, frames / 2);
}

TEST_F(RailSoundTest, RumbleFollowsTheBridgeAndTunnelFlags) {
    // Both flags clear: the rumbles fall by 0.08 a frame to silence.
    for (auto& r : rail->special_Sound) r->setVolume(1);
    hold(0.25f, 1);
    EXPECT_FLOAT_EQ(rail->special_Sound[0]->volume, 0.92f);
    hold(0.25f, 12);
    EXPECT_EQ(rail->special_Sound[0]->volume, 0);
    EXPECT_EQ(rail->special_Sound[1]->volume, 0);

    // On a bridge at speed: rumble 0 at full volume, pitch s + 1; rails at 0.3.
    t.train.driver->kmh = 50;
    WeatherInitialiser::bridgeSound_ON = true;
    hold(0.25f, 2);
    EXPECT_FLOAT_EQ(rail->special_Sound[0]->volume, 1);
    EXPECT_FLOAT_EQ(rail->special_Sound[0]->pitch, 1.25f);
    EXPECT_EQ(rail->special_Sound[1]->volume, 0);
    for (int b = 0; b < 6; ++b) EXPECT_FLOAT_EQ(volume(b), 0.3f) << "band " << b;

    // In a tunnel as well: rumble 1 at pitch 0.9 s + 0.1.
    WeatherInitialiser::tunnelBounds_ON = true;
    hold(0.25f, 1);
    EXPECT_FLOAT_EQ(rail->special_Sound[1]->volume, 1);
    EXPECT_FLOAT_EQ(rail->special_Sound[1]->pitch, 0.325f);

    // Standing under both flags: rails silent, the rumbles lose 0.1 a frame.
    t.train.driver->kmh = 0;
    hold(0.25f, 2);
    for (int b = 0; b < 6; ++b) EXPECT_EQ(volume(b), 0) << "band " << b;
    EXPECT_NEAR(rail->special_Sound[0]->volume, 0.8f, 1e-5f);
    EXPECT_NEAR(rail->special_Sound[0]->pitch, 1.05f, 1e-5f);
}

TEST_F(RailSoundTest, AMutedCompartmentOrControllerKeepsItsLastVolumesButTheRumbleStillFalls) {
    hold(0.25f, 2);
    const float v0 = volume(0);
    rail->IsMute = true;
    for (auto& r : rail->special_Sound) r->setVolume(1);
    hold(0.5f, 3);
    EXPECT_FLOAT_EQ(volume(0), v0);
    EXPECT_NEAR(rail->special_Sound[0]->volume, 1 - 3 * C::kRumbleFall, 1e-5f);
    rail->IsMute = false;
    t.sound->isMute = true;
    hold(0.5f, 3);
    EXPECT_FLOAT_EQ(volume(0), v0);
    t.sound->isMute = false;
    hold(0.5f, 1);
    EXPECT_NEAR(volume(3), 0.9888889f, 1e-5f);
}

}  // namespace
}  // namespace vk::testing
