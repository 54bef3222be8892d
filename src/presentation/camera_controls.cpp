#include "presentation/camera_controls.h"

#include <algorithm>
#include <string>

#include "menus/career_scenario.h"
#include "scene/game.h"
#include "trains/input_controller.h"
#include "trains/messaging_system.h"
#include "trains/player_train_manager.h"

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

void CameraControls::CameraScripts(int view) {
    CamCount = view;
    if (Preferences* prefs = world().service<Preferences>()) prefs->setInt("lastCameraAngle", view);
}

Co CameraControls::StationCamera(TrackItem*, bool firsttime) {
    if (Game::experience_type == ExperiencesType::Chennai_Port)
        if (PlayerTrainManager* p = Game::playerTrainManager.get()) p->queueMessage(49);
    if (firsttime && Game::gamemode == GameMode::career_mode) {
        InputController* ic = Game::inputController.get();
        if (ic && ic->CareerScenarioDB) {
            CareerScenario& box = *ic->CareerScenarioDB;
            if (box.careerText) {
                std::string title(enumName(Game::experience_type));
                std::replace(title.begin(), title.end(), '_', ' ');
                box.careerText->text = title;
            }
            if (GameObject* o = box.careerObject.get()) o->setActive(true);
            startSequence(CareerScenarioDBHide());
        }
    }
    co_return;
}

Co CameraControls::CareerScenarioDBHide() {
    co_await waitSeconds(kCareerBoxSeconds);
    InputController* ic = Game::inputController.get();
    if (ic && ic->CareerScenarioDB)
        if (GameObject* o = ic->CareerScenarioDB->careerObject.get()) o->setActive(false);
    if (MessagingSystem* ms = Game::messagingSystem.get())
        if (GameObject* bar = ms->textBottom.get()) bar->setActive(true);
}

VK_REGISTER_COMPONENT(CameraControls)

}  // namespace vk
