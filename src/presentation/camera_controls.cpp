#include "presentation/camera_controls.h"

#include <string>

#include "platform/core/log.h"
#include "platform/system/prefs.h"
#include "platform/core/world.h"

namespace vk {

bool CameraControls::Init() {
    GameObject* player = world().find("player");
    GameObject* container = player ? player->parent() : nullptr;
    if (!container || container->children().empty()) {
        log::error("camera rig: the player's train does not exist yet");
        return false;
    }
    train_player = container;
    GameObject& engine = *container->children().front();
    cabinLight = engine.findChild("cabinlight");
    headLight = engine.findChild("headlight");
    ultralightBeam = engine.findChild("UltralightBeam");
    if (GameObject* c = cabinLight.get()) c->setActive(false);
    if (GameObject* h = headLight.get()) h->setActive(false);

    Preferences* prefs = world().service<Preferences>();
    cameraEnabledCount = 0;
    for (int i = 0; i < kViews; ++i) {
        isCameraEnabled[static_cast<size_t>(i)] = !prefs || prefs->getInt("camera" + std::to_string(i), 1) != 0;
        if (isCameraEnabled[static_cast<size_t>(i)]) ++cameraEnabledCount;
    }
    return true;
}

void CameraControls::NextCamera() {
    for (int step = 1; step < kNumberedViews; ++step) {
        int view = (CamCount + step) % kNumberedViews;
        if (isCameraEnabled[static_cast<size_t>(view)]) {
            CamCount = view;
            return;
        }
    }
}

VK_REGISTER_COMPONENT(CameraControls)

}  // namespace vk
