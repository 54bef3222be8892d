#pragma once
// The head-up display's auto-hiding side bar. With the gameplay toggle
// "gameplay3" on, the bar slides out to the left (to x -180) when the
// screen's left edge (its first eighth) has not been touched for 400 frames
// and slides back (to x 0) when it is touched; with the toggle off the
// component removes itself when it starts. The slides advance by the fixed
// physics step, not by the frame time.

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace vk {

class AutoHide : public Component {
    VK_COMPONENT(AutoHide)
public:
    static void describe(Fields<AutoHide>& f) { f.field("left", &AutoHide::left).field("right", &AutoHide::right); }

    inline static Ref<GameObject> sidebar;   // the object carrying the component
    inline static int32_t sidebarcount = 0;  // frames since the last touch near the left edge
    inline static bool isSidebarHiding = false;
    float left = -180;  // local x at which the outward slide stops
    float right = 0;    // local x at which the inward slide stops

    static constexpr int32_t kIdleFrames = 400;
    static constexpr float kHiddenX = -180;
    static constexpr float kShownX = 0;
    static constexpr float kHideSpeed = -700;  // units per fixed step second
    static constexpr float kShowSpeed = 1200;

protected:
    void start() override;
    void update() override;

private:
    Co HideSideBar();
    Co ShowSideBar();
    float x() const;
    void setX(float v);
};

}  // namespace vk
