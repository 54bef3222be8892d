#pragma once
// The registry of a driving run. Only the class-wide fields that the track
// network reads are here so far; the run's start-up and spawning come with
// the game scene.

#include "platform/object.h"
#include "platform/registry.h"

namespace vk {

class InputController;
class PathFinder;
class RenderCamScript;

class Game : public Component {
    VK_COMPONENT(Game)
public:
    static void describe(Fields<Game>&) {}

    // The run's trains all exist; path finders start their timers once set.
    inline static bool isInitialised = false;
    // The platform-reachability search, published once the network is bound.
    inline static Ref<PathFinder> pathfinder;
    inline static Ref<InputController> inputController;
    inline static Ref<RenderCamScript> renderCamScript;
};

}  // namespace vk
