// The accelerator and brake levers: grabbing by a ray through the head-up
// camera, dragging, clamping, the turned pictures, the throttle read-out and
// showing or hiding the driving controls as a group.
#include "trains/acc_brake_controls.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/physics.h"
#include "platform/media/ui.h"
#include "scene/game.h"
#include "scene/pause_menu_manager.h"
#include "services/feature_manager.h"
#include "trains/input_controller.h"
#include "trains/messaging_system.h"

namespace vk {

void AccBrakeControls::describe(Fields<AccBrakeControls>& f) {
    f.field("accelerationHandle", &AccBrakeControls::accelerationHandle)
        .field("brakeHandle", &AccBrakeControls::brakeHandle)
        .field("accelerator", &AccBrakeControls::accelerator)
        .field("brake", &AccBrakeControls::brake)
        .field("accLeverFactor", &AccBrakeControls::accLeverFactor)
        .field("brakingFactor", &AccBrakeControls::brakingFactor)
        .field("Camera_HUD", &AccBrakeControls::Camera_HUD)
        .field("accCollider", &AccBrakeControls::accCollider)
        .field("brakeCollider", &AccBrakeControls::brakeCollider)
        .field("accelindication", &AccBrakeControls::accelindication);
}

// The brake rests at 1, the lowest value limitAccCounter allows, and the indicator stays hidden
// until HideorShowAccelerator switches the group on.
void AccBrakeControls::Init() {
    accCounter = 0;
    brakeCounter = 1;
    if (UiImage* i = accelindication.get()) i->gameObject().setActive(false);
}

// Press, hold and release are handled in that order, so a press that already counts as held drags
// from its own grab point with a difference of 0. The counters are clamped before shaftMovement
// derives fractions and angles from them. An exception from any step is reported here and ends
// only this frame's work.
void AccBrakeControls::MyUpdate() {
    try {
        Input& input = *world().service<Input>();
        Vec2 p = input.pointerPosition();
        if (input.pointerPressed()) {
            // The boxes are refitted before the ray is cast, so the hit test uses the camera size
            // and picture rectangles of this moment.
            fitTouchAreas();
            RaycastHit hit;
            Physics* physics = world().service<Physics>();
            if (physics && physics->raycastFromScreen(*Camera_HUD, p, hit)) {
                GameObject* o = &hit.collider->gameObject();
                if (o == accCollider.get()) {
                    initPos = p;
                    inputFlag = true;
                } else if (o == brakeCollider.get()) {
                    binitPos = p;
                    binputFlag = true;
                }
            }
        }
        if (input.pointerHeld()) {
            float width = Camera::screenSize(world()).x;
            if (inputFlag) {
                // With a factor of 200 and a screen 1000 pixels wide, raising the pointer 250
                // pixels gives 50, so a lever last released at 20 goes to 70. The sum is rebuilt
                // from the grab point each frame, so nothing accumulates.
                diff = accLeverFactor * (p.y - initPos.y) / width;
                accCounter = diff + oldAccCounter;
            }
            if (binputFlag) {
                bdiff = brakingFactor * (p.y - binitPos.y) / width;
                brakeCounter = bdiff + oldBrakeCounter;
            }
        }
        // Any release stores both counters as the base of the next drag, including that of a lever
        // that was not held.
        if (input.pointerReleased()) {
            oldAccCounter = std::fabs(accCounter);
            inputFlag = false;
            oldBrakeCounter = std::fabs(brakeCounter);
            binputFlag = false;
        }
        limitAccCounter();
        shaftMovement();
    } catch (...) {
        FeatureManager::handleCurrentException("AccBrakeControls.MyUpdate");
    }
}

void AccBrakeControls::limitAccCounter() {
    accCounter = std::clamp(accCounter, 0.0f, 100.0f);
    brakeCounter = std::clamp(brakeCounter, 1.0f, 100.0f);
}

// Callers must refresh accCounterTranslation first. A fraction of 0.5 turns the picture to -45
// degrees and reads 50%; the cast drops decimals, so a counter of 57.9 reads 57%.
void AccBrakeControls::throttleReadout() {
    (*accelerator).transform().setLocalEulerAngles({0, 0, -90 * accCounterTranslation});
    if (MessagingSystem* m = Game::messagingSystem.get())
        if (Text* t = m->text(AlertType::acceleration))
            t->setText(std::to_string(static_cast<int>(accCounterTranslation * 100)) + "%");
}

// Both fractions are refreshed on every call, but only a held lever has its picture turned.
void AccBrakeControls::shaftMovement() {
    accCounterTranslation = accCounter / 100;
    if (inputFlag) {
        throttleReadout();
        (*accelindication).setFillAmount(accCounterTranslation);
    }
    brakeCounterTranslation = brakeCounter / 100;
    if (binputFlag) (*brake).transform().setLocalEulerAngles({0, 0, -90 * brakeCounterTranslation});
}

// Turns both pictures without a grab. The counters are used as they stand, so a caller that sets
// them directly must keep them in range.
void AccBrakeControls::autoShaftMovement() {
    try {
        accCounterTranslation = accCounter / 100;
        throttleReadout();
        brakeCounterTranslation = brakeCounter / 100;
        (*brake).transform().setLocalEulerAngles({0, 0, -90 * brakeCounterTranslation});
    } catch (...) {
        FeatureManager::handleCurrentException("AccBrakeControls.autoShaftMovement");
    }
}

void AccBrakeControls::HideorShowAccelerator(bool check) {
    try {
        // The accelerator's active state stands for the whole group, so a repeated call with the
        // same value changes and logs nothing.
        if (check == (*accelerator).activeInHierarchy()) return;
        log::info(std::string("accc ") + (check ? "True" : "False"));
        InputController& ic = *Game::inputController;
        PauseMenuManager& pause = *ic.pauseMenuManager;
        (*pause.gamemenu_Component).setActive(check);
        (*pause.accel_percentage).setActive(check);
        (*accCollider).setActive(check);
        (*brakeCollider).setActive(check);
        (*accelerator).setActive(check);
        (*brake).setActive(check);
        (*accelerationHandle).setActive(check);
        (*brakeHandle).setActive(check);
        deref(Game::messagingSystem->text(AlertType::acceleration)).gameObject().setActive(check);
        (*ic.SideButtonParent).setActive(check);
        (*ic.fwd_rev_parent).setActive(check);
        (*pause.Hud_Component).setActive(check);
        (*Game::messagingSystem->textBottom).setActive(check);
        (*accelindication).gameObject().setActive(check);
    } catch (...) {
        FeatureManager::handleCurrentException("AccBrakeControls.HideorShowAccelerator");
    }
}

void AccBrakeControls::fitTouchArea(GameObject& area, const GameObject& picture) const {
    const Camera& cam = *Camera_HUD;
    auto* rt = picture.getComponent<RectTransform>();
    auto* box = area.getComponent<BoxCollider>();
    if (!rt || !box) return;
    Rect r = rt->screenRect();
    float ph = static_cast<float>(cam.pixelHeight());
    if (ph <= 0) return;
    // Camera-local units per pixel of an orthographic camera.
    float unit = 2 * cam.orthographicSize / ph;
    Vec3 centre = cam.screenToWorldPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, kTouchDepth});
    Transform& camT = cam.transform();
    // The conjugate of the camera's unit rotation undoes it, which expresses the world offset
    // along the camera's axes. Writing the result as a local position fits only an area that hangs
    // directly under the camera.
    Vec3 local = camT.rotation().conjugate() * (centre - camT.position());
    area.transform().setLocalPosition(local);
    area.transform().setLocalRotation(Quat::identity());
    // With orthographicSize 5 and 1000 pixels of height a pixel is 0.01 units, so a picture 200
    // pixels wide gets a box 2 units wide.
    box->size = {r.width * unit, r.height * unit, 1};
    box->center = {0, 0, 0};
}

void AccBrakeControls::fitTouchAreas() {
    if (!Camera_HUD) return;
    if (GameObject* a = accCollider.get())
        if (GameObject* pic = accelerationHandle.get()) fitTouchArea(*a, *pic);
    if (GameObject* b = brakeCollider.get())
        if (GameObject* pic = brakeHandle.get()) fitTouchArea(*b, *pic);
}

VK_REGISTER_COMPONENT(AccBrakeControls)

}  // namespace vk
