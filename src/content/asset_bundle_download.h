#pragma once
// The content bundle service, on the process-wide object
// "assetBundleDownload" (MenuPLM::assetBundleDownload), and its transfers.
//
// A request (download from the content server, or load from the local store)
// runs as a transfer: a DownloadInstance on an object of its own, whose
// timed sequence runs on the service's component. Every request leads to one
// raise of downloadResultEvent (when it has subscribers), failures and cache
// answers included; DownloadResultCompletedEvent follows when no transfer is
// left running. Each result carries the id and the descriptor it was made
// for; subscribers test it for their own.
//
// Lifetime kinds: Permanent releases the bundle after delivery (the template
// stays), Temporary releases it with the template, Manual keeps it in
// assetsCache until removeFromMemory.
//
// A download streams into a temporary file beside the stored file and is
// capped at the catalogue's size; only after its size, its SHA-256, the
// bundle and its template have checked out is it renamed into place, so a
// cut or damaged download never counts as installed and an older stored
// file stays as it was.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "platform/system/bundle.h"

namespace vk {

class WebRequest;

enum class CheckResult : int32_t { not_downloaded = 0, downloaded = 1, update_available = 2 };

// The result of one request.
struct DownloadResultDataNew {
    Ref<GameObject> asset;  // the entry's template (not live: instantiate it)
    std::string asset_name;
    bool success = false;
    // No bundle was built because one of its identity is loaded (a local
    // load also sets it when the file yields no bundle).
    bool alreadyExists = false;
    int32_t id = -1;
    std::shared_ptr<Bundle> ab;
    Ref<GameObject> instance;  // the transfer's object (its DownloadInstance's abc is the descriptor)
    Ref<AssetBundleClass> descriptor;  // the descriptor the request was made for

    explicit DownloadResultDataNew(std::string name) : asset_name(std::move(name)) {}
    DownloadResultDataNew(std::string name, const DownloadResultDataNew& other, std::shared_ptr<Bundle> bundle)
        : asset(other.asset), asset_name(std::move(name)), success(other.success), id(other.id), ab(std::move(bundle)),
          instance(other.instance), descriptor(other.descriptor) {}
};

using DownloadResult = Event<const DownloadResultDataNew&>;

// Which screen a run was chosen from; the loading screen picks its mode by it.
enum class MenuSelection : int32_t { Career = 0, RouteSelection = 1, other = 2 };

// The career-pack installer's server index into AllAssetManager::serverLinks
// (always 0); the installer panel itself is built with the store screens.
class AssetInstaller {
public:
    inline static int serverCount = 0;
    // Set by the career city screen (Career) and the train selection screen (RouteSelection).
    inline static MenuSelection menuSelection = MenuSelection::Career;
};

class DownloadInstance : public Component {
    VK_COMPONENT(DownloadInstance)
public:
    static void describe(Fields<DownloadInstance>&) {}

    static constexpr float kTemporaryStall = 12.0f;
    static constexpr float kOtherStall = 5.0f;
    // A download of an entry without a recorded size is capped here.
    static constexpr int64_t kDefaultMaxBytes = 256ll * 1024 * 1024;

    BundleType bundleType = BundleType::Permanent;
    bool isInitialized = false;
    std::string status;
    // Progress of the running download, shared by all transfers.
    inline static float percentage = 0;
    inline static float progressvalue = 0;
    int32_t isError = 0;  // 0 none, 1 the request reported an error, 2 stalled
    // Real (unscaled) seconds when the byte count last changed: a paused
    // game (time scale 0) must still notice a stalled server.
    double timer = 0;
    DownloadResult downloadResultEvent;
    Ref<AssetBundleClass> abc;

    // The download sequence (run on the service's component).
    // Puts a checked download in place as the descriptor's stored file
    // (creating the folders on the way); false, logged, on any error.
    bool SaveDownloadedAsset(const std::filesystem::path& downloaded, const AssetBundleClass& descriptor);
    static bool storeDownload(World& world, const std::filesystem::path& downloaded, const AssetBundleClass& descriptor);
    // Set when the service drops the transfer: its result is never delivered.
    std::shared_ptr<bool> stopped = std::make_shared<bool>(false);

protected:
    void start() override {
        isInitialized = true;
        status = "started";
    }

};

class AssetBundleDownload : public Component {
    VK_COMPONENT(AssetBundleDownload)
public:
    static void describe(Fields<AssetBundleDownload>&) {}

    DownloadResult downloadResultEvent;
    Event<> DownloadResultCompletedEvent;
    std::vector<Ref<DownloadInstance>> InstanceList;
    std::vector<std::shared_ptr<Bundle>> assetsCache;
    std::string typeS;
    int32_t counter = 0;

    CheckResult checkIfExists(const AssetBundleClass& _abc) const;
    bool checkIfLocal(const AssetBundleClass& _abc) const { return checkIfExists(_abc) == CheckResult::downloaded; }
    // True when the stored file was deleted (or there was none); false when deleting failed.
    bool deleteLocalData(const AssetBundleClass& _abc) const;
    bool deleteAllData() { return true; }
    void downloadAsset(AssetBundleClass& _abc, BundleType _type);
    void loadFromLocal(AssetBundleClass& _abc, BundleType _type);
    // Releases every cached bundle with the templates read from it.
    void removeFromMemory();
    // Forgets every running transfer: no result of them is delivered (a
    // download that completes still stores its file).
    void stopAllDownloads();

    // The stored-file operations without a service object (logged on error).
    static bool storedFileExists(World& world, const AssetBundleClass& abc);
    static bool deleteStoredFile(World& world, const AssetBundleClass& abc);

private:
    friend class DownloadInstance;
    DownloadInstance& makeTransfer(AssetBundleClass& _abc, BundleType _type);
    std::shared_ptr<Bundle> cachedFor(const std::string& asset_name) const;
    Co loadFromCache(Ref<AssetBundleClass> _abc, std::shared_ptr<Bundle> _cache);
public:
    // The handlers of a transfer's result (called through its event).
    void OnDownloadComplete(DownloadResultDataNew R, uint64_t subscription, BundleType type);
    void OnLoadComplete(DownloadResultDataNew R, uint64_t subscription, BundleType type);

private:
    void releaseByKind(const DownloadResultDataNew& R, BundleType type, bool delivered);
    void answerFromCache(DownloadResultDataNew& R, bool logFound);
    void endTransfer(const DownloadResultDataNew& R, uint64_t subscription);
    void removeFromList(const DownloadResultDataNew& R);
};

}  // namespace vk
