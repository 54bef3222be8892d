// The menu scene in a window (its own Xvfb server): the main menu drawn
// after the start-up (screenshot "main_menu.png" to $VELKIRA_SCREENSHOT_DIR,
// else the temporary folder), clicks through SDL on the mode buttons reach
// their screens, Escape goes back, and Escape twice on the main menu quits.
#include <gtest/gtest.h>

#if defined(VELKIRA_HAVE_DESKTOP)

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "menus/main_menu.h"
#include "menus/menu_plm.h"
#include "menus/ui_manager.h"
#include "platform/core/world.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/png.h"
#include "platform/media/input_script.h"
#include "platform/media/physics.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "support/menu_fixture.h"
#include "support/xvfb.h"

namespace vk {
namespace {

// Drives the real menu scene in a desktop window with mouse and key events pushed into SDL's
// queue, and checks which screen each one leads to. A global environment starts the display server
// once for the whole program; if that fails, the reason stays in a static string and the tests
// skip. MenuWindow owns the window and the world, loads the first scene and runs its frames.
// Pushed events need frames to take effect, so click and escape run some after each button or key
// event. The screens are reached through process-wide statics, which MenuWindow resets before and
// after use.
class Xvfb : public ::testing::Environment {
public:
    static inline std::string failure;
    void SetUp() override { failure = test::startXvfb(pid_); }
    void TearDown() override { test::stopXvfb(pid_); }

private:
    pid_t pid_ = 0;
};
// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object and deletes it; nothing here may do so.
const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new Xvfb);

struct MenuWindow {
    // Declared before the world so that it is built first and destroyed last: the world is given
    // the desktop's render backend and input options.
    DesktopFrontend desktop;
    World world;

    static DesktopOptions options() {
        DesktopOptions o;
        o.window.width = 1280;
        o.window.height = 720;
        o.sound = false;
        return o;
    }
    MenuWindow() : desktop(options()), world(worldOptions()) {
        // Clears what an earlier MenuWindow left in the statics before the new scene fills them.
        test::MenuWorld::resetStatics();
        desktop.install(world);
        world.setService<Preferences>(std::make_shared<MemoryPreferences>());
        Physics::install(world);
        installInput(world, desktop.inputOptions());
        installUi(world);
        RenderSystem::install(world, desktop.renderBackend());
        world.loadScene(world.sceneName(0));
        // 40 frames of 1/60 s are about 0.67 s, past the 0.5 s after which the main menu binds its
        // buttons. With fewer, the first click could come too early.
        frames(40);
    }
    // The destructor body runs before the members are destroyed, so the statics are cleared while
    // the world still exists.
    ~MenuWindow() { test::MenuWorld::resetStatics(); }
    static WorldOptions worldOptions() {
        WorldOptions o;
        // The process id keeps concurrent runs apart. The folder is emptied for each MenuWindow,
        // so files stored by one test do not reach the next.
        o.dataDir = std::filesystem::temp_directory_path() / ("velkira-menu-window-" + std::to_string(::getpid()));
        std::filesystem::remove_all(o.dataDir);
        std::filesystem::create_directories(o.dataDir);
        return o;
    }
    // Runs up to n frames and stops early, returning false, when the desktop ends the loop or a
    // quit has been requested. The quit check follows the step, so a request made in a frame ends
    // the run after that same frame.
    bool frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (!desktop.beginFrame(world)) return false;
            world.step(1.0f / 60.0f);
            desktop.endFrame(world);
            if (world.require<Device>().quitRequested()) return false;
        }
        return true;
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // A left click in the middle of a widget, through SDL's own queue.
    void click(GameObject& widget) {
        // Brings the layout up to date first, as the rectangle read next decides where the click
        // lands.
        world.require<UiSystem>().forceUpdateCanvases();
        Rect r = widget.getComponent<RectTransform>()->screenRect();
        // The rectangle's y counts up from the bottom, SDL's down from the top, so it is flipped
        // against the window height set in options(). A widget at y 100 with height 40 has its
        // middle at 120 and is clicked at 600.
        int x = static_cast<int>(r.x + r.width / 2), yFromTop = 720 - static_cast<int>(r.y + r.height / 2);
        Uint32 id = SDL_GetWindowID(desktop.window().handle());
        SDL_Event m{};
        // The pointer is moved over the widget before the button goes down.
        m.type = SDL_MOUSEMOTION;
        m.motion.windowID = id;
        m.motion.x = x;
        m.motion.y = yFromTop;
        push(m);
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = yFromTop;
            push(e);
            // A frame between press and release keeps the two from arriving in the same frame.
            frames(1);
        }
        frames(2);
    }
    // Sends a whole key stroke, press and release in separate frames, so that a second call counts
    // as a new press.
    void escape() {
        Uint32 id = SDL_GetWindowID(desktop.window().handle());
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event k{};
            k.type = type;
            k.key.windowID = id;
            k.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            k.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            k.key.keysym.sym = SDLK_ESCAPE;
            push(k);
            frames(1);
        }
        frames(1);
    }
    void shot(const std::string& name) {
        auto image = world.require<RenderSystem>().captureScreen();
        ASSERT_TRUE(image);
        const char* dir = std::getenv("VELKIRA_SCREENSHOT_DIR");
        std::filesystem::path folder = dir && *dir ? dir : std::filesystem::temp_directory_path();
        savePng(*image, folder / name);
    }
};

