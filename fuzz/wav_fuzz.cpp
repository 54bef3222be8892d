// WAV files: the header reader every backend uses for a clip's length, and
// the desktop backend's sample reader. Both answer a bad file with an error.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/desktop/openal_audio.h"
#include "platform/media/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    std::string error;
    auto info = vk::parseWavHeader(bytes, &error);
    if (info && !(info->seconds >= 0)) __builtin_trap();
    try {
        vk::WavSamples s = vk::parseWavSamples(bytes, "fuzz.wav");
        if (s.data.size() > size) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
