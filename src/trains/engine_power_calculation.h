#pragma once
// The power data of the player's engine, on the engine template's power
// object ("EnginePower", the first child of the player's engine point once
// built). The power curve maps the speed ratio speed / top_speed to a power
// factor; the product with max_power and the throttle is the acceleration in
// hundredths of a km/h per second.

#include <cstdint>

#include "platform/core/curve.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class EnginePowerCalculation : public Component {
    VK_COMPONENT(EnginePowerCalculation)
public:
    static void describe(Fields<EnginePowerCalculation>& f);

    AnimationCurve power_curve;  // authored
    int32_t top_speed = 100;     // authored, km/h; never 0
    int32_t max_power = 0;       // authored

    // The speed after one power step of `dt` seconds: the power is truncated
    // toward zero, so a product below 1 gives none.
    float calculateSpeed(float current_speed, float throtle_percentage, float dt) const;
    // The same with the world's frame time.
    float calculateSpeed(float current_speed, float throtle_percentage) const;
};

}  // namespace vk
