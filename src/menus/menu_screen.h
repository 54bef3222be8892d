#pragma once
// The one base of every menu screen. A screen is a component on its object
// in the screen switcher's list; `UIManager::DrawMenu` runs its draw step.
// The shared pattern: the draw step clears what an earlier draw built, takes
// the shared bottom bar, rebinds its buttons (every code listener removed
// first) and shows the screen's object; clearing hides the bar and
// deactivates the object, which also ends the sequences running on it; while
// the object is active the device back key, on release, runs the back action
// of the screen drawn last (the store's object stays active beside the
// others and hears it only while it is the current screen).
//
// Used bare (this class itself on a screen object) a screen only shows its
// object and goes back to the main menu.

#include <cstdint>
#include <functional>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/media/ui.h"
#include "shared/menu_types.h"

namespace vk {

class BottomBar;
class UIManager;

class MenuScreen : public Component {
    VK_COMPONENT(MenuScreen)
public:
    static void describe(Fields<MenuScreen>&) {}

    // The draw step. Bare: shows the object.
    virtual void DrawScreen();
    // Hides the shared bottom bar and deactivates the screen's object.
    virtual void ClearScreen();
    // Runs when the back key is released while the screen is shown. Bare:
    // clears the screen and draws the main menu.
    virtual void BackAction();

    // Removes every listener that code added to the button's click and binds
    // `handler` alone (handlers bound in the scene data stay). A missing
    // button is skipped.
    static void bindClick(Button* button, std::function<void()> handler);
    static void bindClick(const Ref<Button>& button, std::function<void()> handler) {
        bindClick(button.get(), std::move(handler));
    }
    // Shows or hides an object that may be missing.
    static void setShown(const Ref<GameObject>& obj, bool shown);

    // The screen switcher of this menu scene, or nullptr outside one.
    static UIManager* uiManager();
    // The selection screens' shared bottom bar (`UIManager::bottomBar`), or nullptr.
    static BottomBar* bottomBar();

protected:
    // Activates the object. A back key released in this frame is left to
    // the screen that was shown before (it drew this one), so one release
    // never runs two back actions.
    void Show();
    void update() override;

private:
    int64_t shownFrame_ = -1;
};

}  // namespace vk
