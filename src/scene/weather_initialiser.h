#pragma once
// Applies the run's time of day and weather, on the scene object
// "WeatherInitialiser" (a chunk of a downloaded route brings its own). The
// game script's start calls Initialize before anything else of the run.
// So far it only reports what it would apply; the sky, lights and weather
// effects come with the world of a run. The two flags are what the rail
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

    void Initialize();
    // How many times Initialize ran on this object.
    int initialised = 0;
};

}  // namespace vk
