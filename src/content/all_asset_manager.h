#pragma once
// The catalogue registry, on the process-wide object "AllAssetManager"
// (reached as MenuPLM::allAssetManager): the loaded catalogue (the root and
// its six infos), the content server's base addresses, the lookups of an
// entry by id and of the station graph, bulk deletion of stored bundles and
// the download counter of the maker's web service.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "content/city_class.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace vk {

class World;

class AllAssetManager : public Component {
    VK_COMPONENT(AllAssetManager)
public:
    static void describe(Fields<AllAssetManager>&) {}

    // The built-in templates of the catalogue: the root's descriptor, the root,
    // and the six infos in AssetBundleType order.
    static constexpr const char* kCatalogueDescriptorTemplate = "GameInfoAssetBundle";
    static constexpr const char* kCatalogueTemplate = "gameinfo";
    static constexpr const char* kInfoTemplates[6] = {"EngineInfo", "CoachInfo", "CareerInfo",
                                                      "SoundInfo",  "RouteInfo", "ExpressInfo"};
    // Paths of the maker's web service below its configured scheme and host.
    static constexpr const char* kDownloadCounterFeedPath = "/ServerCom/TestApplication/DownloadCounterFeed.php";
    static constexpr const char* kDownloadCounterPath = "/ServerCom/TestApplication/DownloadCounter.php";

    Event<int32_t, int32_t> DownloadCountEvent;  // asset id, count
    Ref<GameObject> gameInfo;
    std::array<Ref<GameObject>, 6> Infos{};
    std::vector<std::string> serverLinks;  // content-server base addresses
    int32_t count = 0;
    // Scheme and host of the maker's web service ("https://example.org"), configuration.
    std::string webServiceBase;

    // Loads the catalogue from its built-in templates: the root "gameinfo"
    // into gameInfo and each info into Infos, all kept across scene loads.
    // An info without a template stays empty; a broken one is logged.
    void loadBuiltInInfos();

    // The descriptor of the catalogue entry with that asset id (the infos'
    // children in order, inactive ones included), or null.
    AssetBundleClass* GetAssetFromID(int32_t id) const;
    // The first node of the station graph whose stationid is `id`, or null.
    CityClass* GetCityClassFromID(int32_t id) const;
    // The node's neighbours in the forward sense; sets their `direction`.
    std::vector<CityClass*> GetNextCities(const CityClass& currentCity) const;
    // The node's neighbours in the backward sense; sets their `direction`.
    std::vector<CityClass*> GetPreviousCities(const CityClass& currentCity) const;
    // The station nodes of a route (spawn stations only with isSpawn), each once, in node order.
    std::vector<CityClass*> GetCityClassesFromRouteId(int32_t route_id, bool isSpawn) const;

    // The download counter: a form POST of "id" and "Count" (always 1) to the
    // maker's web service; the reply and any error are ignored. Start it on
    // the caller's component.
    Co SetDownloads(int32_t asset_id);
    // Asks the web service for an entry's download count and raises
    // DownloadCountEvent with it.
    Co GetDownloads(int32_t asset_id);

    // Deletes the stored bundle of every descriptor of the catalogue: the
    // infos' objects and all their descendants, the root's, then the
    // catalogue's own descriptor. Inactive objects are included, so no stored
    // file of an older version survives the game-version gate.
    void deleteAllAssets();
    // The root's descriptors and the catalogue's own.
    void deleteAllInfos();
    // The descriptors of the infos' objects whose assetType is `_type`.
    void deleteAsset(AssetBundleType _type);

    // The nodes of the station graph (Routeinfo::cities of the route info), in order.
    std::vector<CityClass*> cities() const;

private:
    std::vector<CityClass*> neighbours(const CityClass& currentCity, bool forward) const;
    void deleteStored(const std::vector<AssetBundleClass*>& descriptors) const;
};

}  // namespace vk
