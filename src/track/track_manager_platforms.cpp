// The track manager's platform registry: start-up readiness, reachable
// stations, and the station lookups for spawning and station stops.

#include <algorithm>
#include <string>

#include "platform/log.h"
#include "track/platform_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"

namespace vk {

namespace {

bool nextToVehicle(const TrackItem& item, const TrainController* self) {
    for (auto& n : item.adjacent_track_items)
        if (n && n->isVehicle() && !(self && n->getTrainController() == self)) return true;
    return false;
}

}  // namespace

bool TrackManager::checkIfAllPlatformsInitialized() const {
    if (platforms.empty()) return false;
    for (auto& p : platforms)
        if (p && !p->IsPossible) return false;
    return true;
}

void TrackManager::calculateTargetsForAllPlatforms() {
    for (auto& p : platforms)
        if (p) p->calculatePossibleTargets();
}

std::vector<TrackItem*> TrackManager::getStation(int station_id, int destination, PlatformType platform_type) const {
    return getStation(station_id, destination, platform_type, nullptr);
}

std::vector<TrackItem*> TrackManager::getStation(int station_id, int destination, PlatformType platform_type,
                                                 const TrainController* self) const {
    std::vector<TrackItem*> out;
    for (auto& t : tracks) {
        if (!t) continue;
        for (auto& r : t->track_items) {
            TrackItem* item = r.get();
            if (!item || item->trackItemType != TrackItemType::station) continue;
            auto* pc = item->getComponent<PlatformController>();
            if (!pc || pc->station_id != station_id) continue;
            if (nextToVehicle(*item, self)) continue;  // occupied
            if (pc->platformType != platform_type && pc->platformType != PlatformType::both) continue;
            if (!pc->reaches(destination)) continue;
            out.push_back(item);
        }
    }
    if (out.empty()) log::info("No Route");
    return out;
}

TrackItem* TrackManager::getStation(int station_id, int destination, int platform_id) const {
    for (auto& t : tracks) {
        if (!t) continue;
        for (auto& r : t->track_items) {
            TrackItem* item = r.get();
            if (!item || item->trackItemType != TrackItemType::station) continue;
            auto* pc = item->getComponent<PlatformController>();
            if (!pc || pc->station_id != station_id || pc->platform_id != platform_id || !pc->reaches(destination))
                continue;
            log::info(std::to_string(pc->platform_id));
            log::info(std::to_string(pc->platform_id));
            return item;
        }
    }
    return nullptr;
}

std::vector<int> TrackManager::getPlatformIDs(int stationID) const {
    std::vector<int> out;
    for (auto& t : tracks) {
        if (!t) continue;
        for (auto& r : t->track_items) {
            TrackItem* item = r.get();
            if (!item || item->trackItemType != TrackItemType::station) continue;
            auto* pc = item->getComponent<PlatformController>();
            if (pc && pc->station_id == stationID) out.push_back(pc->platform_id);
        }
    }
    return out;
}

StationStatusData TrackManager::getStationData(int station_id) const {
    StationStatusData data;
    std::vector<int> free;
    for (auto& t : tracks) {
        if (!t) continue;
        for (auto& r : t->track_items) {
            TrackItem* item = r.get();
            if (!item || item->trackItemType != TrackItemType::station) continue;
            auto* pc = item->getComponent<PlatformController>();
            if (!pc || pc->station_id != station_id) continue;
            ++data.total_platforms;
            if (item->getSubscribedNumber() == 0 && !nextToVehicle(*item, nullptr)) free.push_back(pc->platform_id);
        }
    }
    std::sort(free.begin(), free.end());
    for (size_t i = 1; i < free.size(); ++i)
        if (free[i] == free[i - 1]) ++data.available_platforms;
    data.half();
    return data;
}

}  // namespace vk
