// The program's command line: the input is the arguments, separated by NUL
// bytes. Every command line is either parsed or refused with a message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    vk::ParseResult r = vk::parseCommandLine(args);
    if (!r.ok() && r.error.empty()) __builtin_trap();
    return 0;
}
