/*
 * Finds which platforms follow each platform along the track network, and finds and measures paths
 * between two points. A platform waits for the walker and the track manager, registers itself and
 * then stores its direct targets; calculatePossibleTargets turns those into reachable station ids,
 * so it needs the direct targets of the platforms ahead to be filled first. The walks scan a
 * track's item list or follow neighbour links, and pass to another track through crossSwitch. Path
 * walks append their results to `paths`, and getDistance measures the first entry there.
 */
#include "track/platform_controller.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/spline/spline.h"
#include "platform/core/world.h"
#include "scene/game.h"
#include "track/connecting_track.h"
#include "track/game_controller.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"

namespace vk {

namespace {
const char* dirText(Direction d) {
    switch (d) {
        case Direction::backward: return "backward";
        case Direction::forward: return "forward";
        default: return "both";
    }
}
}  // namespace

void PlatformController::describe(Fields<PlatformController>& f) {
    f.field("direction", &PlatformController::direction)
        .field("platformType", &PlatformController::platformType)
        .field("station_id", &PlatformController::station_id)
        .field("platform_id", &PlatformController::platform_id)
        .field("platformPosition", &PlatformController::platformPosition);
}

TrackItem* PlatformController::trackItem() const { return getComponent<TrackItem>(); }

// The list is filled by calculatePossibleTargets; until that has run, the answer is false for
// every station.
bool PlatformController::reaches(int32_t station) const {
    return std::find(possible_targets_ids.begin(), possible_targets_ids.end(), station) != possible_targets_ids.end();
}

void PlatformController::start() { startSequence(registerAndWalk()); }

Co PlatformController::registerAndWalk() {
    while (!Game::pathfinder) co_await nextFrame();
    while (!GameController::trackManager) co_await nextFrame();
    // Registration comes before the walk, so a platform in the manager's list may still have no
    // targets; IsPossible tells whether its walk is over.
    GameController::trackManager->platforms.emplace_back(this);
    // Spread the platforms' walks over several frames.
    int frames = world().random().range(1, 10);
    for (int i = 0; i < frames; ++i) co_await nextFrame();
    // The walker is read again because frames have passed since the wait above. If it is gone, the
    // targets stay empty and IsPossible is still set, so the flag means the attempt is over, not
    // that a target was found.
    if (PathFinder* pf = Game::pathfinder.get()) possible_targets = pf->getAllPossibleStations(trackItem(), direction, false);
    co_await nextFrame();
    IsPossible = true;
}

// One visited set serves all direct targets. With targets A (station 3) and B (station 5), where A
// also leads to B, the walk lists 3, 5, 5 and the pass below leaves 3, 5. Ids already in the list
// are kept, since nothing clears it first.
void PlatformController::calculatePossibleTargets() {
    std::set<const PlatformController*> visited;
    for (auto& t : possible_targets) addPossibleTarget(t.get(), visited);
    std::vector<int32_t> distinct;
    for (int32_t id : possible_targets_ids)
        if (std::find(distinct.begin(), distinct.end(), id) == distinct.end()) distinct.push_back(id);
    possible_targets_ids = std::move(distinct);
}

// Starts with an empty visited set and does not remove repeats; only calculatePossibleTargets does
// that.
void PlatformController::addPossibleTarget(PlatformController* _pc) {
    std::set<const PlatformController*> visited;
    addPossibleTarget(_pc, visited);
}

// A platform already expanded adds only ids that are already listed, so
// expanding each platform once gives the same distinct set and ends on a
// network whose platforms form a loop.
void PlatformController::addPossibleTarget(PlatformController* _pc, std::set<const PlatformController*>& visited) {
    if (!_pc) return;
    // The id is added before the visited test, so a platform met twice lists its station twice.
    possible_targets_ids.push_back(_pc->station_id);
    if (!visited.insert(_pc).second) return;
    for (auto& t : _pc->possible_targets) addPossibleTarget(t.get(), visited);
}

VK_REGISTER_COMPONENT(PlatformController)

// ---------------------------------------------------------------- PathFinder

std::vector<Ref<PlatformController>> PathFinder::getAllPossibleStations(TrackItem* _station, Direction _direction,
                                                                        bool isLog) {
    stations_possible.clear();
    walked_.clear();
    FindPathInLoopStations(0, nullptr, _station, _direction, isLog);
    // The set holds plain pointers to items, so it is emptied once the walk is over instead of
    // keeping them until the next call.
    walked_.clear();
    std::vector<Ref<PlatformController>> out;
    // Branches through different switches can end at the same platform. The returned list drops
    // such repeats, while stations_possible keeps them.
    for (auto& p : stations_possible)
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
}

// Scans the track's item list from the start item until a facing platform, an opposing signal or
// the end of the track. `dest` and `path` are only handed on to nested walks and do not affect the
// result.
void PathFinder::FindPathInLoopStations(int dest, PathType* path, TrackItem* current_node, Direction direction,
                                        bool isLog) {
    if (!current_node) return;
    // The key is the item together with the direction, so one item can still start a walk each
    // way.
    if (!walked_.insert({current_node, direction}).second) return;
    if (isLog)
        log::info("Platform Path:  Called From" + current_node->name() + " direction:" + dirText(direction));
    TrackManager* tm = GameController::trackManager.get();
    if (!tm) return;
    TrackType* track = tm->trackOf(current_node->connected_track.get());
    if (!track) return;
    // A copy: a station walk runs within one call, but a nested walk on the
    // same track must not see the list it iterates change under it.
    const std::vector<Ref<TrackItem>> items = track->track_items;
    const int n = static_cast<int>(items.size());
    const bool fwd = direction == Direction::forward;
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (items[i].get() == current_node) { start = i; break; }
    if (start < 0) return;
    if (isLog) {
        GameObject* parent = current_node->gameObject().parent();
        log::info("Platform Path : Item Found" + current_node->name() + " parent:" + (parent ? parent->name() : ""));
    }
    // The scan begins beside the start item, so a platform does not find itself at once. From
    // index 4 of 10 items it visits 5 to 9 forward, or 3 down to 0 backward.
    for (int i = fwd ? start + 1 : start - 1; fwd ? i < n : i >= 0; i += fwd ? 1 : -1) {
        TrackItem* item = items[i].get();
        if (!item) continue;
        if (isLog && fwd) log::info("ALL Items:" + item->name());
        switch (item->trackItemType) {
            case TrackItemType::station: {
                auto* pc = item->getComponent<PlatformController>();
                // A facing platform ends this branch, since platforms behind it are its own
                // targets. One facing the other way is passed.
                if (pc && pc->direction == direction) {
                    if (isLog) log::info("Platform Path : Station  Found " + item->name());
                    stations_possible.emplace_back(pc);
                    return;
                }
                break;
            }
            case TrackItemType::Signal: {
                auto* sc = item->getComponent<SignalController>();
                // Only a signal set for the opposite direction blocks the walk; one marked `both`,
                // or an item without a SignalController, is passed.
                if (sc && sc->direction != Direction::both && sc->direction != direction) {
                    if (isLog) log::info("Platform Path : Signal Direction Broke " + item->name());
                    return;
                }
                if (isLog) log::info("Platform Path : Signal passed " + item->name());
                break;
            }
            case TrackItemType::trackchange: {
                if (isLog) {
                    GameObject* parent = item->gameObject().parent();
                    log::info("Platform Path : TrackChanged" + (parent ? parent->name() : std::string()));
                }
                // The nested walk through the switch finishes first, then the scan goes on along
                // this track, so both branches are collected.
                handleTrackChangeItem(nullptr, path, item, direction, 2, dest, isLog);
                break;
            }
            default: break;
        }
    }
}

// The end named "CP000" uses slot 0 and any other name slot 1; that slot's direction must equal
// the travel direction. Entering at "CP000" going forward on a swapped switch gives connected item
// 1 and direction backward. On false, `other` and `d` are left untouched; on true, `other` can
// still be null, which callers must handle.
bool PathFinder::crossSwitch(TrackItem* current_node, Direction direction, TrackItem*& other, Direction& d) const {
    GameObject* parent = current_node->gameObject().parent();
    ConnectingTrack* ct = parent ? parent->getComponent<ConnectingTrack>() : nullptr;
    if (!ct) return false;
    const bool first = current_node->name() == "CP000";
    const size_t end = first ? 0 : 1;
    if (ct->directionCompatible.size() <= end || ct->directionCompatible[end] != direction) return false;
    other = ct->connectedTrackItems[first ? 1 : 0].get();
    d = ct->isSwappedDirection ? opposite(direction) : direction;
    return true;
}

// `type` picks the walk to continue: 2 collects platforms, 1 seeks the station id in `int_dest`, 0
// seeks the item `dest`. The path walks extend `path` itself, so a caller that still needs its
// path must pass a copy.
void PathFinder::handleTrackChangeItem(TrackItem* dest, PathType* path, TrackItem* current_node, Direction direction,
                                       int type, int int_dest, bool isLog) {
    if (!current_node) return;
    TrackItem* other = nullptr;
    Direction d = direction;
    if (!crossSwitch(current_node, direction, other, d)) return;
    if (type == 2) {
        FindPathInLoopStations(int_dest, path, other, d, isLog);
    } else if (type == 1 || type == 0) {
        // Asked only after crossSwitch has succeeded, so a switch that cannot be entered uses up
        // no fork. Station walks skip this limit because walked_ already bounds them.
        if (!mayFork()) return;
        if (type == 1) FindPathInLoop(int_dest, path, other, d);
        else FindPathInLoop(dest, path, other, d);
    }
}

// ------------------------------------------------ walks between two points

namespace {

// The path already passed this item in this direction: going on would repeat
// the same walk for ever on a network with a loop.
bool revisits(const PathType& path, const TrackItem* item, Direction d) {
    // Passing the same item in the opposite direction does not count as a revisit.
    for (size_t i = 0; i < path.path.size(); ++i)
        if (path.path[i].get() == item && path.directions[i]->direction == d) return true;
    return false;
}

// The two isDest overloads, like the two forkThrough ones below, let a single walk template serve
// both kinds of destination. A station id matches only a platform facing the travel direction; an
// item matches whichever way it is passed.
bool isDest(int dest, const TrackItem& item, Direction d) {
    if (item.trackItemType != TrackItemType::station) return false;
    const auto* pc = item.getComponent<PlatformController>();
    return pc && pc->direction == d && pc->station_id == dest;
}
bool isDest(const TrackItem* dest, const TrackItem& item, Direction) { return &item == dest; }

void forkThrough(PathFinder& pf, int dest, PathType* path, TrackItem* item, Direction d) {
    pf.handleTrackChangeItem(nullptr, path, item, d, 1, dest, false);
}
void forkThrough(PathFinder& pf, TrackItem* dest, PathType* path, TrackItem* item, Direction d) {
    pf.handleTrackChangeItem(dest, path, item, d, 0, 0, false);
}

// Counts nested walks; the outermost one starts the fork count afresh.
struct WalkDepth {
    // Only the walk that raises the depth from 0 resets the fork count, so nested walks draw on
    // the same allowance. The destructor lowers the depth on every return path.
    WalkDepth(int& depth, int& forks) : depth_(depth) {
        if (depth_++ == 0) forks = 0;
    }
    ~WalkDepth() { --depth_; }
    int& depth_;
};

}  // namespace

bool PathFinder::mayFork() {
    if (walkForks_ >= kWalkForkCap) return false;
    ++walkForks_;
    return true;
}

// Walks one track's list in index order. The start item is added to the path but not tested as the
// destination, so a search for a platform's own station must meet another matching platform.
template <class Dest>
void PathFinder::loopWalk(const Dest& dest, PathType* path, TrackItem* current_node, Direction direction) {
    WalkDepth depth(walkDepth_, walkForks_);
    if (!current_node || (direction != Direction::forward && direction != Direction::backward)) return;
    PathType fresh;
    if (!path) path = &fresh;
    if (revisits(*path, current_node, direction)) return;
    TrackManager* tm = GameController::trackManager.get();
    TrackType* track = tm ? tm->trackOf(current_node->connected_track.get()) : nullptr;
    if (!track) return;
    const std::vector<Ref<TrackItem>> items = track->track_items;
    const int n = static_cast<int>(items.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (items[i].get() == current_node) {
            start = i;
            break;
        }
    if (start < 0) return;
    path->Add(current_node, direction);
    const int step = direction == Direction::forward ? 1 : -1;
    for (int i = start + step; i >= 0 && i < n; i += step) {
        TrackItem* item = items[i].get();
        if (!item) continue;
        // This test must come before Add; afterwards the switch would find itself in the path and
        // the walk would end at every switch.
        if (item->trackItemType == TrackItemType::trackchange && revisits(*path, item, direction)) return;
        path->Add(item, direction);
        if (isDest(dest, *item, direction)) {
            // Stored as a copy because `path` may point to a local object of this walk or of its
            // caller.
            paths.push_back(std::make_shared<PathType>(*path));
            return;
        }
        if (item->trackItemType == TrackItemType::trackchange) {
            // The fork keeps items beyond the switch out of this track's path. It is walked to its
            // end before the scan continues, so a result through the switch lands in `paths` ahead
            // of one further along this track.
            PathType fork(*path);
            forkThrough(*this, dest, &fork, item, direction);
        }
    }
}

// The start item is tested too, so a search from an item to itself yields a path of one item.
template <class Dest>
void PathFinder::itemWalk(const Dest& dest, PathType* path, TrackItem* current_node, Direction direction) {
    WalkDepth depth(walkDepth_, walkForks_);
    if (direction != Direction::forward && direction != Direction::backward) return;
    PathType fresh;
    if (!path) path = &fresh;
    // The direction serves as an array index here, which relies on the check above having ruled
    // out `both`.
    const auto ahead = static_cast<size_t>(index(direction));
    for (TrackItem* node = current_node; node; node = node->adjacent_track_items[ahead].get()) {
        if (node->trackItemType == TrackItemType::trackchange && revisits(*path, node, direction)) return;
        path->Add(node, direction);
        if (isDest(dest, *node, direction)) {
            paths.push_back(std::make_shared<PathType>(*path));
            return;
        }
        if (node->trackItemType == TrackItemType::trackchange) {
            // The straight branch gets the copy and runs first, so its result precedes the one
            // through the switch. The crossing may then extend `path` itself, because this walk
            // returns right after it.
            PathType straight(*path);
            itemWalk(dest, &straight, node->adjacent_track_items[ahead].get(), direction);
            TrackItem* other = nullptr;
            Direction d = direction;
            // mayFork comes last in the condition because it counts a fork each time it agrees.
            if (crossSwitch(node, direction, other, d) && other && mayFork()) itemWalk(dest, path, other, d);
            return;
        }
    }
}

void PathFinder::FindPathInLoop(int dest, PathType* path, TrackItem* current_node, Direction direction) {
    loopWalk(dest, path, current_node, direction);
}
void PathFinder::FindPathInLoop(TrackItem* dest, PathType* path, TrackItem* current_node, Direction direction) {
    loopWalk(dest, path, current_node, direction);
}
void PathFinder::FindPath(int dest, PathType* path, TrackItem* current_node, Direction direction) {
    itemWalk(dest, path, current_node, direction);
}
void PathFinder::FindPath(TrackItem* dest, PathType* path, TrackItem* current_node, Direction direction) {
    itemWalk(dest, path, current_node, direction);
}

// Searches by track list, whereas the overload taking an item follows neighbour links and also
// accepts the start item. Both discard earlier results in `paths`.
bool PathFinder::FindIfPathExists(TrackItem* station, Direction direction, int destination) {
    paths.clear();
    FindPathInLoop(destination, nullptr, station, direction);
    return !paths.empty();
}

bool PathFinder::FindIfPathExists(TrackItem* station, Direction direction, TrackItem* destination) {
    paths.clear();
    FindPath(destination, nullptr, station, direction);
    return !paths.empty();
}

// Measures the path found first, which need not be the shortest. Positions 10, 25 and 40 on one
// spline add 15 + 15; crossing a switch of length 8 to position 5 and going on to 12 adds 8 + 7,
// giving 45.
float PathFinder::getDistance(TrackItem* start_item) const {
    if (paths.empty() || !paths.front() || !start_item) return 0;
    float sum = 0;
    const Spline* cur = start_item->connected_track.get();
    float mark = start_item->track_position;
    for (auto& r : paths.front()->path) {
        const TrackItem* item = r.get();
        if (!item) continue;
        if (item->connected_track.get() == cur) {
            sum += std::fabs(mark - item->track_position);
        } else {
            // The connecting spline is looked up through the parent of the first item on the new
            // spline; if there is none, the change adds nothing. Measuring then restarts from that
            // item's position, since positions on different splines cannot be compared.
            GameObject* parent = item->gameObject().parent();
            const ConnectingTrack* ct = parent ? parent->getComponent<ConnectingTrack>() : nullptr;
            if (ct && ct->spline) sum += ct->spline->length();
            cur = item->connected_track.get();
        }
        mark = item->track_position;
    }
    return sum;
}

float PathFinder::FindDistanceBetween(TrackItem* item1, TrackItem* item2, int direction) {
    (void)direction;
    paths.clear();
    if (!item1 || !item2) return 0;
    FindPath(item2, nullptr, item1, Direction::forward);
    // Runs only when the forward search found nothing, so a forward path wins even if the backward
    // one is shorter.
    if (paths.empty()) FindPath(item2, nullptr, item1, Direction::backward);
    return paths.empty() ? 0.0f : getDistance(item1);
}

VK_REGISTER_COMPONENT(PathFinder)

}  // namespace vk
