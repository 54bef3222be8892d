// Play-now: the seeded draw of a whole run, written into the selected-run
// record only when every part of it exists.

#include "menus/play_now.h"

#include <algorithm>

#include "content/all_asset_manager.h"
#include "content/game_data.h"
#include "menus/menu_plm.h"
#include "menus/route_selection_menu.h"
#include "menus/station_nodes.h"
#include "menus/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/system/toast.h"
#include "scene/game.h"

namespace vk {

// Logs before looking up the toast service, so the text is kept even when no such service is
// installed and the lookup gives null.
void menuNotice(World& world, const std::string& text) {
    log::info(text);
    if (auto* toasts = world.service<Toasts>()) toasts->show(text, ToastLength::Long);
}

// Both lists hold plain pointers, so clearing them drops the references without deleting a
// station. CityList_Route, runChosen and refusal are left as they are.
void PlayNow::ClearScrean() {
    routeinfo = nullptr;
    fromObject = toObject = nullptr;
    fromRoutes.clear();
    toRoutes.clear();
}

// Needs routeinfo to be set, since it is dereferenced at once; DrawScreen checks it first. The
// isAvailable flags written here stay on the stations and later decide which destinations may be
// drawn.
void PlayNow::FromToRoutes() {
    fromRoutes.clear();
    toRoutes.clear();
    for (CityClass* node : stationNodes(*routeinfo)) {
        if (!isSelectable(*node)) continue;
        for (int r : node->route_id) {
            AssetBundleClass* d = routeDescriptor(*routeinfo, r);
            // A label naming no route entry offers nothing to drive.
            if (!d) {
                node->isAvailable = false;
                continue;
            }
            if (d->downloadState == DownloadState::built_in) {
                node->isAvailable = true;
            } else if (isStored(*d)) {
                node->isAvailable = true;
                break;
            } else {
                node->isAvailable = false;
            }
        }
        if (node->isAvailable) fromRoutes.push_back(node);
    }
}

namespace {

// The numbers of time and weather pictures of the station screen, which
// bound the draws (and which the loading screen indexes).
std::pair<int, int> pictureCounts() {
    UIManager* ui = MenuPLM::uiManager.get();
    auto* station = ui ? ui->screenAs<RouteSelectionMenu>(MenuType::RouteSelectionMenu) : nullptr;
    if (!station) return {RouteSelectionMenu::kTimeValues, RouteSelectionMenu::kWeatherValues};
    return {static_cast<int>(station->timeImages.size()), static_cast<int>(station->weatherImages.size())};
}

}  // namespace

// Works as a chain of checks in which each failure ends the press through refuse. The record is
// written only after the last of those checks, so a refused press leaves the previous run's data
// in place.
void PlayNow::DrawScreen() {
    // Reset first, so that a refusal or a caught graph error cannot leave the previous press's
    // success showing.
    runChosen = false;
    refusal.clear();
    // Must come before the catalogue lookup, because it also nulls routeinfo.
    ClearScrean();
    auto refuse = [&](const std::string& why) {
        refusal = why;
        menuNotice(world(), why);
    };
    AllAssetManager* registry = MenuPLM::allAssetManager.get();
    GameData* record = Game::gameData.get();
    GameObject* info = registry ? registry->Infos[static_cast<size_t>(AssetBundleType::route)].get() : nullptr;
    routeinfo = info ? info->getComponent<Routeinfo>() : nullptr;
    if (!routeinfo || !record) return refuse(kNoCatalogue);
    Random& random = world().random();
    try {
        FromToRoutes();
        if (fromRoutes.empty()) return refuse(kNoStart);
        // The upper bound of range is exclusive, as its use as an index shows: with 4 candidates
        // it draws 0 to 3. The empty check above keeps the interval from being empty.
        fromObject = fromRoutes[static_cast<size_t>(random.range(0, static_cast<int>(fromRoutes.size())))];

        toRoutes = reachableStations(*fromObject);
        std::vector<CityClass*> available;
        // Relies on the flags FromToRoutes has just set; toRoutes itself stays unfiltered.
        for (CityClass* c : toRoutes)
            if (c->isAvailable) available.push_back(c);
        if (available.empty()) return refuse(kNoDestination);
        toObject = available[static_cast<size_t>(random.range(0, static_cast<int>(available.size())))];

        searchStationPath(*fromObject, *toObject, CityList_Route);
        if (CityList_Route.empty() || fromObject->route_id.empty()) return refuse(kNoDestination);
        // A copy, so dropping a stop below leaves CityList_Route whole.
        std::vector<CityClass*> path = CityList_Route.front().cities;
        // A start with several labels runs on its last one: labels 2 and 5 give route 5.
        const int route = fromObject->route_id.back();
        // One draw in three tries to skip a stop. For a path of 5, k is 1 to 3, so the first and
        // last entries are never dropped. A station with two or more labels stays, though its draw
        // is still consumed; a path under 3 consumes neither draw.
        if (path.size() >= 3 && random.range(0, 3) == 2) {
            int k = random.range(1, static_cast<int>(path.size()) - 1);
            if (path[static_cast<size_t>(k)]->route_id.size() <= 1) path.erase(path.begin() + k);
        }
        auto [times, weathers] = pictureCounts();
        int time = random.range(0, times);
        int weather = random.range(0, weathers);

        // The route's own engine must be at hand, or the run cannot start.
        AssetBundleClass* engine = registry->GetAssetFromID(route + 1);
        if (!engine || (engine->downloadState != DownloadState::built_in && !isStored(*engine)))
            return refuse(kNoEngine);

        record->stationId.clear();
        for (CityClass* c : path)
            // A depot lies on the line but is never a stop.
            if (isSelectable(*c)) record->stationId.push_back(static_cast<StationEnum>(c->stationid));
        record->route = static_cast<Route>(route);
        record->time = static_cast<TimeOfDay>(time);
        record->weather = static_cast<Weather>(weather);
        // The same id the engine check used: route 4 takes asset 5.
        record->train.ID = route + 1;
        /*AISTATIONS*/ // Game::AI_Stations.clear();
        for (CityClass* c : fromRoutes)
            for (int r : c->route_id)
                if (r == route) (void)c; // AISTATIONS Game::AI_Stations.push_back(c);
        // Set last, once every field of the record is filled.
        runChosen = true;
    } catch (const StationGraphError& e) {
        refuse(graphNotice(e));
    }
}

VK_REGISTER_COMPONENT(PlayNow)

}  // namespace vk
