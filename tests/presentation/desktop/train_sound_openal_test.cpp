// The train sounds through OpenAL on the null sound device: four trains of
// nine cars (one the player's) with their controllers and rail sounds; every
// voice the model makes audible plays on an OpenAL source with the model's
// gain and pitch, silent voices take no source, and the peak number of
// sources is reported.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <unordered_map>

#include "platform/desktop/openal_audio.h"
#include "support/sound_fixture.h"

namespace vk::testing {
namespace {

TEST(TrainSoundOpenAl, EveryAudibleVoicePlaysWithTheModelsGainAndPitch) {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    std::string why;
    auto device = OpenAlAudio::open(&why);
    ASSERT_TRUE(device) << why;
    SoundFixture net(device);
    ASSERT_TRUE(net.settle());
    std::vector<SoundFixture::SoundTrain> trains;
    for (size_t p = 0; p < 4; ++p) trains.push_back(net.soundTrain(p, 8, p == 0));
    net.cameraAt(trains[0].train.front->transform().position() + Vec3{4, 3, 0});

    size_t checkedFrames = 0, audibleSeen = 0, peakAudible = 0;
    for (int f = 0; f < 4 * 60; ++f) {
        for (size_t i = 0; i < trains.size(); ++i) {
            trains[i].train.driver->kmh = 30 + 10 * static_cast<float>(i);
            trains[i].sound->speed = trains[i].train.driver->kmh / 200;
            trains[i].sound->throttle = i == 0 ? 0.6f : 0.0f;
        }
        if (f == 60) trains[0].sound->soundHorn();
        net.world.step();
        if (f % 20 != 19) continue;
        std::unordered_map<uint64_t, OpenAlAudio::SourceState> al;
        for (const auto& s : device->readBack()) al[s.voice] = s;
        size_t audible = 0;
        for (const AudioVoice& v : net.audio->voices()) {
            if (v.gain <= 0) {
                EXPECT_FALSE(v.heard);
                EXPECT_EQ(al.count(v.id), 0u) << "a silent voice holds a source";
                continue;
            }
            ++audible;
            if (!v.heard) continue;  // past the voice budget
            auto it = al.find(v.id);
            ASSERT_NE(it, al.end()) << "an audible voice has no source";
            EXPECT_TRUE(it->second.playing);
            EXPECT_NEAR(it->second.gain, v.gain, 1e-5f);
            EXPECT_NEAR(it->second.pitch, std::clamp(std::fabs(v.pitch), 0.01f, 3.0f), 1e-5f);
        }
        EXPECT_LE(audible, static_cast<size_t>(net.audio->voiceBudget())) << "frame " << f;
        audibleSeen += audible;
        peakAudible = std::max(peakAudible, audible);
        ++checkedFrames;
    }
    EXPECT_GT(audibleSeen, 0u);
    std::cout << "[ figures  ] " << net.audio->voices().size() << " voices in the model, at most " << peakAudible
              << " audible, peak OpenAL sources " << device->peakSources() << " (device limit "
              << device->sourceLimit() << ")\n";
    RecordProperty("peak_sources", static_cast<int>(device->peakSources()));
    EXPECT_LE(device->peakSources(), static_cast<size_t>(net.audio->voiceBudget()));
}

}  // namespace
}  // namespace vk::testing
