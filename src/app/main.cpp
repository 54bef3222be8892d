// The velkira program: parse the command line, run the game (in a window
// unless --headless).
#include <iostream>

#include "platform/app.h"
#if VELKIRA_HAVE_DESKTOP
#include "platform/desktop/desktop.h"
#endif

int main(int argc, char** argv) {
    auto parsed = vk::parseCommandLine(argc, argv);
    if (!parsed.ok()) {
        std::cerr << "velkira: " << parsed.error << "\n\n" << vk::usageText();
        return 2;
    }
#if VELKIRA_HAVE_DESKTOP
    return vk::runApp(parsed.options, vk::desktopFrontendFactory());
#else
    return vk::runApp(parsed.options);
#endif
}
