#pragma once
// The menu scene's registry. Only the class-wide references that the game
// scene and the trains read are here so far; the menu start-up writes them.

#include "platform/core/handle.h"

namespace vk {

class AllAssetManager;

class MenuPLM {
public:
    // The catalogue registry (process-wide), published by the menu start-up.
    inline static Ref<AllAssetManager> allAssetManager;
};

}  // namespace vk
