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

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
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

    // Walks between two points that no part of a run calls. Each runs to its
    // end within the call. A walk appends every item it passes to its path
    // (a new one when `path` is none), forks through every switch end it may
    // enter with a copy of the path, never through the same switch end twice
    // in one direction, and forks at most kWalkForkCap times in one call.
    static constexpr int kWalkForkCap = 512;
    // Along the start item's track: at a later platform of station `dest`
    // facing `direction` (or at the item `dest`) a copy of the path goes to
    // `paths` and the walk ends; at the track's end it ends without a result.
    void FindPathInLoop(int dest, PathType* path, TrackItem* current_node, Direction direction);
    void FindPathInLoop(TrackItem* dest, PathType* path, TrackItem* current_node, Direction direction);
    // Item by item along the neighbour links, the start item included; at a
    // switch end it goes on straight first, then through the switch.
    void FindPath(int dest, PathType* path, TrackItem* current_node, Direction direction);
    void FindPath(TrackItem* dest, PathType* path, TrackItem* current_node, Direction direction);
    // Empties `paths` and walks from `station`: true when a path was found.
    bool FindIfPathExists(TrackItem* station, Direction direction, int destination);
    bool FindIfPathExists(TrackItem* station, Direction direction, TrackItem* destination);
    // The length of the first path in `paths` from `start_item`: differences
    // of positions on one spline, a switch's connecting spline where the path
    // changes spline; 0 without a path.
    float getDistance(TrackItem* start_item) const;
    // The path length from item1 to item2, searched forward and then, if
    // nothing was found, backward; 0 when neither finds one. `direction` is
    // not used.
    float FindDistanceBetween(TrackItem* item1, TrackItem* item2, int direction);

private:
    template <class Dest>
    void loopWalk(const Dest& dest, PathType* path, TrackItem* current_node, Direction direction);
    template <class Dest>
    void itemWalk(const Dest& dest, PathType* path, TrackItem* current_node, Direction direction);
    // The other end of an enterable switch and the direction there; false
    // when the switch cannot be entered from `current_node` in `direction`.
    bool crossSwitch(TrackItem* current_node, Direction direction, TrackItem*& other, Direction& d) const;
    bool mayFork();
    int walkDepth_ = 0;
    int walkForks_ = 0;
    // Walk starts already made by the current getAllPossibleStations: a walk
    // from the same item in the same direction collects nothing new, and
    // skipping it is what ends a walk on a network with a loop.
    std::set<std::pair<const TrackItem*, Direction>> walked_;
};

}  // namespace vk
