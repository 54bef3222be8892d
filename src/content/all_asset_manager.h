#pragma once
// The catalogue registry, on the process-wide object "AllAssetManager"
// (reached as MenuPLM::allAssetManager). So far it holds the catalogue infos
// and answers the station-graph queries the trains and the game scene use;
// the entry lookups, bulk deletion and download counter come with the
// content service.

#include <array>
#include <cstdint>
#include <vector>

#include "content/city_class.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class World;

// Index of a catalogue info in AllAssetManager::Infos.
enum class AssetBundleType : int32_t { engine = 0, coach = 1, chapter = 2, sound = 3, route = 4, express = 5 };

class AllAssetManager : public Component {
    VK_COMPONENT(AllAssetManager)
public:
    static void describe(Fields<AllAssetManager>&) {}

    static constexpr const char* kInfoTemplates[6] = {"EngineInfo", "CoachInfo", "CareerInfo",
                                                      "SoundInfo",  "RouteInfo", "ExpressInfo"};

    Ref<GameObject> gameInfo;
    std::array<Ref<GameObject>, 6> Infos{};

    // Instantiates the built-in template of each catalogue info that the
    // resource store has, keeps it across scene loads and puts it into Infos.
    // An info without a template stays empty.
    void loadBuiltInInfos();

    // The first node of the station graph whose stationid is `id`, or null.
    CityClass* GetCityClassFromID(int32_t id) const;
    // The node's neighbours in the forward sense; sets their `direction`.
    std::vector<CityClass*> GetNextCities(const CityClass& currentCity) const;
    // The node's neighbours in the backward sense; sets their `direction`.
    std::vector<CityClass*> GetPreviousCities(const CityClass& currentCity) const;
    // The station nodes of a route (spawn stations only with isSpawn), each once, in node order.
    std::vector<CityClass*> GetCityClassesFromRouteId(int32_t route_id, bool isSpawn) const;

    // The nodes of the station graph (Routeinfo::cities of the route info), in order.
    std::vector<CityClass*> cities() const;

private:
    std::vector<CityClass*> neighbours(const CityClass& currentCity, bool forward) const;
};

}  // namespace vk

VK_ENUM_NAMES(vk::AssetBundleType, {vk::AssetBundleType::engine, "engine"}, {vk::AssetBundleType::coach, "coach"},
              {vk::AssetBundleType::chapter, "chapter"}, {vk::AssetBundleType::sound, "sound"},
              {vk::AssetBundleType::route, "route"}, {vk::AssetBundleType::express, "express"})
