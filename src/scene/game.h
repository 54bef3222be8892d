#pragma once
// The registry of a driving run. Only the class-wide fields that the track
// network reads are here so far; the run's start-up and spawning come with
// the game scene.

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class CrashManager;
class GameData;
class InputController;
class PathFinder;
class RenderCamScript;
class TrainManager;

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
    // The selected run (the process-wide "GameData").
    inline static Ref<GameData> gameData;
    // The train builder (the process-wide "TrainManager").
    inline static Ref<TrainManager> trainManager;
    // The player's front point (its object is named "player"); none before it is built.
    inline static Ref<GameObject> player;
    // The scene's crash effect, made from the template "CrashManager".
    inline static Ref<CrashManager> crashManager;
};

}  // namespace vk
