/*
 * Swings a leaf by stepping its z angle once a frame in a sequence, with a separate path for each
 * direction because angles wrap at 360. OpenDoor and CloseDoor stop the running sequence, record
 * the angle the new one will end at and start it. The routine clears the swinging flag once it has
 * set the exact end angle. If the leaf is disabled before that, onDisable uses the recorded angle
 * to finish the swing at once.
 */
#include "trains/door_script.h"

#include "platform/core/world.h"
#include "services/feature_manager.h"

namespace vk {

VK_REGISTER_COMPONENT(DoorScript)

void DoorScript::describe(Fields<DoorScript>& f) {
    f.field("clockwise", &DoorScript::clockwise).field("right", &DoorScript::right);
}

float DoorScript::closedAngle() const { return right ? 180.0f : 0.0f; }

// Clockwise adds 90 to the closed angle and anticlockwise takes 90 away; for the left leaf 0 - 90
// is written as 270.
float DoorScript::openAngle() const {
    if (clockwise) return right ? 270.0f : 90.0f;
    return right ? 90.0f : 270.0f;
}

float DoorScript::z() const { return transform().localEulerAngles().z; }

void DoorScript::setZ(float value) {
    Vec3 e = transform().localEulerAngles();
    e.z = value;
    transform().setLocalEulerAngles(e);
}

void DoorScript::OpenDoor() {
    try {
        // A leaf swings one way at a time: a new swing replaces the last.
        stopSequence(running_);
        // The flag and end angle are set before the routine starts, since the routine clears the
        // flag when it ends.
        swinging_ = true;
        swingEnd_ = openAngle();
        running_ = startSequence(OpenDoorRoutine());
    } catch (...) {
        FeatureManager::handleCurrentException("DoorScript.OpenDoor");
    }
}

void DoorScript::CloseDoor() {
    try {
        stopSequence(running_);
        swinging_ = true;
        swingEnd_ = closedAngle();
        running_ = startSequence(CloseDoorRoutine());
    } catch (...) {
        FeatureManager::handleCurrentException("DoorScript.CloseDoor");
    }
}

void DoorScript::onDisable() {
    // A leaf at rest keeps its angle; only an unfinished swing is completed.
    if (!swinging_) return;
    swinging_ = false;
    setZ(swingEnd_);
}

Co DoorScript::OpenDoorRoutine() {
    if (clockwise) {
        float end = openAngle();
        // Stops within one step of the end: with speed 2 the right leaf goes from 180 to 268, then
        // is set to 270.
        while (z() < end - speed) {
            setZ(z() + speed);
            co_await nextFrame();
        }
        setZ(end);
    } else if (right) {
        while (z() > 90.0f + speed) {
            setZ(z() - speed);
            co_await nextFrame();
        }
        setZ(90.0f);
    } else {
        // The left anticlockwise leaf stands at 0, which the swing toward
        // 270 cannot pass through downward; it starts from just below 360.
        setZ(358.0f);
        while (z() > 270.0f + speed) {
            setZ(z() - speed);
            co_await nextFrame();
        }
        setZ(270.0f);
    }
    swinging_ = false;
}

Co DoorScript::CloseDoorRoutine() {
    if (clockwise) {
        float end = closedAngle();
        while (z() > end + speed) {
            setZ(z() - speed);
            co_await nextFrame();
        }
        setZ(end);
    } else if (right) {
        while (z() < 180.0f - speed) {
            setZ(z() + speed);
            co_await nextFrame();
        }
        setZ(180.0f);
    } else {
        // This leaf closes upward, and 360 is the same angle as 0, so the loop ends short of the
        // wrap and the leaf is then set to 0.
        while (z() < 355.0f - speed) {
            setZ(z() + speed);
            co_await nextFrame();
        }
        setZ(0.0f);
    }
    swinging_ = false;
}

}  // namespace vk
