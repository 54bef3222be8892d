// Base64 text (saved progress travels as Base64). Decoding is strict, so a
// text that decodes must be exactly the encoding of what it decodes to, and
// any bytes must survive a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/system/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto decoded = vk::tryBase64Decode(text);
    bool threw = false;
    try {
        auto again = vk::base64Decode(text);
        if (!decoded || again != *decoded) std::abort();
    } catch (const vk::Base64Error&) {
        threw = true;
    }
    if (threw == decoded.has_value()) std::abort();
    if (decoded && vk::base64Encode(std::span<const uint8_t>(*decoded)) != text) std::abort();
    auto round = vk::tryBase64Decode(vk::base64Encode(std::span<const uint8_t>(data, size)));
    if (!round || *round != std::vector<uint8_t>(data, data + size)) std::abort();
    return 0;
}
