#pragma once
// World internals shared by world.cpp and scenes.cpp; not for game code.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace vk {

struct World::Impl {
    std::unique_ptr<Scene> scene;                 // the active (only) loaded scene
    // Per hook, the live components whose type has it, in creation order (the
    // order a walk over every live component would meet them).
    std::vector<Component*> hooked[kFrameHookCount];
    size_t holes[kFrameHookCount] = {};           // null slots in each list
    std::vector<Ref<Component>> startQueue;
    struct Pending {
        Ref<GameObject> object;
        Ref<Component> component;
        double due = 0;
        bool unscaledUnused = false;
    };
    std::vector<Pending> pending;                 // destroyed this frame
    std::vector<Pending> delayed;                 // destroyed after a delay (scaled time)
    Event<> frameStarted, beforeRender, afterFixedStep;
    double fixedAccumulator = 0;
    bool inFrame = false;
    bool tearingDown = false;

    struct SceneEntry {
        std::string name;
        std::string file;  // relative to the assets root
    };
    std::map<int, SceneEntry> sceneTable;
    // A scene replacement asked for during a frame waits for the frame's end.
    struct PendingSwap {
        std::unique_ptr<Scene> scene;
        std::vector<std::unique_ptr<GameObject>> roots;
        std::shared_ptr<SceneLoad::State> progress;
    };
    std::vector<PendingSwap> swaps;
    struct AsyncLoad {
        int index = 0;
        int stage = 0;
        std::shared_ptr<SceneLoad::State> state;
        std::string text;
        std::unique_ptr<Scene> scene;
        std::vector<std::unique_ptr<GameObject>> roots;
    };
    std::vector<AsyncLoad> loads;
    void advanceLoads(World& w);
};

}  // namespace vk
