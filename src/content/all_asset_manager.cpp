/*
 * Loads the catalogue objects from built-in templates and answers queries on them: a descriptor by
 * id, station nodes by id or route, and the neighbours of a node. The lookups walk the live
 * objects anew on each call, so they need no refresh after an info is replaced, and an empty
 * reference yields null or an empty list. Bulk deletion first gathers descriptors and then passes
 * them to deleteStored, which goes through the download service when one exists. The two counter
 * sequences post a form and wait frame by frame, and end quietly without a web service or a
 * configured base address.
 */
#include "content/all_asset_manager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "content/asset_bundle_download.h"
#include "menus/menu_plm.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/system/web.h"

namespace vk {

// A reference is overwritten only once a new object exists, so a missing or broken template leaves
// the earlier value in place.
void AllAssetManager::loadBuiltInInfos() {
    auto keep = [&](const char* path) -> GameObject* {
        if (!world().resources().exists(path)) return nullptr;
        GameObject* obj = world().instantiateTemplate(path);
        if (!obj) return nullptr;  // a broken template is logged by the store
        world().keepAcrossLoads(*obj);
        return obj;
    };
    if (GameObject* root = keep(kCatalogueTemplate)) gameInfo = root;
    // The position in kInfoTemplates is also the position in Infos. cities() depends on this when
    // it indexes Infos with AssetBundleType::route.
    for (size_t i = 0; i < Infos.size(); ++i)
        if (GameObject* info = keep(kInfoTemplates[i])) Infos[i] = info;
}

// Looks only at the direct children of each info, not at deeper descendants as collect does. With
// a duplicate id, the earliest info and child win.
AssetBundleClass* AllAssetManager::GetAssetFromID(int32_t id) const {
    for (auto& info : Infos) {
        GameObject* o = info.get();
        if (!o) continue;
        for (auto& child : o->children())
            if (auto* abc = child->getComponent<AssetBundleClass>(); abc && abc->id == id) return abc;
    }
    return nullptr;
}

std::vector<CityClass*> AllAssetManager::cities() const {
    std::vector<CityClass*> out;
    GameObject* info = Infos[static_cast<size_t>(AssetBundleType::route)].get();
    if (!info) return out;
    auto* route = info->getComponent<Routeinfo>();
    if (!route) return out;
    // Entries that are gone or carry no CityClass are dropped, so callers may dereference every
    // result, but positions here need not match those in route->cities.
    for (auto& o : route->cities)
        if (auto* node = o ? o->getComponent<CityClass>() : nullptr) out.push_back(node);
    return out;
}

CityClass* AllAssetManager::GetCityClassFromID(int32_t id) const {
    for (CityClass* node : cities())
        if (node->stationid == id) return node;
    return nullptr;
}

// A station as the first neighbour is the answer alone. Past a junction
// every other neighbour is an answer, and its sense follows from whether its
// link carries the same route label as the link we came in by.
std::vector<CityClass*> AllAssetManager::neighbours(const CityClass& currentCity, bool forward) const {
    std::vector<CityClass*> out;
    // Only the front link of the current node is followed.
    const auto& first = forward ? currentCity.next_cities : currentCity.previous_cities;
    if (first.empty()) return out;
    CityClass* n = first.front().get();
    if (!n) return out;
    if (!n->isJunction()) {
        // The sense is written into the shared node itself, although currentCity is const. A later
        // query that reaches the same node overwrites it, so read it before asking again.
        n->direction = forward ? 1 : 0;
        out.push_back(n);
        return out;
    }
    const auto& links = forward ? n->next_cities : n->previous_cities;
    // route_id runs parallel to the links of the direction asked for; a link beyond its end counts
    // as label 0.
    auto label = [&](size_t j) { return j < n->route_id.size() ? n->route_id[j] : 0; };
    int32_t arriving = 0;
    for (size_t k = 0; k < links.size(); ++k)
        if (links[k].get() == &currentCity) {
            arriving = label(k);
            break;
        }
    // With an arriving label of 3, going forward gives a neighbour labelled 3 direction 0 and one
    // labelled 5 direction 1; going backward gives them 1 and 0.
    for (size_t j = 0; j < links.size(); ++j) {
        CityClass* m = links[j].get();
        if (!m || m == &currentCity) continue;
        bool differs = label(j) != arriving;
        m->direction = (forward ? differs : !differs) ? 1 : 0;
        out.push_back(m);
    }
    return out;
}

std::vector<CityClass*> AllAssetManager::GetNextCities(const CityClass& currentCity) const {
    return neighbours(currentCity, true);
}

std::vector<CityClass*> AllAssetManager::GetPreviousCities(const CityClass& currentCity) const {
    return neighbours(currentCity, false);
}

std::vector<CityClass*> AllAssetManager::GetCityClassesFromRouteId(int32_t route_id, bool isSpawn) const {
    std::vector<CityClass*> out;
    for (CityClass* node : cities()) {
        if (node->stationid == -1) continue;
        if (isSpawn && !node->isAISpawn) continue;
        bool onRoute = std::find(node->route_id.begin(), node->route_id.end(), route_id) != node->route_id.end();
        // The second search keeps a node that the graph lists twice from being returned twice.
        if (onRoute && std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
    }
    return out;
}

Co AllAssetManager::SetDownloads(int32_t asset_id) {
    // Set before the service check, so the field reads 1 even when nothing is sent.
    count = 1;
    auto* web = world().service<WebService>();
    if (!web || webServiceBase.empty()) co_return;
    auto request = web->postForm(webServiceBase + kDownloadCounterFeedPath,
                                 {{"id", std::to_string(asset_id)}, {"Count", std::to_string(count)}});
    while (!request->isDone()) co_await nextFrame();
}

Co AllAssetManager::GetDownloads(int32_t asset_id) {
    auto* web = world().service<WebService>();
    if (!web || webServiceBase.empty()) co_return;
    auto request = web->postForm(webServiceBase + kDownloadCounterPath, {{"id", std::to_string(asset_id)}});
    while (!request->isDone()) co_await nextFrame();
    // Without a listener the number has nowhere to go, so the reply is not parsed.
    if (request->hasError() || DownloadCountEvent.empty()) co_return;
    const std::string& reply = request->text();
    // An empty reply is reported as a count of zero, whereas a malformed one raises no event at
    // all.
    if (reply.empty()) {
        DownloadCountEvent.raise(asset_id, 0);
        co_return;
    }
    // The count is the second comma-separated field: "7,42,x" gives 42, and "7" alone gives
    // nothing.
    size_t comma = reply.find(',');
    if (comma == std::string::npos) co_return;
    size_t end = reply.find(',', comma + 1);
    std::string second = reply.substr(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1);
    if (second.empty()) co_return;
    char* stop = nullptr;
    // strtol signals overflow only through errno, which it never resets, so it is cleared first.
    // The test after the call also refuses trailing characters such as "42x", and values that fit
    // a long but not an int32_t.
    errno = 0;
    long value = std::strtol(second.c_str(), &stop, 10);
    if (errno != 0 || *stop != '\0' || value < INT32_MIN || value > INT32_MAX) co_return;
    DownloadCountEvent.raise(asset_id, static_cast<int32_t>(value));
}

namespace {
// Takes every descriptor on an object before going down into its children. `only` has no effect
// unless `filter` is set.
void collect(const GameObject& o, std::vector<AssetBundleClass*>& out, AssetBundleType only, bool filter) {
    for (auto* abc : o.getComponents<AssetBundleClass>())
        if (!filter || abc->assetType == only) out.push_back(abc);
    for (auto& ch : o.children()) collect(*ch, out, only, filter);
}
}  // namespace

void AllAssetManager::deleteStored(const std::vector<AssetBundleClass*>& descriptors) const {
    AssetBundleDownload* service = MenuPLM::assetBundleDownload.get();
    for (AssetBundleClass* abc : descriptors) {
        // Both branches end in deleteStoredFile; the static call works while no download service
        // exists.
        if (service) {
            if (service->checkIfExists(*abc) == CheckResult::downloaded) service->deleteLocalData(*abc);
        } else {
            AssetBundleDownload::deleteStoredFile(world(), *abc);
        }
    }
}

void AllAssetManager::deleteAllAssets() {
    std::vector<AssetBundleClass*> all;
    for (auto& info : Infos)
        if (info) collect(*info, all, AssetBundleType::none, false);
    if (gameInfo) collect(*gameInfo, all, AssetBundleType::none, false);
    if (auto* own = MenuPLM::GameInfoAssetBundle.get()) all.push_back(own);
    deleteStored(all);
}

void AllAssetManager::deleteAllInfos() {
    std::vector<AssetBundleClass*> all;
    if (gameInfo) collect(*gameInfo, all, AssetBundleType::none, false);
    if (auto* own = MenuPLM::GameInfoAssetBundle.get()) all.push_back(own);
    deleteStored(all);
}

void AllAssetManager::deleteAsset(AssetBundleType _type) {
    std::vector<AssetBundleClass*> all;
    for (auto& info : Infos)
        if (info) collect(*info, all, _type, true);
    deleteStored(all);
}

VK_REGISTER_COMPONENT(AllAssetManager)

}  // namespace vk
