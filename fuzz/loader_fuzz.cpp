// Scenes and templates as the data loader reads them (files in assets/ and,
// later, downloaded bundles). Any LoadError is a correct answer; anything
// else escaping, a crash or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/loader.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vk::World* world = [] {
        vk::log::setLevel(vk::LogLevel::Off);
        return new vk::World();
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto roots = vk::Loader::readScene(*world, text, "fuzz.json");
    } catch (const vk::LoadError&) {
    }
    try {
        auto root = vk::Loader::readTemplate(*world, text, "fuzz.json");
    } catch (const vk::LoadError&) {
    }
    return 0;
}
