#pragma once
// Camera behaviours that ease a camera toward a target once a frame, late in
// the frame (after the trains have moved): a follow behaviour that keeps the
// camera behind and above its target, and a look-at behaviour that turns it
// toward its target. Both do nothing while they have no target, so a rig can
// switch them on first and give them a target later.

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

// Keeps its object `distance` behind the target along the target's yaw, at
// the target's height plus `height`, looking at the target. The yaw eases by
// an angle blend with factor rotationDamping x frame time, the height by a
// linear blend with factor heightDamping x frame time (each factor held to
// 0..1), so the camera swings after a turning train rather than with it.
class SmoothFollow : public Component {
    VK_COMPONENT(SmoothFollow)
public:
    static void describe(Fields<SmoothFollow>& f) {
        f.field("target", &SmoothFollow::target)
            .field("distance", &SmoothFollow::distance)
            .field("height", &SmoothFollow::height)
            .field("heightDamping", &SmoothFollow::heightDamping)
            .field("rotationDamping", &SmoothFollow::rotationDamping)
            .field("heightOffset", &SmoothFollow::heightOffset)
            .field("angleOffset", &SmoothFollow::angleOffset);
    }

    Ref<GameObject> target;     // none: the camera stays where it is
    float distance = 40;        // behind the target, on the horizontal plane
    float height = 15;          // above the target
    float heightDamping = 2;
    float rotationDamping = 3;
    float heightOffset = 0;     // added to the wanted height (template data)
    float angleOffset = 0;      // degrees added to the wanted yaw (template data)

    // One step of `dt` seconds (what the late update does with the frame time).
    void follow(float dt);

protected:
    void lateUpdate() override;
};

// Turns its object toward the target: with `smooth`, by a spherical blend
// with factor damping x frame time; without, at once. A rigid body on the
// same object has its rotation frozen at start, so physics does not fight it.
class SmoothLookAt : public Component {
    VK_COMPONENT(SmoothLookAt)
public:
    static void describe(Fields<SmoothLookAt>& f) {
        f.field("target", &SmoothLookAt::target)
            .field("damping", &SmoothLookAt::damping)
            .field("smooth", &SmoothLookAt::smooth);
    }

    Ref<GameObject> target;  // none: the camera keeps its rotation
    float damping = 6;
    bool smooth = true;

    void look(float dt);

protected:
    void start() override;
    void lateUpdate() override;
};

}  // namespace vk
