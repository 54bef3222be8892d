#pragma once
// Time of day and weather of a run. So far only the two flags that the rail
// sounds read: set while the main camera lies inside one of the scene's
// bridge or tunnel bounds. Nothing sets them during play yet, so the rumble
// stays silent.

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class WeatherInitialiser : public Component {
    VK_COMPONENT(WeatherInitialiser)
public:
    static void describe(Fields<WeatherInitialiser>&) {}

    inline static bool bridgeSound_ON = false;   // the camera is on a bridge
    inline static bool tunnelBounds_ON = false;  // the camera is in a tunnel
};

}  // namespace vk
