#pragma once
// A world running the real menu scene headless over a scratch data folder:
// the preference store (a memory store unless one is given), the data files,
// recorded toasts, the headless device, input and widgets; `start()` loads
// scene 0 as the program does. The class-wide registries of
// the menus are cleared when the fixture goes, so tests do not see each
// other's process-wide objects.

#include <filesystem>
#include <memory>

#include "menus/ui_manager.h"
#include "platform/core/world.h"
#include "platform/media/input.h"
#include "platform/media/input_script.h"
#include "platform/media/ui.h"
#include "platform/system/device.h"
#include "platform/system/files.h"
#include "platform/system/prefs.h"
#include "platform/system/toast.h"

namespace vk::test {

class MenuWorld {
public:
    explicit MenuWorld(std::shared_ptr<Preferences> prefs = nullptr);
    ~MenuWorld();
    MenuWorld(const MenuWorld&) = delete;
    MenuWorld& operator=(const MenuWorld&) = delete;

    World& world() { return *world_; }
    Preferences& prefs() { return *prefs_; }
    HeadlessDevice& device() { return *device_; }
    DataFiles& files() { return *files_; }
    HeadlessToasts& toasts() { return *toasts_; }
    const std::filesystem::path& dataFolder() const { return folder_; }
    Input& input() { return *input_; }
    UiSystem& ui() { return *ui_; }
    // The menu scene's screen switcher (after start()).
    UIManager& switcher();

    // Loads the menu scene and runs its first frame.
    void start();
    void step(int frames = 1);
    // Presses and releases the back key over two frames.
    void back();
    // Taps the middle of a widget object with the mouse (press, release, a frame each).
    void tap(GameObject& widget);

    // Forgets every class-wide registry the menus and the run hand-over keep.
    static void resetStatics();

private:
    std::filesystem::path folder_;
    std::unique_ptr<World> world_;
    std::shared_ptr<DataFiles> files_;
    std::shared_ptr<HeadlessToasts> toasts_;
    std::shared_ptr<Preferences> prefs_;
    std::shared_ptr<HeadlessDevice> device_;
    Input* input_ = nullptr;
    UiSystem* ui_ = nullptr;
};

}  // namespace vk::test
