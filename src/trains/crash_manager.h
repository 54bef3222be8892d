#pragma once
// The crash effect: breaks a train into loose physical parts. Its movers,
// track items and walkers are switched off (the train stays registered where
// it stood), and every visible part gets a box collider and a rigid body,
// thrown up and to a side drawn for each part, with a spin. The only trigger
// is the test key C, which crashes the player's train.

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class CrashManager : public Component {
    VK_COMPONENT(CrashManager)
public:
    static void describe(Fields<CrashManager>&) {}

    static constexpr float kUpForce = 50;
    static constexpr float kSideForce = 30;
    static constexpr float kSideTorque = 10;

    // Crashes the train of `go` (any object directly under the train's
    // container, normally its front point); null: the player's train. Without
    // a player's train (the key pressed before it is built) nothing happens.
    void CrashEffect(GameObject* go);

protected:
    void update() override;
};

}  // namespace vk
