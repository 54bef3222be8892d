#include "track/platform_controller.h"

#include <algorithm>
#include <string>

#include "platform/log.h"
#include "platform/world.h"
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

bool PlatformController::reaches(int32_t station) const {
    return std::find(possible_targets_ids.begin(), possible_targets_ids.end(), station) != possible_targets_ids.end();
}

void PlatformController::start() { startSequence(registerAndWalk()); }

Co PlatformController::registerAndWalk() {
    while (!Game::pathfinder) co_await nextFrame();
    while (!GameController::trackManager) co_await nextFrame();
    GameController::trackManager->platforms.emplace_back(this);
    // Spread the platforms' walks over several frames.
    int frames = world().random().range(1, 10);
    for (int i = 0; i < frames; ++i) co_await nextFrame();
    if (PathFinder* pf = Game::pathfinder.get()) possible_targets = pf->getAllPossibleStations(trackItem(), direction, false);
    co_await nextFrame();
    IsPossible = true;
}

void PlatformController::calculatePossibleTargets() {
    std::set<const PlatformController*> visited;
    for (auto& t : possible_targets) addPossibleTarget(t.get(), visited);
    std::vector<int32_t> distinct;
    for (int32_t id : possible_targets_ids)
        if (std::find(distinct.begin(), distinct.end(), id) == distinct.end()) distinct.push_back(id);
    possible_targets_ids = std::move(distinct);
}

void PlatformController::addPossibleTarget(PlatformController* _pc) {
    std::set<const PlatformController*> visited;
    addPossibleTarget(_pc, visited);
}

// A platform already expanded adds only ids that are already listed, so
// expanding each platform once gives the same distinct set and ends on a
// network whose platforms form a loop.
void PlatformController::addPossibleTarget(PlatformController* _pc, std::set<const PlatformController*>& visited) {
    if (!_pc) return;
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
    walked_.clear();
    std::vector<Ref<PlatformController>> out;
    for (auto& p : stations_possible)
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
}

void PathFinder::FindPathInLoopStations(int dest, PathType* path, TrackItem* current_node, Direction direction,
                                        bool isLog) {
    if (!current_node) return;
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
    for (int i = fwd ? start + 1 : start - 1; fwd ? i < n : i >= 0; i += fwd ? 1 : -1) {
        TrackItem* item = items[i].get();
        if (!item) continue;
        if (isLog && fwd) log::info("ALL Items:" + item->name());
        switch (item->trackItemType) {
            case TrackItemType::station: {
                auto* pc = item->getComponent<PlatformController>();
                if (pc && pc->direction == direction) {
                    if (isLog) log::info("Platform Path : Station  Found " + item->name());
                    stations_possible.emplace_back(pc);
                    return;
                }
                break;
            }
            case TrackItemType::Signal: {
                auto* sc = item->getComponent<SignalController>();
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
                handleTrackChangeItem(nullptr, path, item, direction, 2, dest, isLog);
                break;
            }
            default: break;
        }
    }
}

void PathFinder::handleTrackChangeItem(TrackItem* dest, PathType* path, TrackItem* current_node, Direction direction,
                                       int type, int int_dest, bool isLog) {
    if (!current_node) return;
    GameObject* parent = current_node->gameObject().parent();
    ConnectingTrack* ct = parent ? parent->getComponent<ConnectingTrack>() : nullptr;
    if (!ct) return;
    const bool first = current_node->name() == "CP000";
    const size_t end = first ? 0 : 1;
    if (ct->directionCompatible.size() <= end || ct->directionCompatible[end] != direction) return;
    TrackItem* other = ct->connectedTrackItems[first ? 1 : 0].get();
    Direction d = ct->isSwappedDirection ? opposite(direction) : direction;
    if (type == 2) FindPathInLoopStations(int_dest, path, other, d, isLog);
}

VK_REGISTER_COMPONENT(PathFinder)

}  // namespace vk
