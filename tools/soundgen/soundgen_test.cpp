#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "soundgen.h"

namespace {
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

// The committed clips are exactly what the generator makes, each with a sane
// length and real signal in it.
TEST(SoundGen, CommittedClipsMatchGeneratorAndAreNotSilent) {
    auto clips = soundgen::makeAll();
    ASSERT_GE(clips.size(), 25u);
    for (auto& c : clips) {
        SCOPED_TRACE(c.path);
        EXPECT_GT(c.seconds, 0.05f);
        EXPECT_LT(c.seconds, 6.0f);
        double energy = 0;
        float peak = 0;
        for (float v : c.samples) {
            energy += double(v) * v;
            peak = std::max(peak, std::fabs(v));
        }
        double rms = std::sqrt(energy / double(c.samples.size()));
        EXPECT_GT(rms, 0.01) << "clip is (nearly) silent";
        EXPECT_LE(peak, 1.0f);
        auto bytes = soundgen::encodeWav(c);
        ASSERT_EQ(bytes.size(), 44 + c.samples.size() * 2);
        auto onDisk = readFile(std::filesystem::path(VELKIRA_SOURCE_ASSETS) / c.path);
        EXPECT_TRUE(onDisk == bytes) << "committed clip differs; run velkira-soundgen";
    }
}

TEST(SoundGen, LoopsHaveNoClickAtTheSeam) {
    for (auto& c : soundgen::makeAll()) {
        if (!c.loop) continue;
        SCOPED_TRACE(c.path);
        // The step across the seam must be no larger than steps inside the clip.
        float maxStep = 0;
        for (size_t i = 1; i < c.samples.size(); ++i)
            maxStep = std::max(maxStep, std::fabs(c.samples[i] - c.samples[i - 1]));
        float jump = std::fabs(c.samples.front() - c.samples.back());
        EXPECT_LE(jump, maxStep);
    }
}
