#pragma once
// A platform of a station, on its station track item, and the scene-wide
// walker that finds which platforms follow a platform in its direction.
//
// Before any train searches, every platform collects its direct targets (the
// first facing platform on each branch of the network ahead of it); once all
// have, each computes the station ids it can reach (the transitive closure).

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/sequence.h"
#include "shared/track_types.h"
#include "track/path_records.h"

namespace vk {

class TrackItem;

class PlatformController : public Component {
    VK_COMPONENT(PlatformController)
public:
    static void describe(Fields<PlatformController>& f);

    // Authored.
    Direction direction = Direction::forward;  // `both` counts for neither direction
    PlatformType platformType = PlatformType::passenger;
    int32_t station_id = 0;
    int32_t platform_id = 0;
    PlatFormPosition platformPosition = PlatFormPosition::right;
    // Computed at the start of a run.
    std::vector<Ref<PlatformController>> possible_targets;  // direct targets, no repeats
    std::vector<int32_t> possible_targets_ids;             // reachable station ids, no repeats
    bool IsPossible = false;

    // Fills possible_targets_ids from the direct targets, transitively.
    void calculatePossibleTargets();
    // Appends _pc's station and recurses into its direct targets.
    void addPossibleTarget(PlatformController* _pc);

    bool reaches(int32_t station) const;
    TrackItem* trackItem() const;

protected:
    void start() override;

private:
    Co registerAndWalk();
    void addPossibleTarget(PlatformController* _pc, std::set<const PlatformController*>& visited);
};

// The scene's platform walker (Game::pathfinder), added by the game scene.
class PathFinder : public Component {
    VK_COMPONENT(PathFinder)
public:
    static void describe(Fields<PathFinder>&) {}

    std::vector<PathPtr> paths;  // used by no walk of the run
    std::vector<Ref<PlatformController>> stations_possible;  // collected by the current walk

    // The platforms that directly follow `_station` in `_direction`, without
    // repeats, in the order first met.
    std::vector<Ref<PlatformController>> getAllPossibleStations(TrackItem* _station, Direction _direction,
                                                                bool isLog);
    // One walk along the start item's track; crosses enterable switches.
    void FindPathInLoopStations(int dest, PathType* path, TrackItem* current_node, Direction direction, bool isLog);
    // Crosses the switch of `current_node` for a walk (`type` 2: a station walk).
    void handleTrackChangeItem(TrackItem* dest, PathType* path, TrackItem* current_node, Direction direction,
                               int type, int int_dest, bool isLog);

private:
    // Walk starts already made by the current getAllPossibleStations: a walk
    // from the same item in the same direction collects nothing new, and
    // skipping it is what ends a walk on a network with a loop.
    std::set<std::pair<const TrackItem*, Direction>> walked_;
};

}  // namespace vk
