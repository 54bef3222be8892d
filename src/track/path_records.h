#pragma once
// The records a train's path finder keeps: candidate and reserved paths, the
// per-item travel information, the score of a candidate, and the states.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "shared/track_types.h"

namespace vk {

class TrackItem;

// What the reserved path reaches.
enum class PathFinderState : int32_t { no_path = 0, half_path = 1, full_path = 2 };

// The path finder's running status. subscription_stop and track_change_stop
// are never set; they are kept so the values match the stored numbers.
enum class PathFinderStatus : int32_t {
    no_path = 0,
    running = 1,
    subscription_stop = 2,
    train_stop = 3,
    track_change_stop = 4,
};

// Pacing flag shared by a train's refresh timer and the track manager's
// re-pathing pass.
enum class RefreshState : int32_t { needs_refresh = 0, recently_refreshed = 1, not_refreshed = 2 };

// Severity of what blocks a candidate, in rising order.
enum class PathSelectState : int32_t { free = 0, train = 1, subscription = 2, no_way = 3 };

// Travel information of one path item. Shared between a path and its forks, so
// marking a switch item crossed is seen by every copy.
struct PathInfo {
    PathInfo() = default;
    explicit PathInfo(Direction d) : direction(d) {}
    Direction direction = Direction::forward;
    bool isCrossed = false;
};

// The score of one candidate.
struct PathDetails {
    PathSelectState path_state = PathSelectState::free;
    std::vector<std::string> trains;  // holders met along the path, in order
    int32_t track_changes = 0;
    int32_t max_subscriptions = 0;
    int32_t total_subscription = 0;

    // Keeps each name at its first occurrence.
    void makeDisticnt();
    void AddTrain(const std::string& train);
    void setMaxSubs(int32_t val) {
        if (val > max_subscriptions) max_subscriptions = val;
    }
};

class PathType;
using PathPtr = std::shared_ptr<PathType>;

// One candidate or reserved path: items in travel order, one PathInfo per item
// at the same index.
class PathType {
public:
    PathType() = default;
    // A fork: new lists holding the same items and the same PathInfo records.
    PathType(const PathType& p) : path(p.path), directions(p.directions), isFullyFound(p.isFullyFound) {}
    PathType& operator=(const PathType&) = delete;

    std::vector<Ref<TrackItem>> path;
    std::vector<std::shared_ptr<PathInfo>> directions;
    std::vector<int32_t> stations;
    bool isFullyFound = false;
    std::shared_ptr<PathDetails> path_details;

    void Add(TrackItem* item, Direction d);
    // Drops every vehicle point (Train and Compartment items) with its PathInfo.
    void removeTrains();
    // A new path holding p1's items and p1's PathInfo records (the records
    // are shared, as in a fork); its other fields start afresh. The lists are
    // values here, so an item added to one path later is not seen by the
    // other. Nothing calls it.
    static PathPtr Clone(const PathType& p1);
    // Removes the entry at `index` from both lists.
    void removeAt(size_t index);

    size_t size() const { return path.size(); }
    bool empty() const { return path.empty(); }
    TrackItem* item(size_t i) const { return path[i].get(); }
    TrackItem* last() const { return path.empty() ? nullptr : path.back().get(); }
    // Index of the first occurrence of the item, or -1.
    int indexOf(const TrackItem* item) const;
};

}  // namespace vk

VK_ENUM_NAMES(vk::PathFinderState, {vk::PathFinderState::no_path, "no_path"},
              {vk::PathFinderState::half_path, "half_path"}, {vk::PathFinderState::full_path, "full_path"})
VK_ENUM_NAMES(vk::PathFinderStatus, {vk::PathFinderStatus::no_path, "no_path"},
              {vk::PathFinderStatus::running, "running"},
              {vk::PathFinderStatus::subscription_stop, "subscription_stop"},
              {vk::PathFinderStatus::train_stop, "train_stop"},
              {vk::PathFinderStatus::track_change_stop, "track_change_stop"})
VK_ENUM_NAMES(vk::RefreshState, {vk::RefreshState::needs_refresh, "needs_refresh"},
              {vk::RefreshState::recently_refreshed, "recently_refreshed"},
              {vk::RefreshState::not_refreshed, "not_refreshed"})
VK_ENUM_NAMES(vk::PathSelectState, {vk::PathSelectState::free, "free"}, {vk::PathSelectState::train, "train"},
              {vk::PathSelectState::subscription, "subscription"}, {vk::PathSelectState::no_way, "no_way"})
