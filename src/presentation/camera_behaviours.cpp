// The main camera's touch look-around and orbit, and the mouse rotate-and-zoom.
#include "presentation/camera_behaviours.h"

#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/physics.h"
#include "presentation/camera_controls.h"
#include "scene/game.h"
#include "trains/input_controller.h"

namespace vk {

// Turns touch and mouse input into camera rotation and position, once a frame. CamRotate and
// MouseOrbit gather yaw and pitch in x and y through applyTouchRule, hold them to their limits
// with ClampAngle and then write the transform from them, so the angles carry over between frames.
// CameraRotation keeps its own angles in v3 and also places the main camera along its local z
// axis.
float ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return clamp(angle, min, max);
}

bool applyTouchRule(const World& world, float xSpeed, float ySpeed, float& x, float& y) {
    const Input* input = world.service<Input>();
    if (!input || input->touchCount() != 1) return false;
    const Touch& t = input->touch(0);
    if (t.phase != TouchPhase::Moved) return false;
    if (!(input->pointerPosition().x < Camera::screenSize(world).x / 1.2f)) return false;
    // deltaPosition is already one frame's movement, so a constant step keeps the turn per pixel
    // independent of the frame rate. With a step of 0.02 and xSpeed 80, a move of 10 pixels turns
    // 8 degrees.
    const float f = world.time().fixedDeltaTime;
    x += f * (t.deltaPosition.x * xSpeed * 0.5f);
    y -= f * (t.deltaPosition.y * ySpeed * 0.5f);
    return true;
}

void CamRotate::step() {
    applyTouchRule(world(), xSpeed, ySpeed, x, y);
    InputController* ic = Game::inputController.get();
    CameraControls* rig = ic ? ic->cameracontrols.get() : nullptr;
    if (rig && rig->CamCount == 0) {
        // The cab anchor's own yaw sets where "straight ahead" is; the player
        // may look 15 degrees to one side of it and up to the limit to the other.
        if (GameObject* a = rig->anchor(rig->engineModel(), 0)) xMinLimit = a->transform().localEulerAngles().y - 15;
        // The lower limit must be refreshed first: an anchor yaw of 90 gives 75 here.
        x = ClampAngle(x, xMinLimit, xMaxLimit);
        y = ClampAngle(y, yMinLimit, yMaxLimit);
    }
    // Outside view 0 only the pitch is limited; the yaw is left as the touch rule made it.
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    transform().setLocalRotation(Quat::euler(y, x, 0));
}

void MouseOrbit::awake() {
    const Vec3 e = transform().eulerAngles();
    x = e.x + 45;
    y = e.y + 30;
    if (auto* body = getComponent<Rigidbody>()) body->setFreezeRotation(true);
}

void MouseOrbit::step() {
    GameObject* target = Target.get();
    if (!target) return;
    applyTouchRule(world(), xSpeed, ySpeed, x, y);
    x = ClampAngle(x, xMinLimit, xMaxLimit);
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    const Quat rotation = Quat::euler(y, x, 0);
    // The same rotation turns the offset and the camera, so the target stays straight ahead at
    // Distance.
    const Vec3 position = rotation * Vec3(0, 0, -Distance) + target->transform().position();
    transform().setRotation(rotation);
    transform().setPosition(position);
}

void CameraRotation::step() {
    const Input* input = world().service<Input>();
    const float dt = world().time().deltaTime;
    if (input && (input->mouseButtonHeld(static_cast<int>(MouseButton::Right)) ||
                  input->mouseButtonHeld(static_cast<int>(MouseButton::Middle)))) {
        v3.x -= input->axis("Mouse Y") * speed * dt;
        v3.y += input->axis("Mouse X") * speed * dt;
    }
    for (float* a : {&v3.x, &v3.y}) {
        if (*a > 360) *a -= 360;
        if (*a < -360) *a += 360;
    }
    transform().setLocalEulerAngles(v3);
    Camera* main = Camera::main(world());
    if (main && zoom) {
        // The camera sits on negative z, so kZoomFar is the lower bound. From -6, an axis value of
        // 0.1 times 10 gives -5, and 0.4 would give -2, held at -2.5.
        if (input) p3.z = clamp(p3.z + input->axis("Mouse ScrollWheel") * cameraZoon, kZoomFar, kZoomNear);
        main->transform().setLocalPosition(p3);
    }
}

VK_REGISTER_COMPONENT(CamRotate)
VK_REGISTER_COMPONENT(MouseOrbit)
VK_REGISTER_COMPONENT(CameraRotation)

}  // namespace vk
