// The velkira program: parse the command line, run the game.
#include <iostream>

#include "platform/app.h"

int main(int argc, char** argv) {
    auto parsed = vk::parseCommandLine(argc, argv);
    if (!parsed.ok()) {
        std::cerr << "velkira: " << parsed.error << "\n\n" << vk::usageText();
        return 2;
    }
    return vk::runApp(parsed.options);
}
