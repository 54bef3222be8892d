#include "content/all_asset_manager.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"

namespace vk {

void AllAssetManager::loadBuiltInInfos() {
    for (size_t i = 0; i < Infos.size(); ++i) {
        if (!world().resources().exists(kInfoTemplates[i])) continue;
        GameObject* info = world().instantiateTemplate(kInfoTemplates[i]);
        if (!info) continue;  // a broken template is logged by the store
        world().keepAcrossLoads(*info);
        Infos[i] = info;
    }
}

std::vector<CityClass*> AllAssetManager::cities() const {
    std::vector<CityClass*> out;
    GameObject* info = Infos[static_cast<size_t>(AssetBundleType::route)].get();
    if (!info) return out;
    auto* route = info->getComponent<Routeinfo>();
    if (!route) return out;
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
    const auto& first = forward ? currentCity.next_cities : currentCity.previous_cities;
    if (first.empty()) return out;
    CityClass* n = first.front().get();
    if (!n) return out;
    if (!n->isJunction()) {
        n->direction = forward ? 1 : 0;
        out.push_back(n);
        return out;
    }
    const auto& links = forward ? n->next_cities : n->previous_cities;
    auto label = [&](size_t j) { return j < n->route_id.size() ? n->route_id[j] : 0; };
    int32_t arriving = 0;
    for (size_t k = 0; k < links.size(); ++k)
        if (links[k].get() == &currentCity) {
            arriving = label(k);
            break;
        }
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
        if (onRoute && std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
    }
    return out;
}

VK_REGISTER_COMPONENT(AllAssetManager)

}  // namespace vk
