// The auto-hiding side bar: the idle count and the two slides.
#include "trains/auto_hide.h"

#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/system/prefs.h"
#include "services/feature_manager.h"

namespace vk {

void AutoHide::start() {
    Preferences* prefs = world().service<Preferences>();
    if (!prefs || prefs->getInt("gameplay3", 0) == 0) {
        // A missing preferences service counts as the toggle being off. The static fields are left
        // as they were, because this return comes before they are set.
        world().destroy(*this);
        return;
    }
    sidebar = &gameObject();
    isSidebarHiding = false;
    sidebarcount = 1;
}

void AutoHide::update() {
    ++sidebarcount;
    try {
        Input& input = *world().service<Input>();
        // The eighth is a whole number of pixels: a screen 1925 wide gives 240, and a pointer at x
        // 240 is already outside the strip.
        int width = static_cast<int>(Camera::screenSize(world()).x);
        if (input.pointerHeld() && input.pointerPosition().x < static_cast<float>(width / 8)) {
            sidebarcount = 1;
            if (isSidebarHiding) startSequence(ShowSideBar());
        }
        // A touch has just set the count to 1, so a held edge cannot start a hide. Counting from
        // 1, the 399th update without a touch reaches 400.
        if (sidebarcount % kIdleFrames == 0 && !isSidebarHiding) startSequence(HideSideBar());
    } catch (...) {
        FeatureManager::handleCurrentException("AutoHide.update");
    }
}

float AutoHide::x() const { return transform().localPosition().x; }

void AutoHide::setX(float v) {
    Vec3 p = transform().localPosition();
    p.x = v;
    transform().setLocalPosition(p);
}

Co AutoHide::HideSideBar() {
    isSidebarHiding = true;
    while (x() > left && isSidebarHiding) {
        setX(x() + world().time().fixedDeltaTime * kHideSpeed);
        co_await nextFrame();
    }
    // The last step may overshoot. With a fixed step of 0.02 s each frame moves 14 units, so
    // thirteen frames from 0 reach -182 and this line settles on -180.
    transform().setLocalPosition({kHiddenX, 0, 0});
    co_await nextFrame();
}

Co AutoHide::ShowSideBar() {
    isSidebarHiding = false;
    while (x() < right && !isSidebarHiding) {
        setX(x() + world().time().fixedDeltaTime * kShowSpeed);
        co_await nextFrame();
    }
    transform().setLocalPosition({kShownX, 0, 0});
    co_await nextFrame();
}

VK_REGISTER_COMPONENT(AutoHide)

}  // namespace vk
