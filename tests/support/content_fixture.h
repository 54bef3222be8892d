#pragma once
// A world with what the content service needs: a scratch data folder with
// its DataFiles, recorded toasts, a web service (headless unless one is
// given), the catalogue registry with one content-server address, and the
// bundle service on a process-wide object. `entry` makes catalogue entries
// (a descriptor with its stored-file place) for tests to download or load.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/all_asset_manager.h"
#include "content/asset_bundle_download.h"
#include "platform/core/world.h"
#include "platform/system/bundle.h"
#include "platform/system/files.h"
#include "platform/system/toast.h"
#include "platform/system/web.h"

namespace vk::test {

class ContentWorld {
public:
    // `web` null: a HeadlessWebService (reachable as headlessWeb()).
    explicit ContentWorld(std::shared_ptr<WebService> web = nullptr, std::string serverBase = "http://content.test/");
    ~ContentWorld();
    ContentWorld(const ContentWorld&) = delete;
    ContentWorld& operator=(const ContentWorld&) = delete;

    World& world() { return *world_; }
    AssetBundleDownload& service() { return *service_; }
    AllAssetManager& registry() { return *registry_; }
    HeadlessToasts& toasts() { return *toasts_; }
    HeadlessWebService& headlessWeb() { return *headless_; }
    DataFiles& files() { return *files_; }
    const std::filesystem::path& dataFolder() const { return folder_; }

    // A downloadable entry under an info object, named `name` (its asset name
    // too), stored at assets/<link><name>.assetBundles, served at
    // <link><name>.assetBundles, with the size and hash of `bundle` recorded.
    AssetBundleClass& entry(const std::string& name, const std::vector<uint8_t>& bundle, int32_t id,
                            const std::string& link = "engines/");
    std::string urlOf(const AssetBundleClass& e) const { return serverBase_ + e.server_link; }
    std::filesystem::path storedFile(const AssetBundleClass& e) const;
    // Files below assets/ (the stored bundles and any temporary leftovers).
    std::vector<std::string> storeListing() const;

    // Every result delivered, in order, and how often the completed event fired.
    std::vector<DownloadResultDataNew> results;
    std::vector<std::string> assetNames;  // each result's template name at delivery ("" without one)
    int completed = 0;

    // Steps frames until `done` or `maxFrames` have run; true when done.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 2000);

private:
    std::filesystem::path folder_;
    std::string serverBase_;
    std::unique_ptr<World> world_;
    std::shared_ptr<HeadlessToasts> toasts_;
    std::shared_ptr<HeadlessWebService> headless_;
    std::shared_ptr<DataFiles> files_;
    GameObject* info_ = nullptr;
    AllAssetManager* registry_ = nullptr;
    AssetBundleDownload* service_ = nullptr;
};

// A bundle whose one template "name" has a child "Model" and which carries a
// small sound file; `padding` adds an incompressible file of that many bytes.
std::vector<uint8_t> testBundle(const std::string& name, size_t padding = 0, bool compress = true);

// Archives that must never be installed, each otherwise a well-formed bundle
// of the template "name": an entry named "../<x>", an entry that expands more
// than a thousand times (a zip bomb), an entry the manifest does not list.
enum class Hostile { DotDot, Bomb, Unlisted };
std::vector<uint8_t> hostileBundle(const std::string& name, Hostile kind);

}  // namespace vk::test
