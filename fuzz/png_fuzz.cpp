// PNG pictures (sprites under assets/, later inside bundles). A PngError is
// a correct answer; a picture that decodes has exactly the size it declared.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/desktop/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto image = vk::decodePng(std::span<const uint8_t>(data, size), "fuzz.png");
        if (image->bytes().size() != static_cast<size_t>(image->width()) * image->height() * 4) __builtin_trap();
    } catch (const vk::PngError&) {
    }
    return 0;
}
