#pragma once
// The menu scene's start sequence, beside the registry binding of MenuPLM and
// in no fixed order with it: the engine limits, the menu's preview camera and
// canvases, the loading panel of the last switch destroyed, and on the first
// start of the process the process-wide objects, the game-version gate and
// the catalogue (its root and six infos, each from its stored bundle when
// there is one, else from its built-in template), published as
// MenuPLM::allAssetManager; then the stored time stamp's refresh.

#include <array>
#include <cstdint>
#include <optional>

#include "menus/saved_records.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace vk {

class AllAssetManager;
class AssetBundleClass;
class Preferences;
struct DownloadResultDataNew;

class MenuInstantiator : public Component {
    VK_COMPONENT(MenuInstantiator)
public:
    static void describe(Fields<MenuInstantiator>&) {}

    // ---- Class-wide (they outlive scene switches)
    // The live career progress record.
    inline static SavedData saveData;
    // The loading panel the loading screen carries into a game scene;
    // destroyed by the next menu start.
    inline static Ref<GameObject> loadingMenu;
    // The menu scene's "secondaryCanvas", bound at every start.
    inline static Ref<GameObject> secondaryMenu;
    // The games-service object "googlePlayServiceObject".
    inline static Ref<GameObject> googlePlayServiceObject;
    // Catalogue updates counted by the catalogue update check.
    inline static int32_t UpdateCount = 0;
    inline static bool download_at_first_entry = true;
    // Read only by Gamesave.
    inline static constexpr std::array<int32_t, 4> chapterData{5, 8, 10, 12};

    // ---- Kept by the component
    Ref<GameObject> tempInfo;                // the catalogue object being loaded
    Ref<GameObject> temp_allAssetManager;    // the process-wide "AllAssetManager"
    TimeCalculation timeCalculation;         // the time stamp record
    std::array<bool, 6> downloadInfoCheck{}; // per info: the server's copy has another version
    bool running = false;                    // the catalogue update check runs

    static constexpr int32_t kGameVersion = 33;
    // The engines' content cache limit on disk, in bytes.
    static constexpr int64_t kBundleCacheBytes = 629000000;

    // The game-version gate on "gameversion": the change flag (0 none; 1, 2,
    // 3 the stored content is too old), writing 33 where the table says.
    static int gameVersionGate(Preferences& prefs);

    // Reload of the catalogue after the gate; a timed sequence.
    Co loadInfos();
    // Instantiates the built-in template of catalogue info i into tempInfo.
    void tempAssetIns(int i);
    // Handler of one catalogue load from the local store.
    void OnLoadComplete(const DownloadResultDataNew& result);
    // Binds "secondaryCanvas" and lays the canvases out at once.
    void LoadMenu();
    // The stored time stamp's refresh.
    void DownloadAssets();
    // The catalogue update check (nothing starts it): the server's root and
    // the infos whose version differs, counted into "updateCount".
    Co DrawScreenRoutine();
    void CheckVersionGameInfo(const GameObject& oldGameInfo, const GameObject& newGameInfo);
    void OnDownLoadComplete(const DownloadResultDataNew& result);
    void ServerBusyToast();
    // Not wired: it would replace the stored progress with empty chapters.
    void Gamesave();

    // How long the update check waits for one server copy before it gives up.
    static constexpr float kUpdateCheckTimeout = 30.0f;

protected:
    void start() override { startSequence(startSequenceCo()); }

private:
    Co startSequenceCo();
    // Loads one catalogue object into tempInfo: from its stored bundle when
    // it has one and `fromStore`, else (or when that load fails) from its
    // built-in template (info `templateIndex`, or the root for -1).
    Co loadCatalogueObject(AssetBundleClass* descriptor, bool fromStore, int templateIndex);
    void instantiateInto(const GameObject& original, const char* suffix);
    Co loadAll(bool fromStore);
    void publish();
    void makeTrainManager();

    // The id of the load the handlers wait for, and whether it failed.
    int32_t awaitedId_ = -1;
    bool awaitedFailed_ = false;
    bool downFailed_ = false;
};

}  // namespace vk