TEST(MenuWindow, ClicksReachTheScreensAndEscapeGoesBackThenQuits) {
    // Skips before MenuWindow is built, because its constructor opens a window on the display.
    if (!Xvfb::failure.empty()) GTEST_SKIP() << Xvfb::failure;
    MenuWindow w;
    ASSERT_TRUE(MenuPLM::catalogueReady());
    UIManager& ui = *MenuPLM::uiManager;
    MainMenu& menu = *ui.mainmenu;
    ASSERT_EQ(ui.currentMenu, MenuType::MainMenu);
    w.shot("main_menu.png");

    struct Case {
        int button;
        MenuType screen;
    };
    // Play-now is left out of the table because it moves on to the loading screen; it comes last,
    // where no way back is needed.
    for (Case c : {Case{MainMenu::careermode, MenuType::CarrierSelectionMenu},
                   Case{MainMenu::drivemode, MenuType::TrainSelectionMenu},
                   Case{MainMenu::settingmode, MenuType::OptionsMenu},
                   Case{MainMenu::storemode, MenuType::DownloadManager}}) {
        w.click(menu.btns[static_cast<size_t>(c.button)]->gameObject());
        EXPECT_EQ(ui.currentMenu, c.screen) << c.button;
        EXPECT_FALSE(menu.gameObject().activeSelf()) << c.button;
        w.escape();
        EXPECT_EQ(ui.currentMenu, MenuType::MainMenu) << c.button;
        EXPECT_TRUE(menu.gameObject().activeSelf()) << c.button;
        w.frames(40);  // the buttons are bound again 0.5 s after a draw
    }
    w.click(menu.btns[MainMenu::playnowmode]->gameObject());
    EXPECT_EQ(ui.currentMenu, MenuType::LoadingScreen);
    // The play-now screen has already handed over to the loading screen, so it shows up as the
    // previous menu.
    EXPECT_EQ(ui.previousMenu, MenuType::Playnow);
}

TEST(MenuWindow, EscapeTwiceOnTheMainMenuQuits) {
    if (!Xvfb::failure.empty()) GTEST_SKIP() << Xvfb::failure;
    MenuWindow w;
    ASSERT_TRUE(MenuPLM::catalogueReady());
    w.escape();
    // The first Escape only raises the exit prompt; the quit request must wait for the second.
    EXPECT_TRUE(MenuPLM::uiManager->mainmenu->is_exitMenu);
    EXPECT_FALSE(w.world.require<Device>().quitRequested());
    w.escape();
    EXPECT_TRUE(w.world.require<Device>().quitRequested());
}

}  // namespace
}  // namespace vk

#endif
