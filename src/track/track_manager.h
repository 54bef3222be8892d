#pragma once
// The registry of a game scene's track network: the main tracks with their
// sorted items, the trains and the platforms. One per scene, on the object
// "TrackManager", reached through GameController::trackManager.

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "shared/track_types.h"
#include "track/track_type.h"

namespace vk {

class Spline;
class TrainController;
class PlatformController;

struct StationStatusData {
    int32_t total_platforms = 0;
    int32_t available_platforms = 0;
    // "Total Platforms :N  available platforms:M"
    std::string ToString() const;
    void half() { total_platforms /= 2; }
};

class TrackManager : public Component {
    VK_COMPONENT(TrackManager)
public:
    static void describe(Fields<TrackManager>&) {}

    // Main tracks in the child order of "main Splines"; filled by the binding.
    std::vector<Ref<TrackType>> tracks;
    // Every train in the order its mover started; nothing removes one.
    std::vector<Ref<TrainController>> train_list;
    // Every platform in the order it registered.
    std::vector<Ref<PlatformController>> platforms;
    // The running re-pathing pass (none when idle) and its flag.
    SequenceHandle refresh;
    bool isRefreshing = false;

    // Sorted insertion into / removal from every track whose spline is the
    // item's connected_track; an item on no main track is registered nowhere.
    void AddTrackItem(TrackItem& item);
    void removeTrackItem(TrackItem& item);
    // The main track of a spline, or nullptr.
    TrackType* trackOf(const Spline* spline) const;

    void AddTrain(TrainController& train);

    // Platforms (their behaviour is the path finder's platform walk).
    bool checkIfAllPlatformsInitialized() const;
    void calculateTargetsForAllPlatforms();
    // Free platforms of a station that lead toward `destination` and admit
    // `platform_type`, in scan order. Never an empty list found: when nothing
    // fits it logs "No Route" and returns the empty list, which means none.
    std::vector<TrackItem*> getStation(int station_id, int destination, PlatformType platform_type) const;
    // The same, except that the points of `self` (the train asking, standing
    // at that station) do not make a platform count as occupied.
    std::vector<TrackItem*> getStation(int station_id, int destination, PlatformType platform_type,
                                       const TrainController* self) const;
    // The item of that platform leading toward `destination`, or nullptr.
    TrackItem* getStation(int station_id, int destination, int platform_id) const;
    std::vector<int> getPlatformIDs(int stationID) const;
    StationStatusData getStationData(int station_id) const;
    // The first fixed item strictly beyond `position` (forward) or the last one
    // strictly before it (any other direction) on the main track of `track`.
    TrackItem* getNextItem(const Spline* track, float position, Direction direction) const;

    // Re-pathing pass and proximity check: built with the path finder, in
    // track_manager_repathing.cpp.
    void unsubscribeAll(TrainController& train);
    void FindPathForTrains();
    void refreshAllTrains(TrackItem* except);
    Co refreshTrains(Ref<TrackItem> except);
    Co checkProximity();

protected:
    // Starts the proximity check.
    void start() override;
    // Debug keys: O computes station 1's data, P requests a re-pathing pass.
    void update() override;
};

}  // namespace vk
