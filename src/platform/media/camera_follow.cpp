// The follow and look-at camera behaviours.
#include "platform/media/camera_follow.h"

#include "platform/core/world.h"
#include "platform/media/physics.h"

namespace vk {

void SmoothFollow::follow(float dt) {
    GameObject* t = target.get();
    if (!t) return;
    Transform& me = transform();
    const Vec3 targetPos = t->transform().position();
    const float wantedYaw = t->transform().eulerAngles().y + angleOffset;
    const float wantedHeight = targetPos.y + height + heightOffset;
    // The easing starts from the camera's own yaw, which the previous step left in its rotation,
    // so no other state is kept. With rotationDamping 3 and a dt of 0.02 the factor is 0.06: a
    // camera at yaw 0 with a wanted yaw of 90 turns to 5.4 degrees.
    const float yaw = lerpAngle(me.eulerAngles().y, wantedYaw, rotationDamping * dt);
    const float h = lerpClamped(me.position().y, wantedHeight, heightDamping * dt);
    Vec3 pos = targetPos - Quat::euler(0, yaw, 0) * Vec3::forward() * distance;
    // The eased height replaces the target's y that the line above carried in, so `distance` is
    // measured on the horizontal plane only.
    pos.y = h;
    me.setPosition(pos);
    // A camera exactly on its target has no direction to look in: keep the
    // eased yaw rather than snapping to an arbitrary rotation.
    if ((targetPos - pos).lengthSquared() > 1e-10f) me.lookAt(targetPos);
    else me.setRotation(Quat::euler(0, yaw, 0));
}

void SmoothFollow::lateUpdate() { follow(world().time().deltaTime); }

void SmoothLookAt::start() {
    if (auto* body = getComponent<Rigidbody>()) body->setFreezeRotation(true);
}

void SmoothLookAt::look(float dt) {
    GameObject* t = target.get();
    if (!t) return;
    Transform& me = transform();
    const Vec3 toTarget = t->transform().position() - me.position();
    // Closer than 0.00001 units there is no usable direction to turn to, so the rotation stays as
    // it is.
    if (toTarget.lengthSquared() < 1e-10f) return;
    if (smooth) me.setRotation(slerp(me.rotation(), lookRotation(toTarget), damping * dt));
    else me.lookAt(t->transform().position());
}

void SmoothLookAt::lateUpdate() { look(world().time().deltaTime); }

VK_REGISTER_COMPONENT(SmoothFollow)
VK_REGISTER_COMPONENT(SmoothLookAt)

}  // namespace vk
