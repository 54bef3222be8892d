#pragma once
// The menu scene's registry, a component on a menu scene object. Its state is
// class-wide and outlives every scene switch: the screen switcher and the
// holders are rebound at every menu start; the catalogue registry, the bundle
// service and the catalogue's own descriptor are process-wide and set once.

#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class AllAssetManager;
class AssetBundleClass;
class AssetBundleDownload;
class BaseData;
class CommonInMenu;
class TierData;
class UIManager;

class MenuPLM : public Component {
    VK_COMPONENT(MenuPLM)
public:
    static void describe(Fields<MenuPLM>&) {}

    // The screen switcher of the current (or last) menu scene. It reads none
    // once that scene is gone: the game scene keeps its own handle to the
    // loading-screen controller.
    inline static Ref<UIManager> uiManager;
    inline static Ref<TierData> tierData;
    inline static Ref<BaseData> baseData;
    inline static Ref<CommonInMenu> commonItemsInMenu;
    // The catalogue registry (process-wide), published by the menu start-up
    // once the root and all six infos are loaded; none before, never cleared.
    inline static Ref<AllAssetManager> allAssetManager;
    // The content bundle service (process-wide).
    inline static Ref<AssetBundleDownload> assetBundleDownload;
    // The catalogue's own descriptor (the built-in template "GameInfoAssetBundle").
    inline static Ref<AssetBundleClass> GameInfoAssetBundle;

    // True once the catalogue is published with its root: what the main
    // menu's buttons wait for.
    static bool catalogueReady();

protected:
    // The registry binding: the screen switcher first (its Init draws the
    // first screen), then the tier table, the base data and the common items.
    void start() override;
};

}  // namespace vk
