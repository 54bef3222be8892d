#pragma once
// The computer driver of one AI train. Only its sound and display switch is
// here so far; the driving itself comes with the trains.

#include "platform/object.h"
#include "platform/registry.h"

namespace vk {

class AITrainManager : public Component {
    VK_COMPONENT(AITrainManager)
public:
    static void describe(Fields<AITrainManager>&) {}

    // The train is audible and shown in full.
    bool soundActive = false;

    // Switches the train's sound (and with it its full display) on or off;
    // the track network's proximity check calls it.
    void soundActiveFunc(bool _active) { soundActive = _active; }
};

}  // namespace vk
