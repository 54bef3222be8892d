#pragma once
// Synthesised sound clips for the game. We ship no recorded sounds: every clip
// is made here from tones and filtered noise, deterministically (same build,
// same bytes), and written as 16-bit mono PCM WAV files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundgen {

inline constexpr int kSampleRate = 22050;

struct Clip {
    std::string path;       // relative to the assets folder, e.g. "sounds/train/horn.wav"
    float seconds;          // length
    bool loop;              // made to loop seamlessly
    std::vector<float> samples;  // -1..1
};

// Every clip the game uses, synthesised.
std::vector<Clip> makeAll();

// 16-bit PCM mono WAV bytes of a clip.
std::vector<uint8_t> encodeWav(const Clip& clip);

// Writes every clip under `assetsRoot`; returns the number written.
int writeAll(const std::filesystem::path& assetsRoot);

}  // namespace soundgen
