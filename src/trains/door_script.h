#pragma once
// One door leaf of the player's train: swings the leaf open or shut about its
// local z axis, `speed` degrees a frame. The player's train adds it to every
// object bearing one of the four leaf names and sets the flags from the name:
//   "left_door_clockwise"       clockwise, left   closed 0,   open 90
//   "left_door_anticlockwise"   anticlockwise, left  closed 0, open 270
//   "right_door_clockwise"      clockwise, right  closed 180, open 270
//   "right_door_anticlockwise"  anticlockwise, right closed 180, open 90

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace vk {

class DoorScript : public Component {
    VK_COMPONENT(DoorScript)
public:
    static void describe(Fields<DoorScript>& f);

    bool clockwise = false;
    bool right = false;
    float speed = 0;  // degrees a frame; 2 from the start

    static constexpr float kSpeed = 2.0f;

    void OpenDoor();
    void CloseDoor();
    // The leaf's closed and open angles about z for its flags.
    float closedAngle() const;
    float openAngle() const;

    Co OpenDoorRoutine();
    Co CloseDoorRoutine();

protected:
    void start() override { speed = kSpeed; }
    // A leaf hidden mid-swing (the camera views hide car bodies) ends its
    // swing there and then: its sequence ends with the object, and it must
    // not come back half open.
    void onDisable() override;

private:
    float z() const;
    void setZ(float z);
    SequenceHandle running_;
    bool swinging_ = false;
    float swingEnd_ = 0;  // the angle the running swing ends at
};

}  // namespace vk
