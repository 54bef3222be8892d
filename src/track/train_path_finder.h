#pragma once
// One train's path finder: searches the network for paths to the train's
// target station, scores and selects one, reserves it, sets the signals along
// it, releases what the train passes, answers the drivers' look-ahead queries
// and keeps the path alive on its own refresh timer.
//
// A search is a timed sequence that forks one branch sequence at every switch
// end it can enter. Each search keeps its own branch count, candidate list and
// branch handles (SearchRun), so two searches of one train that overlap in
// time cannot corrupt each other; the component's fields (isFindingPath,
// pathFinder_threads, paths, pathFinderCoroutine) mirror the newest search.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "shared/track_types.h"
#include "track/path_records.h"

namespace vk {

class TrackItem;
class TrainController;
class ConnectingTrack;

using FindPathDelegate = std::function<void()>;
using TrackItemCrossed = std::function<void(TrackItem*)>;

class TrainPathFinder : public Component {
    VK_COMPONENT(TrainPathFinder)
public:
    static void describe(Fields<TrainPathFinder>&) {}
    TrainPathFinder() = default;
    ~TrainPathFinder() override;

    // ---- Search limits
    // Most branches one search may fork. Passing loops in series double the
    // candidates per loop (k loops fork 2 (2^k - 1) branches); the cap keeps
    // every candidate of up to 10 loops in series and bounds the memory and
    // the scoring frame of a badly meshed network. 0 means no cap (tests and
    // benchmarks only).
    static constexpr int kDefaultBranchCap = 2048;
    inline static int branchCap = kDefaultBranchCap;
    // Most branches of one search that start walking in one frame; the rest
    // wait for a later frame, so a search that forks widely spreads its walk
    // over frames instead of doing it all in the frame that met the switches.
    static constexpr int kBranchesPerFrame = 48;

    // Limits of the selection rules and the refresh timer.
    static constexpr int kMaxHolderNames = 100;
    static constexpr int kAiMaxHolders = 3;
    static constexpr size_t kShortHalfPath = 6;
    static constexpr float kTurnWait = 4.0f;
    static constexpr float kHeldExtraMin = 1.1f;
    static constexpr float kHeldExtraMax = 2.2f;
    static constexpr float kPathlessPoll = 2.0f;
    // Unmarked pathless wait after which the train asks for a re-pathing pass.
    static constexpr float kPathlessRepass = 30.0f;

    // ---- Fields
    bool isTempTarget = false;  // declared; nothing uses it
    int32_t temp_target = 0;    // declared; nothing uses it
    Ref<TrainController> trainController;
    RefreshState refreshState = RefreshState::needs_refresh;
    PathFinderState state = PathFinderState::no_path;
    std::vector<PathPtr> paths;  // candidates of the last search
    std::string reason;
    PathPtr selected_path;       // reserved items ahead of the train, none without a path
    PathPtr selected_path_temp;  // the last selection, before reservation
    PathFinderStatus train_state = PathFinderStatus::no_path;
    Ref<TrainController> dependantTrain;
    Event<> pathFoundEvent;
    int32_t pathFinder_threads = 0;
    bool isPossibilitiesFound = false;
    bool isFindingPath = false;
    Event<TrackItem*> trackItemCrossed;
    Event<TrackItem*> trackItemCrossedInPath;
    bool shortListingPath = false;
    SequenceHandle pathFinderCoroutine;

    // ---- Search
    // Starts a search for the train as a timed sequence of `owner` (this path
    // finder when none: the refresh timer; the track manager's pass passes
    // itself). Returns the search's handle; it may already have ended.
    SequenceHandle findAllPaths(Component* owner = nullptr);
    // Stops every search of this train that has not reserved its path yet,
    // with all their branches, whichever component runs them. The refresh
    // timer is not touched.
    void abandonSearches();
    // The older item-by-item branch, which no search starts: from
    // `current_node` it follows each item's neighbour in `direction`, appends
    // every item, forks through every switch end it may enter (as a search
    // branch does, within the branch cap and never through the same switch
    // end twice in one direction), and adds a copy of the path to `paths` at
    // a platform of `dest` facing `direction`, where that branch ends. It has
    // no waits, so it runs to its end within the call; `path` may be none.
    void FindPath(int dest, PathPtr path, TrackItem* current_node, Direction direction);
    // Always false; nothing calls it.
    bool FindIfPathExists(TrackItem* sttion, Direction direction) const {
        (void)sttion;
        (void)direction;
        return false;
    }
    // Number of searches of this train still running (for tests).
    size_t runningSearches() const { return runs_.size(); }
    // Branches forked by the newest search, and whether it hit the cap.
    int lastSearchBranches() const { return lastBranches_; }
    bool lastSearchCapped() const { return lastCapped_; }

