// The velkira program: parse the command line, run the game (in a window
// unless --headless); --run hands a run over to the game scene.
#include <iostream>

#include "platform/app.h"
#include "scene/run_handover.h"
#if VELKIRA_HAVE_DESKTOP
#include "platform/desktop/desktop.h"
#endif

int main(int argc, char** argv) {
    const vk::AppHooks hooks = vk::runHooks();
    auto parsed = vk::parseCommandLine(argc, argv, hooks.options);
    if (!parsed.ok()) {
        std::cerr << "velkira: " << parsed.error << "\n\n" << vk::usageText(hooks);
        return 2;
    }
#if VELKIRA_HAVE_DESKTOP
    return vk::runApp(parsed.options, vk::desktopFrontendFactory(), hooks);
#else
    return vk::runApp(parsed.options, {}, hooks);
#endif
}
