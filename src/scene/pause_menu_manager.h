#pragma once
// The pause menu of a run, part of the head-up display template. So far only
// the objects the head-up display switches and the calls the input
// controller makes; pausing, resuming and the exit come with the game scene.

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/media/ui.h"

namespace vk {

class PauseMenuManager : public Component {
    VK_COMPONENT(PauseMenuManager)
public:
    static void describe(Fields<PauseMenuManager>& f);

    bool is_pause = false;
    Ref<GameObject> pauseMenu;           // the pause panel
    Ref<Button> pause_btn, resume_btn, exit_btn;
    Ref<GameObject> Hud_Component;       // the driving read-outs
    Ref<GameObject> gamemenu_Component;  // the cab controls, switched with the read-outs
    Ref<GameObject> accel_percentage;    // the throttle percentage read-out
    Ref<GameObject> messagemenu;         // hidden while paused
    Ref<GameObject> no_path_message;     // the waiting-train caption's text object
    bool is_testing_pause = true;

    // Stand-ins until the game scene: they change nothing yet.
    void Init() {}
    void MyUpdate() {}
};

}  // namespace vk
