// What `velkira-route check` does with a file: a route description is parsed,
// laid out, written as a scene, read back and checked; anything else is read
// as a scene and checked. A RouteError is a correct answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "track/route/route.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        nlohmann::json j = vk::route::parseJson(text, "fuzz.json");
        vk::route::Network n;
        auto format = j.is_object() ? j.find("format") : j.end();
        if (format != j.end() && *format == "velkira-route")
            n = vk::route::networkFromDescription(vk::route::parseDescription(j));
        else
            n = vk::route::readScene(j);
        vk::route::Report r = vk::route::checkNetwork(n);
        (void)r;
    } catch (const vk::route::RouteError&) {
    }
    return 0;
}
