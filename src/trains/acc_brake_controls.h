#pragma once
// The accelerator and brake levers of the head-up display.
//
// Vertical drags on the two levers become two counters: the accelerator 0 to
// 100 and the brake 1 to 100, read by the player's train every frame divided
// by 100. A lever is grabbed only on the frame the pointer goes down over its
// touch area: a box collider in front of the head-up camera Camera_HUD, hit by
// a physics ray through that camera. The lever pictures are no raycast
// targets, so the widget blocker lets the touch through to the ray. The
// counter follows the pointer's height from where it was grabbed, scaled by
// the drag factor over the screen's width, starting from the value the lever
// had at its last release.
//
// The input controller calls Init, MyUpdate every frame, and shows or hides
// the whole group of driving controls through HideorShowAccelerator.

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class Camera;
class UiImage;

class AccBrakeControls : public Component {
    VK_COMPONENT(AccBrakeControls)
public:
    static void describe(Fields<AccBrakeControls>& f);

    Ref<GameObject> accelerationHandle, brakeHandle;  // the levers' handles
    Ref<GameObject> accelerator, brake;               // the lever pictures that turn
    float accLeverFactor = 0.2f;                      // authored drag factors
    float brakingFactor = 0.2f;
    Ref<Camera> Camera_HUD;
    Ref<GameObject> accCollider, brakeCollider;       // the touch areas
    Vec2 initPos{}, binitPos{};                       // pointer where each lever was grabbed
    bool inputFlag = false, binputFlag = false;       // each lever is held
    float accCounter = 0;                             // 0 to 100
    float brakeCounter = 1;                           // 1 to 100
    float oldAccCounter = 0, oldBrakeCounter = 0;     // the counters at the last release
    float accCounterTranslation = 0;                  // throttle 0 to 1
    float brakeCounterTranslation = 0;                // brake 0.01 to 1
    float diff = 0, bdiff = 0;                        // the current drag's contributions
    Ref<UiImage> accelindication;                     // throttle indicator, filled by the throttle

    static float Remap(float value, float from1, float to1, float from2, float to2) {
        return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
    }

    void Init();
    void MyUpdate();
    void shaftMovement();
    void autoShaftMovement();
    void limitAccCounter();
    void HideorShowAccelerator(bool check);

    // Places a touch area's box so that, seen through Camera_HUD, it covers
    // the screen rectangle of a lever picture (the head-up camera's size
    // differs per screen-aspect class, so the boxes are fitted after it).
    void fitTouchArea(GameObject& area, const GameObject& picture) const;
    void fitTouchAreas();

    // Where the touch areas stand in front of the head-up camera.
    static constexpr float kTouchDepth = 5;

private:
    void throttleReadout();
};

}  // namespace vk
