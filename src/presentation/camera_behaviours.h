#pragma once
// The touch behaviours of the main camera that the camera rig switches per
// view: the cab look-around of view 0 (CamRotate) and the one-finger orbit
// of view 6 and the station stops (MouseOrbit); and a mouse rotate-and-zoom
// (CameraRotation) that acts only where authored data places it.
//
// Touch rule of both touch behaviours: only exactly one touch, moved this
// frame, with the pointer on the left five sixths of the screen (the right
// sixth holds the levers), turns them, by the touch's movement times the
// speeds times half the physics fixed step. On the desktop a left drag is
// that one touch.

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class Input;

// Adds 360 below -360, then takes 360 off above 360, then clamps to [min, max].
float ClampAngle(float angle, float min, float max);
// The touch rule: adds the one moving touch's turn to x and y; false (and
// nothing changed) when it does not apply.
bool applyTouchRule(const World& world, float xSpeed, float ySpeed, float& x, float& y);

class CamRotate : public Component {
    VK_COMPONENT(CamRotate)
public:
    static void describe(Fields<CamRotate>& f) {
        f.field("xSpeed", &CamRotate::xSpeed)
            .field("ySpeed", &CamRotate::ySpeed)
            .field("xMinLimit", &CamRotate::xMinLimit)
            .field("xMaxLimit", &CamRotate::xMaxLimit)
            .field("yMinLimit", &CamRotate::yMinLimit)
            .field("yMaxLimit", &CamRotate::yMaxLimit);
    }
    float xSpeed = 80, ySpeed = 40;
    float xMinLimit = 0, xMaxLimit = 0;  // yaw; in view 0 the lower one follows the cab anchor
    float yMinLimit = 0, yMaxLimit = 0;  // pitch
    float x = 0, y = 0;                  // yaw and pitch, kept while off

    // One frame's look-around (what the update does).
    void step();

protected:
    void update() override { step(); }
};

class MouseOrbit : public Component {
    VK_COMPONENT(MouseOrbit)
public:
    static void describe(Fields<MouseOrbit>& f) {
        f.field("Target", &MouseOrbit::Target)
            .field("Distance", &MouseOrbit::Distance)
            .field("xSpeed", &MouseOrbit::xSpeed)
            .field("ySpeed", &MouseOrbit::ySpeed)
            .field("yMinLimit", &MouseOrbit::yMinLimit)
            .field("yMaxLimit", &MouseOrbit::yMaxLimit)
            .field("xMinLimit", &MouseOrbit::xMinLimit)
            .field("xMaxLimit", &MouseOrbit::xMaxLimit);
    }
    Ref<GameObject> Target;  // none: nothing moves
    float Distance = 10;
    float xSpeed = 10, ySpeed = 40;
    float yMinLimit = 0, yMaxLimit = 80;
    float xMinLimit = -30, xMaxLimit = 30;
    float x = 0, y = 0;  // yaw and pitch, kept while off

    void step();

protected:
    void awake() override;
    void lateUpdate() override { step(); }
};

class CameraRotation : public Component {
    VK_COMPONENT(CameraRotation)
public:
    static void describe(Fields<CameraRotation>& f) {
        f.field("p3", &CameraRotation::p3)
            .field("cameraZoon", &CameraRotation::cameraZoon)
            .field("speed", &CameraRotation::speed)
            .field("zoom", &CameraRotation::zoom);
    }
    Vec3 v3{};           // the object's rotation, degrees
    Vec3 p3{0, 0, -6};   // the main camera's local position
    float cameraZoon = 10;
    float speed = 100;
    bool zoom = true;
    static constexpr float kZoomNear = -2.5f, kZoomFar = -8.5f;

    void step();

protected:
    void start() override { v3 = transform().localEulerAngles(); }
    void lateUpdate() override { step(); }
};

}  // namespace vk
