// The track manager's platform registry: start-up readiness, reachable
// stations, and the station lookups for spawning and station stops.

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "track/platform_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"

namespace vk {

namespace {

// Occupied means that a bogie point is the item's direct neighbour in the track list, at whatever
// distance. A null self exempts no train; testing self first also keeps a bogie point whose
// controller is null from matching a null self.
bool nextToVehicle(const TrackItem& item, const TrainController* self) {
    for (auto& n : item.adjacent_track_items)
        if (n && n->isVehicle() && !(self && n->getTrainController() == self)) return true;
    return false;
}

// Calls fn(item, platform) for every platform item of the station, track by
// track in list order, until fn returns true.
template <class Fn>
void forEachPlatformOf(const auto& tracks, int station_id, Fn fn) {
    for (auto& t : tracks) {
        if (!t) continue;
        for (auto& r : t->track_items) {
            TrackItem* item = r.get();
            if (!item || item->trackItemType != TrackItemType::station) continue;
            auto* pc = item->getComponent<PlatformController>();
            if (!pc || pc->station_id != station_id) continue;
            // Leaves both loops, so a callback that returns true ends the walk over the remaining
            // tracks as well.
            if (fn(*item, *pc)) return;
        }
    }
}

}  // namespace

bool TrackManager::checkIfAllPlatformsInitialized() const {
    // Until a first platform has registered the answer is no, so an empty list is not mistaken for
    // a finished one. Platforms that are gone do not hold the answer back.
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
    // The callback returns false on every path, so the scan runs to the end and collects all
    // fitting platforms.
    forEachPlatformOf(tracks, station_id, [&](TrackItem& item, PlatformController& pc) {
        if (nextToVehicle(item, self)) return false;  // occupied
        if (pc.platformType != platform_type && pc.platformType != PlatformType::both) return false;
        if (pc.reaches(destination)) out.push_back(&item);
        return false;
    });
    if (out.empty()) log::info("No Route");
    return out;
}

// Unlike the list versions, this ignores occupation and platform type; the first match ends the
// scan.
TrackItem* TrackManager::getStation(int station_id, int destination, int platform_id) const {
    TrackItem* found = nullptr;
    forEachPlatformOf(tracks, station_id, [&](TrackItem& item, PlatformController& pc) {
        if (pc.platform_id != platform_id || !pc.reaches(destination)) return false;
        log::info(std::to_string(pc.platform_id));
        log::info(std::to_string(pc.platform_id));
        found = &item;
        return true;
    });
    return found;
}

std::vector<int> TrackManager::getPlatformIDs(int stationID) const {
    std::vector<int> out;
    forEachPlatformOf(tracks, stationID, [&](TrackItem&, PlatformController& pc) {
        // One entry per station item: a platform with two items gives its id twice.
        out.push_back(pc.platform_id);
        return false;
    });
    return out;
}

StationStatusData TrackManager::getStationData(int station_id) const {
    StationStatusData data;
    std::vector<int> free;
    forEachPlatformOf(tracks, station_id, [&](TrackItem& item, PlatformController& pc) {
        ++data.total_platforms;
        // Stricter than getStation: a reservation makes the item count as taken even with no train
        // beside it.
        if (item.getSubscribedNumber() == 0 && !nextToVehicle(item, nullptr)) free.push_back(pc.platform_id);
        return false;
    });
    std::sort(free.begin(), free.end());
    // After the sort equal ids are neighbours, and each repeat counts as one available platform,
    // so a single free item is not enough: ids {2, 1, 1} sort to {1, 1, 2} and give 1. Starting at
    // index 1 also covers an empty list.
    for (size_t i = 1; i < free.size(); ++i)
        if (free[i] == free[i - 1]) ++data.available_platforms;
    // Up to here total_platforms counted items; 4 items become 2 platforms, and an odd count
    // rounds down.
    data.half();
    return data;
}

}  // namespace vk
