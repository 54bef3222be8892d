// Input scripts (--input FILE). An InputScriptError is a correct answer; a
// script that parses is also replayed into an input service, which must
// accept every event the parser let through.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/media/input.h"
#include "platform/media/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vk::InputScript script;
    try {
        script = vk::parseInputScript(text, "fuzz.txt");
    } catch (const vk::InputScriptError&) {
        return 0;
    }
    vk::Input input;
    vk::InputScriptPlayer player(std::move(script), input);
    for (int64_t frame = 1; frame < 100'000 && !player.finished(); ++frame) {
        player.deliver(frame, frame / 60.0);
        input.beginFrame(1.0f / 60.0f);
    }
    return 0;
}
