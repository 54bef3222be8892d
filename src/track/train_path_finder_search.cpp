// The path search, scoring and selection of a train's path finder.

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "track/connecting_track.h"
#include "track/game_controller.h"
#include "track/platform_controller.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/train_path_finder.h"
#include "trains/train_controller.h"

namespace vk {

// One search: its own branch count, candidates and branch handles.
struct TrainPathFinder::SearchRun {
    Ref<Component> owner;          // runs the search and its branches
    SequenceHandle handle;         // the search sequence
    // Kept so that abandonSearches and the destruction code can stop every branch along with the
    // search.
    std::vector<SequenceHandle> branches;
    SequenceHandle lastBranch;
    int threads = 0;               // branches still running
    int forks = 0;                 // branches forked at switches
    int64_t walkFrame = -1;        // the frame the walk count below is for
    int walkedThisFrame = 0;       // branches that began walking in that frame
    bool capped = false;
    // Branches test this after their waits, so one that resumes after the search was given up ends
    // without adding candidates.
    bool cancelled = false;
    bool reserved = false;         // past the point where a crossing may abandon it
    bool holdsFlag = false;        // set isFindingPath and has not given it back yet
    std::vector<PathPtr> paths;
    // Copies of invalidation_ and reservation_ from the launch. A later difference tells the
    // search that the train's holdings or its reserved path changed while it waited.
    uint64_t invalidationAtLaunch = 0;
    uint64_t reservationAtLaunch = 0;
};

namespace {

std::string exceptionText(const std::exception_ptr& e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
    }
    return "unknown exception";
}

// True when the path already went through this item in this direction: a
// branch that comes back to it would repeat itself for ever.
bool revisits(const PathType& path, const TrackItem* item, Direction d) {
    // Item and direction must both match, so a path may come back over an item the other way
    // round, as after a switch that swaps directions.
    for (size_t i = 0; i < path.path.size(); ++i)
        if (path.path[i].get() == item && path.directions[i]->direction == d) return true;
    return false;
}

int findIndex(const std::vector<Ref<TrackItem>>& items, const TrackItem* item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == item) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool TrainPathFinder::isLog() const {
    TrainController* tc = trainController.get();
    return tc && tc->isLog;
}

TrackItem* TrainPathFinder::ownItem() const { return getComponent<TrackItem>(); }

// Compares identity. An older search that overlaps a newer one fails this test and so leaves the
// component's mirrored fields alone.
bool TrainPathFinder::isCurrent(const SearchRun& run) const { return current_.get() == &run; }

// alive_ must be cleared before any sequence is stopped. Stopping one runs its Cleanup, which then
// returns at once, so it neither touches this object nor erases from runs_ while the loop below
// iterates over it.
TrainPathFinder::~TrainPathFinder() {
    *alive_ = false;
    // Searches run by another component (the track manager's pass) would
    // resume into a destroyed path finder.
    for (auto& run : runs_) {
        run->cancelled = true;
        Component* owner = run->owner.get();
        if (!owner || owner == this) continue;
        for (auto& b : run->branches) owner->stopSequence(b);
        owner->stopSequence(run->handle);
    }
}

void TrainPathFinder::onDestroy() {
    // Iterates over a copy: alive_ is still true here, so the Cleanup of a stopped search erases
    // its run from runs_ during the loop.
    for (auto& run : std::vector<std::shared_ptr<SearchRun>>(runs_)) {
        run->cancelled = true;
        Component* owner = run->owner.get();
        if (!owner || owner == this) continue;
        for (auto& b : run->branches) owner->stopSequence(b);
        owner->stopSequence(run->handle);
    }
}

void TrainPathFinder::endRun(SearchRun& run) {
    // Does nothing when the run has already left the list, so calling it twice for one run is
    // harmless.
    auto it = std::find_if(runs_.begin(), runs_.end(), [&](auto& r) { return r.get() == &run; });
    if (it != runs_.end()) runs_.erase(it);
}

// The run joins runs_ inside searchSequence, once the entry tests have passed, so a refused search
// leaves no trace. The owner decides which component's sequences carry the search and its
// branches.
SequenceHandle TrainPathFinder::findAllPaths(Component* owner) {
    if (!owner) owner = this;
    auto run = std::make_shared<SearchRun>();
    run->owner = Ref<Component>(owner);
    SequenceHandle h = owner->startSequence(searchSequence(run));
    run->handle = h;
    return h;
}

void TrainPathFinder::abandonSearches() {
    for (auto& run : std::vector<std::shared_ptr<SearchRun>>(runs_)) {
        // A search that has reserved its path is left to finish, as it still has to set the
        // signals and announce the path.
        if (run->reserved) continue;
        run->cancelled = true;
        if (Component* owner = run->owner.get()) {
            for (auto& b : run->branches) owner->stopSequence(b);
            owner->stopSequence(run->handle);
        }
        // The stopped sequence's clean-up has removed it already, unless its
        // owner was gone.
        endRun(*run);
        // Still set only if the Cleanup did not run, as when the owner was gone. Without this the
        // flag would stay up and block later searches.
        if (run->holdsFlag) {
            run->holdsFlag = false;
            if (isCurrent(*run)) {
                isFindingPath = false;
                pathFinder_threads = 0;
                pathFinderCoroutine = {};
            }
        }
    }
}

// Runs in phases with waits between them, so whatever was tested before a wait may have changed
// after it. That is why the train is fetched again, and why the two counters are compared before
// scoring and before reserving.
Co TrainPathFinder::searchSequence(std::shared_ptr<SearchRun> run) {
    TrainController* tc = trainController.get();
    // 1. Entry.
    if (!tc) co_return;
    // A half path passes these tests, because this search is what extends it. No wait lies between
    // the tests and setting isFindingPath, so two searches cannot both get through in the same
    // moment.
    if (tc->isReverse || tc->target_station == -1 || isFindingPath ||
        (selected_path && state == PathFinderState::full_path) || shortListingPath)
        co_return;

    runs_.push_back(run);
    current_ = run;
    isFindingPath = true;
    run->holdsFlag = true;
    // Gives the search phase free again; only the newest search speaks for
    // the component's flag.
    auto releaseFlag = [this, r = run.get()] {
        // holdsFlag makes this safe to repeat: each exit calls it, and the Cleanup finds nothing
        // left to give back.
        if (!r->holdsFlag) return;
        r->holdsFlag = false;
        if (isCurrent(*r)) {
            isFindingPath = false;
            pathFinder_threads = 0;
        }
    };
    // However the sequence ends (finished, stopped by a crossing, or failed),
    // it leaves the list of running searches and gives the flag back.
    struct Cleanup {
        TrainPathFinder* self;
        std::shared_ptr<bool> alive;
        // A raw pointer is enough: the sequence's own shared_ptr parameter outlives this local.
        SearchRun* run;
        ~Cleanup() {
            // Tested before self is used, since a sequence may be destroyed after its path finder.
            if (!*alive) return;
            if (run->holdsFlag) {
                run->holdsFlag = false;
                if (self->isCurrent(*run)) {
                    self->isFindingPath = false;
                    self->pathFinder_threads = 0;
                }
            }
            self->endRun(*run);
        }
    } cleanup{this, alive_, run.get()};

    co_await nextFrame();

    // 2. Launch.
    tc = trainController.get();
    if (!tc) co_return;
    // The path may have become full during the wait. It is then released completely and searched
    // afresh.
    if (selected_path && state == PathFinderState::full_path) {
        if (TrackManager* tm = GameController::trackManager.get()) tm->unsubscribeAll(*tc);
        else dropPath();
    }
    // Taken after the release above, which bumps these counters itself; taken before it, the
    // search would find its own candidates outdated.
    run->invalidationAtLaunch = invalidation_;
    run->reservationAtLaunch = reservation_;
    const int dest = tc->target_station;

    // Candidates of an earlier search that did not end in a reservation are scored again without a
    // new walk. This spares the walk while the train waits for others to clear the way.
    if (isPossibilitiesFound) {
        run->paths = paths;
        co_await nextFrame();
    } else {
        paths.clear();
        pathFinderCoroutine = {};
        // Set before the first branch starts, because that branch may run and end inside
        // startSequence; setting it afterwards would overwrite the lowered count and the wait
        // below would never end.
        run->threads = 1;
        pathFinder_threads = 1;
        TrackItem* startItem = ownItem();
        Direction dir = tc->direction;
        if (state == PathFinderState::half_path && selected_path && !selected_path->empty()) {
            // The extension continues from where the reserved path ends, in the
            // direction the path has there (it differs from the train's after a
            // switch that swaps directions).
            startItem = selected_path->last();
            dir = selected_path->directions.back()->direction;
        }
        Component* owner = run->owner.get();
        SequenceHandle b = owner ? owner->startSequence(FindPathInLoop(run, dest, std::make_shared<PathType>(),
                                                                       Ref<TrackItem>(startItem), dir))
                                 : SequenceHandle{};
        // A branch that never ran cannot lower the count itself.
        if (!b) run->threads = 0;
        run->branches.push_back(b);

        // 3. Wait for the branches.
        while (run->threads > 0) {
            // Each branch lowers the count when it ends, and forks raise it, so 0 means that the
            // whole tree of branches is done.
            if (isCurrent(*run)) pathFinder_threads = run->threads;
            co_await nextFrame();
        }
        if (run->lastBranch) {
            if (Component* o = run->owner.get()) o->stopSequence(run->lastBranch);
        }
        lastBranches_ = run->forks;
        lastCapped_ = run->capped;
        // Given back before scoring, so another search may start during the waits that follow. The
        // counter comparisons below keep two such searches from reserving over each other.
        releaseFlag();
        // Candidates walked while the train's reservations were released (or
        // it crossed an item) describe a network that has changed under them:
        // publishing them would let the next search reserve them unchecked.
        if (invalidation_ != run->invalidationAtLaunch) {
            if (isLog()) log::info("path finding done, candidates dropped: the train's holdings changed meanwhile");
            run->paths.clear();
            if (isCurrent(*run)) paths.clear();
            co_await nextFrame();
            co_return;
        }
        // An older search keeps its candidates to itself and scores them from its own list.
        if (isCurrent(*run)) {
            paths = run->paths;
            isPossibilitiesFound = true;
        }
        if (isLog()) log::info("path finding done");
        co_await nextFrame();
    }

    // 4. Score.
    if (invalidation_ != run->invalidationAtLaunch) {
        // Repeats the test made after the walk, since a crossing or release can fall into the
        // frame waited in between. It also covers reused candidates, which skip that first test.
        releaseFlag();
        co_await nextFrame();
        co_return;
    }
    // From here to the reservation there is no wait, so scoring, selection and permission all see
    // the same state of the network. A wait added in between would let another train take items
    // that were scored as free.
    shortListPaths(run->paths);

    // 5. Select.
    selected_path_temp = selectPath(run->paths);
    if (isCurrent(*run)) paths = run->paths;
    if (!selected_path_temp) {
        if (isLog()) log::info("route not selected");
        // isPossibilitiesFound stays set on this exit, so the next search can score the same
        // candidates again.
        setNextSignalToRed(false);
        releaseFlag();
        co_await nextFrame();
        co_return;
    }
    if (reservation_ != run->reservationAtLaunch) {
        // Another search of this train reserved (or a release dropped) the
        // path since this one began: its result no longer fits.
        if (isLog()) log::info("path search result dropped, the reserved path changed meanwhile");
        releaseFlag();
        co_await nextFrame();
        co_return;
    }
    // Set before permission is asked, so a crossing from now on no longer makes abandonSearches
    // stop this run halfway through.
    run->reserved = true;
    PathPtr found = selected_path_temp;
    isPossibilitiesFound = false;
    // Outdates the candidates of overlapping searches: one launched at count 7 now reads 8 and
    // drops its result. This run does not compare the counter again.
    ++invalidation_;
    // The first item is where the walk began: the train's own item or, for an extension, the
    // platform that already ends the reserved path. Left in, that platform would stand in the path
    // twice.
    if (!found->empty()) found->removeAt(0);
    found->removeTrains();
    tc = trainController.get();
    if (!found->empty() && found->item(0) && found->item(0)->trackItemType == TrackItemType::station && tc) {
        TrackItem* first = found->item(0);
        TrackItem* nextStation = tc->is_item_exist[index(TrackItemType::station)]
                                     ? tc->track_item[index(TrackItemType::station)].get()
                                     : nullptr;
        if (first != nextStation)
            log::exception("train" + name() + (nextStation ? "station not the same " : "station not found ") +
                               first->name(),
                           "TrainPathFinder.findAllPaths");
    }
    // For an extension, found holds just the added stretch, so the items reserved earlier are not
    // requested again.
    getPermissionForPath(*found);
    if (state == PathFinderState::half_path && selected_path) {
        // Both lists grow together, because readers pair path[i] with directions[i].
        for (size_t i = 0; i < found->path.size(); ++i) {
            selected_path->path.push_back(found->path[i]);
            selected_path->directions.push_back(found->directions[i]);
        }
    } else {
        selected_path = found;
    }
    // Taken from the new stretch: an extension that ends at another platform on the way leaves the
    // state at half_path, and a later search can extend it again.
    state = found->isFullyFound ? PathFinderState::full_path : PathFinderState::half_path;
    ++reservation_;
    co_await nextFrame();

    // 6. Announce.
    try {
        // Failing to set the signals must not stop the announcement, or the train would hold its
        // path without being told of it.
        refreshPath();
    } catch (...) {
        log::info(exceptionText(std::current_exception()));
    }
    train_state = PathFinderStatus::running;
    // The path may have been dropped during the wait or by the refresh, and then there is nothing
    // to announce.
    if (selected_path) pathFoundEvent.raise();
    // After a walk the flag was given back long ago and this does nothing; with reused candidates
    // the search still holds it until here.
    releaseFlag();
    co_await nextFrame();
}

Co TrainPathFinder::FindPathInLoop(std::shared_ptr<SearchRun> run, int dest, PathPtr path,
                                   Ref<TrackItem> current_node, Direction direction) {
    // Lowers the count however the branch ends, including when it is stopped during a wait. A
    // branch whose body never started has no such local, so whoever starts a branch corrects the
    // count in that case.
    struct Lower {
        SearchRun* run;
        ~Lower() { --run->threads; }
    } lower{run.get()};

    if (!current_node.get() || run->cancelled) co_return;
    // Within the search's per-frame share a fork walks at once; beyond it,
    // it waits its turn (waiting branches resume in the order they began
    // waiting, so the search still finds its candidates in a fixed order).
    for (;;) {
        // With 100 branches ready in one frame, 48 walk in it, 48 in the next and 4 in the third.
        // The first branch of a new frame resets the count.
        const int64_t frame = world().time().frameCount;
        if (run->walkFrame != frame) {
            run->walkFrame = frame;
            run->walkedThisFrame = 0;
        }
        if (run->walkedThisFrame < kBranchesPerFrame) break;
        co_await nextFrame();
        if (run->cancelled) co_return;
    }
    ++run->walkedThisFrame;
    // Read again because the item may have gone while the branch waited its turn.
    TrackItem* start = current_node.get();
    if (!start) co_return;
    TrackManager* tm = GameController::trackManager.get();
    if (!tm) co_return;
    TrackType* track = tm->trackOf(start->connected_track.get());
    if (!track) co_return;
    if (revisits(*path, start, direction)) co_return;

    const bool fwd = direction == Direction::forward;
    const int step = fwd ? 1 : -1;
    int i = findIndex(track->track_items, start);
    if (i < 0) co_return;
    // The start is added whatever it is, even the train's own vehicle item; searchSequence removes
    // it from the chosen path.
    path->Add(start, direction);

    for (i += step;; i += step) {
        if (run->cancelled) co_return;
        auto& items = track->track_items;
        if (i < 0 || i >= static_cast<int>(items.size())) co_return;  // the track ends here
        TrackItem* item = items[i].get();
        // Vehicles do not block the walk. Those standing next to a platform are judged in
        // shortListPaths, when their places are current.
        if (!item || item->isVehicle()) continue;
        // Testing switch ends is enough to stop endless rounds: along one track the index moves
        // one way only, so a path can come back just by way of a switch.
        if (item->trackItemType == TrackItemType::trackchange && revisits(*path, item, direction)) co_return;
        path->Add(item, direction);
        switch (item->trackItemType) {
            case TrackItemType::station: {
                auto* pc = item->getComponent<PlatformController>();
                // A platform facing the other way is passed like a plain item: the break leaves
                // the switch statement, not the walk.
                if (!pc || pc->direction != direction) break;
                if (pc->station_id == dest) {
                    path->isFullyFound = true;
                    // A copy is stored, so the candidate shares no list with the branch that found
                    // it.
                    run->paths.push_back(std::make_shared<PathType>(*path));
                    co_return;
                }
                if (!pc->reaches(dest)) co_return;
                // A half path needs something between its start and this platform: start, signal,
                // platform makes 3 and is kept, while start and platform alone make 2 and the walk
                // goes on.
                if (path->size() >= 3) {
                    path->isFullyFound = false;
                    run->paths.push_back(std::make_shared<PathType>(*path));
                    co_return;
                }
                break;
            }
            case TrackItemType::Signal: {
                auto* sc = item->getComponent<SignalController>();
                // A signal for the other direction closes this way to the branch. One that serves
                // both directions, or has no SignalController, lets it pass.
                if (sc && sc->direction != Direction::both && sc->direction != direction) co_return;
                break;
            }
            case TrackItemType::trackchange: {
                // The fork gets its own copy of the path, because this branch goes on along the
                // same track and keeps adding to its own.
                handleTrackChangeItem(run, dest, std::make_shared<PathType>(*path), item, direction);
                // A Ref rather than the bare pointer, so that an item destroyed during the wait is
                // noticed.
                Ref<TrackItem> at(item);
                co_await nextFrame();
                if (run->cancelled || !at) co_return;
                // Vehicles move in and out of the list while the branch waits:
                // carry on from the switch item's current place.
                i = findIndex(track->track_items, at.get());
                if (i < 0) co_return;
                break;
            }
            default: break;
        }
    }
}

void TrainPathFinder::handleTrackChangeItem(const std::shared_ptr<SearchRun>& run, int dest, const PathPtr& path,
                                            TrackItem* current_node, Direction direction) {
    bool counted = false;
    try {
        // The name tells the two ends apart: CP000 is end 0 and other names count as end 1.
        // Renaming such an item would make the search look up the wrong end.
        const bool first = current_node->name() == "CP000";
        GameObject* parent = current_node->gameObject().parent();
        ConnectingTrack& ct = deref(parent ? parent->getComponent<ConnectingTrack>() : nullptr);
        const size_t end = first ? 0 : 1;
        // The switch can be entered from this end only in the direction listed for it. Otherwise
        // nothing is forked and the calling branch just goes straight on.
        if (ct.directionCompatible.size() <= end || direction != ct.directionCompatible[end]) return;
        // With swapped directions, a branch that enters going forward walks the other track
        // backward.
        Direction d = ct.isSwappedDirection ? opposite(direction) : direction;
        TrackItem* other = ct.connectedTrackItems[first ? 1 : 0].get();
        // At the cap the switch is not entered, but branches already walking carry on, so the
        // search still ends with the candidates it can reach. The warning appears once per search.
        if (branchCap > 0 && run->forks >= branchCap) {
            if (!run->capped)
                log::warning("path search of " + name() + " stopped forking at " + std::to_string(branchCap) +
                             " branches");
            run->capped = true;
            return;
        }
        Component* owner = run->owner.get();
        if (!owner) return;
        ++run->forks;
        ++run->threads;
        // Tells the catch below that this fork's share of threads is still raised. Left raised, it
        // would keep the search waiting for a branch that does not exist.
        counted = true;
        // A missing other end needs no test here: the new branch sees the null item and ends at
        // once.
        SequenceHandle h = owner->startSequence(FindPathInLoop(run, dest, path, Ref<TrackItem>(other), d));
        if (!h) {
            // The branch never ran, so it cannot lower the count itself.
            --run->threads;
            counted = false;
            return;
        }
        run->branches.push_back(h);
        run->lastBranch = h;
        if (isCurrent(*run)) pathFinderCoroutine = h;
    } catch (...) {
        if (counted) --run->threads;
        log::info("trach changer handling error" + (current_node ? current_node->name() : std::string()) + "\n" +
                  exceptionText(std::current_exception()));
    }
}

void TrainPathFinder::FindPath(int dest, PathPtr path, TrackItem* current_node, Direction direction) {
    int forks = 0;
    // The fork count starts at 0 for each call and is shared by all its branches, so the cap
    // applies to the call as a whole.
    findPathStep(dest, path ? std::move(path) : std::make_shared<PathType>(), current_node, direction, forks);
}

// One call per branch, stepping item by item along the neighbour links in a
// loop: a call (or a sequence) per item would nest as deep as the track is long.
void TrainPathFinder::findPathStep(int dest, PathPtr path, TrackItem* node, Direction direction, int& forks) {
    // Only these two directions have a neighbour link, and the value is used as an index into the
    // links below.
    if (direction != Direction::forward && direction != Direction::backward) return;
    while (node) {
        if (node->trackItemType == TrackItemType::trackchange && revisits(*path, node, direction)) return;
        path->Add(node, direction);
        if (node->trackItemType == TrackItemType::station) {
            auto* pc = node->getComponent<PlatformController>();
            if (pc && pc->direction == direction && pc->station_id == dest) {
                if (isLog()) log::info("station found in path finding " + node->name());
                auto found = std::make_shared<PathType>(*path);
                found->isFullyFound = true;
                paths.push_back(found);
                return;
            }
        } else if (node->trackItemType == TrackItemType::trackchange) {
            ConnectingTrack* ct = node->parentSwitch();
            const bool first = node->name() == "CP000";
            const size_t end = first ? 0 : 1;
            if (ct && ct->directionCompatible.size() > end && ct->directionCompatible[end] == direction &&
                (branchCap <= 0 || forks < branchCap)) {
                ++forks;
                // The fork is walked to its end before this branch continues, so its candidates
                // come first. Calls nest one level per switch taken, not per item.
                findPathStep(dest, std::make_shared<PathType>(*path), ct->connectedTrackItems[first ? 1 : 0].get(),
                             ct->isSwappedDirection ? opposite(direction) : direction, forks);
            }
        }
        // Follows the links that TrackType::setReference keeps. A null link marks the end of the
        // track and ends the branch.
        node = node->adjacent_track_items[static_cast<size_t>(index(direction))].get();
    }
}

// ---------------------------------------------------------------- scoring

void TrainPathFinder::setPathState(std::vector<PathPtr>& candidates, PathSelectState s, size_t i) {
    // The state moves only to a higher enum value, so a finding made later on the path cannot
    // replace a higher one made earlier.
    if (i >= candidates.size() || !candidates[i]->path_details) return;
    auto& d = *candidates[i]->path_details;
    if (static_cast<int>(s) > static_cast<int>(d.path_state)) d.path_state = s;
}

// Fills path_details for each candidate and then sorts the list in place; selectPath relies on
// both.
void TrainPathFinder::shortListPaths(std::vector<PathPtr>& candidates) {
    shortListingPath = true;
    TrainController* tc = trainController.get();
    auto holdersOf = [&](TrackItem* item, PathDetails& d, size_t idx) {
        int n = item->getSubscribedNumber();
        if (n <= 0) return;
        d.setMaxSubs(n);
        // Counts held items, not holders: items with 2, 0 and 1 holders add 2 here, while the name
        // list may gain three entries, repeats included.
        d.total_subscription += 1;
        setPathState(candidates, PathSelectState::subscription, idx);
        for (int h = 0; h < n; ++h)
            if (TrackItem* holder = item->getSubscribedItem(h)) d.trains.push_back(holder->name());
        // Overwritten at each held item, so it ends up naming the first holder of the last one
        // scanned, over all candidates. selectPath clears it when it finds a free path.
        if (TrackItem* first = item->getSubscribedItem(0)) dependantTrain = Ref<TrainController>(first->getTrainController());
    };
    auto otherVehicle = [&](TrackItem* n) -> TrainController* {
        // Gives null for a non-vehicle, for this train itself and for a vehicle without a
        // controller, so none of these blocks a platform.
        if (!n || !n->isVehicle()) return nullptr;
        TrainController* other = n->getTrainController();
        return other == tc ? nullptr : (other ? other : nullptr);
    };
    for (size_t idx = 0; idx < candidates.size(); ++idx) {
        PathType& cand = *candidates[idx];
        cand.stations.clear();
        // Made anew each time: reused candidates are scored again, and old counts would otherwise
        // add up.
        cand.path_details = std::make_shared<PathDetails>();
        PathDetails& d = *cand.path_details;
        TrackItem* lastItem = cand.last();
        auto* lastPlatform = lastItem ? lastItem->getComponent<PlatformController>() : nullptr;
        const std::string platformText = lastPlatform ? std::to_string(lastPlatform->platform_id) : std::string();
        // Starts at 1 because item 0 is where the train or its reserved path already stands; a
        // platform held by this very train would otherwise rule out its own extension.
        for (size_t j = 1; j < cand.path.size(); ++j) {
            TrackItem* item = cand.item(j);
            if (!item) continue;
            bool stop = false;
            switch (item->trackItemType) {
                case TrackItemType::trackchange: {
                    holdersOf(item, d, idx);
                    TrackItem* prev = cand.item(j - 1);
                    // Two neighbouring items under the same parent are the two ends of one switch,
                    // so the path turns there and counts one change. A single end passed straight
                    // on counts none.
                    if (prev && prev->trackItemType == TrackItemType::trackchange &&
                        prev->gameObject().parent() == item->gameObject().parent())
                        d.track_changes += 1;
                    break;
                }
                case TrackItemType::Signal: holdersOf(item, d, idx); break;
                case TrackItemType::station: {
                    // A platform that is held or has another train beside it rules the candidate
                    // out, whereas a held signal or switch just makes it score worse.
                    if (item->getSubscribedNumber() > 0) {
                        if (isLog()) {
                            TrackItem* h = item->getSubscribedItem(0);
                            log::info(std::to_string(idx) + "not selected, station subscribed by train" +
                                      (h ? h->name() : std::string()) + "   platform:" + platformText);
                        }
                        setPathState(candidates, PathSelectState::no_way, idx);
                        stop = true;
                        break;
                    }
                    TrainController* blocker = nullptr;
                    try {
                        // Looks at the platform's direct neighbour on each side. A failure is
                        // logged and counts as no vehicle on that side.
                        blocker = otherVehicle(item->adjacent_track_items[index(Direction::forward)].get());
                    } catch (...) {
                        log::info(exceptionText(std::current_exception()));
                    }
                    if (!blocker) {
                        try {
                            blocker = otherVehicle(item->adjacent_track_items[index(Direction::backward)].get());
                        } catch (...) {
                            log::info("Exception at" + item->name() + "  train:" + name());
                            log::info(exceptionText(std::current_exception()));
                        }
                    }
                    if (blocker) {
                        if (isLog())
                            log::info(std::to_string(idx) + "not selected due to Station with train nearby" +
                                      blocker->name() + "   platform:" + platformText);
                        setPathState(candidates, PathSelectState::no_way, idx);
                        stop = true;
                    }
                    break;
                }
                default: break;
            }
            if (stop) break;
        }
    }
    if (isLog()) log::info("number of paths shortlisted:" + std::to_string(candidates.size()));
    // Fewest holders on one item first, then fewest held items, then fewest
    // turns; equal scores keep the order in which the search found them.
    std::stable_sort(candidates.begin(), candidates.end(), [](const PathPtr& a, const PathPtr& b) {
        // The keys rank strictly: 1 holder at most on 4 held items comes before 2 holders on a
        // single item. path_state plays no part in the order.
        const PathDetails& x = *a->path_details;
        const PathDetails& y = *b->path_details;
        if (x.max_subscriptions != y.max_subscriptions) return x.max_subscriptions < y.max_subscriptions;
        if (x.total_subscription != y.total_subscription) return x.total_subscription < y.total_subscription;
        return x.track_changes < y.track_changes;
    });
    shortListingPath = false;
}

PathPtr TrainPathFinder::selectPath(std::vector<PathPtr>& candidates) {
    TrainController* tc = trainController.get();
    if (!tc) return nullptr;
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const PathPtr& c) {
                                        // Half paths skip the platform type test, as they end at a
                                        // platform on the way and not at the target.
                                        if (!c->isFullyFound) return false;
                                        TrackItem* last = c->last();
                                        auto* pc = last ? last->getComponent<PlatformController>() : nullptr;
                                        if (!pc) return false;
                                        return pc->platformType != PlatformType::both &&
                                               pc->platformType != tc->platformType;
                                    }),
                     candidates.end());
    // A free candidate wins over a held one whatever its place in the order; among free ones the
    // best score comes first.
    for (auto& c : candidates)
        if (c->path_details && c->path_details->path_state == PathSelectState::free) {
            dependantTrain = nullptr;
            return c;
        }
    for (auto& c : candidates) {
        if (!c->path_details) continue;
        PathDetails& d = *c->path_details;
        bool acceptable = false;
        if (d.path_state == PathSelectState::subscription) {
            d.makeDisticnt();
            acceptable = d.trains.size() < static_cast<size_t>(kMaxHolderNames);
        }
        // Works on a copy, so that a candidate ruled out as no_way keeps its own name list
        // unchanged.
        PathDetails distinct = d;
        distinct.makeDisticnt();
        // A train that is not the player's gives up at the first candidate that is ruled out or
        // has 3 or more distinct holders; with 2 it takes the path and queues. The player's train
        // moves on past a ruled-out candidate and accepts up to 99 names.
        if ((!acceptable || distinct.trains.size() >= static_cast<size_t>(kAiMaxHolders)) && !tc->isPlayer)
            return nullptr;
        if (acceptable) return c;
    }
    // The caller answers a null result by setting the next signal to red.
    return nullptr;
}

}  // namespace vk
