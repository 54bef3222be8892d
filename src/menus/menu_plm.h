#pragma once
// The menu scene's registry. Only the class-wide references that the game
// scene, the trains and the content services read are here so far; the menu
// start-up writes them.

#include "platform/core/handle.h"

namespace vk {

class AllAssetManager;
class AssetBundleClass;
class AssetBundleDownload;

class MenuPLM {
public:
    // The catalogue registry (process-wide), published by the menu start-up.
    inline static Ref<AllAssetManager> allAssetManager;
    // The content bundle service (process-wide).
    inline static Ref<AssetBundleDownload> assetBundleDownload;
    // The catalogue's own descriptor (the built-in template "GameInfoAssetBundle").
    inline static Ref<AssetBundleClass> GameInfoAssetBundle;
};

}  // namespace vk
