#pragma once
// The scene's light and air: ambient light, fog and the sky colour. A world
// service (`world.setService(std::make_shared<vk::RenderEnvironment>())`)
// that the sky and weather code set and a drawing backend reads every frame;
// without one the defaults hold. The sun is the first enabled directional
// Light of the scene.

#include "platform/core/math.h"

namespace vk {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderEnvironment {
    Color ambientLight{0.38f, 0.40f, 0.44f, 1.0f};
    // What cameras that clear to the sky (CameraClear::Skybox) show behind
    // the scene; unset (alpha 0) leaves each camera's background colour.
    Color skyColor{0, 0, 0, 0};
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;        // exponential modes
    float fogStartDistance = 0;      // linear mode, world units from the camera
    float fogEndDistance = 300;
};

}  // namespace vk
