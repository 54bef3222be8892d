/*
 * Advances a speed by one time step from the power curve; one overload does the arithmetic and the
 * other supplies the world's frame time.
 */
#include "trains/engine_power_calculation.h"

#include <cmath>

#include "platform/core/world.h"

namespace vk {

VK_REGISTER_COMPONENT(EnginePowerCalculation)

void EnginePowerCalculation::describe(Fields<EnginePowerCalculation>& f) {
    f.field("power_curve", &EnginePowerCalculation::power_curve)
        .field("top_speed", &EnginePowerCalculation::top_speed)
        .field("max_power", &EnginePowerCalculation::max_power);
}

float EnginePowerCalculation::calculateSpeed(float current_speed, float throtle_percentage, float dt) const {
    float f = power_curve.evaluate(current_speed / static_cast<float>(top_speed));
    // Truncated in double: a large power times throttle stays exact enough
    // and cannot overflow the integer cast.
    double p = std::trunc(static_cast<double>(f) * max_power * throtle_percentage);
    // With factor 0.5, max_power 1000 and throttle 0.75 the power is 375, so a step of 0.02 s adds
    // 0.075 km/h.
    return current_speed + dt * static_cast<float>(p) * 0.01f;
}

float EnginePowerCalculation::calculateSpeed(float current_speed, float throtle_percentage) const {
    return calculateSpeed(current_speed, throtle_percentage, world().time().deltaTime);
}

}  // namespace vk