    // ---- Scoring and selection (run synchronously by a search)
    void shortListPaths(std::vector<PathPtr>& candidates);
    void setPathState(std::vector<PathPtr>& candidates, PathSelectState s, size_t i);
    PathPtr selectPath(std::vector<PathPtr>& candidates);

    // ---- Reservation, signal setting and release
    void getPermissionForPath(const PathType& current_path);
    void refreshPath();
    void setNextSignalToRed(bool isSelected);
    void track_item_crossed(TrackItem* item, TrackItem* _train);
    void itemCrossed(TrackItem* _item);
    void ItemCrossedEvent(TrackItem* _item) { trackItemCrossed.raise(_item); }
    TrackItem* getNextItem(const TrackItem* from) const;
    TrackItem* getFirstSubscribedItem() const;
    static bool checkIfSubscribedBefore(const TrackItem* train1, const TrackItem* train2, const TrackItem* item);

    // ---- Queries
    TrackItem* getNextSignalItem() const;
    TrackItem* getNextSpeedLimitItem() const;
    TrackItem* getNextStationItem() const;
    TrackItem* getNextTrackChangeItem() const;
    bool checkIfForward(const TrackItem* _item) const;
    float getDistanceToStation() const;
    float getDistanceToSignal() const;
    float getDistanceToSpeedLimitItem() const;
    float getDistanceToTrackChangeItem(const TrackItem* _item) const;
    float getDistanceToTrackChangeItem() const;

    // ---- Lifecycle
    // The endless refresh timer; started once the scene is initialised.
    Co refreshTimer();
    // One turn of the timer's work (exposed for tests).
    void refreshTurn();
    bool timerRunning() const { return timer_.running(); }

    // Drops the reserved path (after everything it held was released):
    // no_path, no selected path, candidates no longer valid.
    void dropPath();

    // The train's own track item (the engine's front point).
    TrackItem* ownItem() const;
    // The path finder's object name, which is the train's name.
    const std::string& trainName() const { return name(); }

protected:
    void start() override;
    void onDestroy() override;

private:
    struct SearchRun;
    Co searchSequence(std::shared_ptr<SearchRun> run);
    Co FindPathInLoop(std::shared_ptr<SearchRun> run, int dest, PathPtr path, Ref<TrackItem> current_node,
                      Direction direction);
    void handleTrackChangeItem(const std::shared_ptr<SearchRun>& run, int dest, const PathPtr& path,
                               TrackItem* current_node, Direction direction);
    void findPathStep(int dest, PathPtr path, TrackItem* node, Direction direction, int& forks);
    Co startUp();
    bool isCurrent(const SearchRun& run) const;
    void endRun(SearchRun& run);
    bool isLog() const;
    // Red, unless another train holds the signal first: a later holder must
    // not stop the train whose turn it is.
    void setRedIfOurs(TrackItem* signalItem, const std::string& name);
    float pathLength(size_t startIndex, const TrackItem* target, bool ruleB, bool& found) const;

    std::vector<std::shared_ptr<SearchRun>> runs_;  // running searches, oldest first
    std::shared_ptr<SearchRun> current_;            // the newest search
    uint64_t invalidation_ = 0;  // bumped by every crossing and release
    uint64_t reservation_ = 0;   // bumped whenever the reserved path is replaced, extended or dropped
    int lastBranches_ = 0;
    bool lastCapped_ = false;
    SequenceHandle timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

};

}  // namespace vk
