// The route catalogue as the journey screens read it.

#include "menus/station_nodes.h"

#include "content/asset_bundle_download.h"
#include "content/catalogue.h"
#include "content/city_class.h"
#include "menus/menu_plm.h"
#include "menus/station_graph_search.h"

namespace vk {

std::vector<CityClass*> stationNodes(const Routeinfo& routeinfo) {
    std::vector<CityClass*> out;
    GameObject* cities = routeinfo.gameObject().findChild("cities");
    if (!cities) return out;
    // Skipped children leave no gap, so an index in the list can differ from the child index.
    for (auto& child : cities->children())
        if (auto* c = child->getComponent<CityClass>()) out.push_back(c);
    return out;
}

AssetBundleClass* routeDescriptor(const Routeinfo& routeinfo, int r) {
    // With three entries, 0 to 2 pass while -1 and 3 give null.
    if (r < 0 || static_cast<size_t>(r) >= routeinfo.routeClass.size()) return nullptr;
    RouteClass* entry = routeinfo.routeClass[static_cast<size_t>(r)].get();
    return entry ? entry->getComponent<AssetBundleClass>() : nullptr;
}

bool isStored(const AssetBundleClass& d) {
    AssetBundleDownload* service = MenuPLM::assetBundleDownload.get();
    // Without a download service the answer is false, the same as not stored.
    return service && service->checkIfLocal(d);
}

// The two names differ in meaning: isJunction() rules out junction nodes, while the field
// isjuction must be true for a station to be offered.
bool isSelectable(const CityClass& c) { return !c.isJunction() && c.isjuction; }

std::string graphNotice(const StationGraphError& e) {
    // Shows only the node's name; the reason in what() is left out.
    return "The station graph of the routes is damaged at \"" + e.node() + "\"; no journey can be chosen.";
}

}  // namespace vk
