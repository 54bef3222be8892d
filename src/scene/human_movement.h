#pragma once
// A walking passenger. So far only the door targets that the player's train
// fills when its doors open; the walking comes with the platform passengers.

#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class HumanMovement : public Component {
    VK_COMPONENT(HumanMovement)
public:
    static void describe(Fields<HumanMovement>&) {}

    // The door leaves of the side of the player's train that opened, with
    // their world positions and Euler angles cached when the doors opened.
    inline static std::vector<Ref<GameObject>> possibleTargets;
    inline static std::vector<Vec3> possibleTargetspos;
    inline static std::vector<Vec3> possibleTargetsrot;
};

}  // namespace vk
