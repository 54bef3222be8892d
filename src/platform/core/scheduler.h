#pragma once
// The world's scheduler of timed sequences. Game code starts sequences through
// Component::startSequence and never talks to the scheduler directly; the
// World drives it from the frame loop.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/sequence.h"

namespace vk {

class Component;
class World;

// One running sequence: the root coroutine frame (which owns any frames it is
// running inline) and who waits for it.
struct SequenceState : std::enable_shared_from_this<SequenceState> {
    Scheduler* scheduler = nullptr;
    Component* owner = nullptr;
    std::coroutine_handle<Co::promise_type> root;
    size_t ownerSlot = 0;       // index in the owner's list, for O(1) removal
    uint64_t parkId = 0;        // changes every time the sequence parks; stale queue entries are skipped
    int resuming = 0;           // > 0 while its code runs
    bool ended = false;
    bool stopRequested = false;
    // Sequences parked on `co_await handle` of this one.
    std::vector<std::pair<std::shared_ptr<SequenceState>, std::coroutine_handle<>>> waiters;
    ~SequenceState();
};

class Scheduler {
public:
    explicit Scheduler(World& world) : world_(world) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    World& world() const { return world_; }

    // Creates the sequence and runs it at once up to its first wait.
    SequenceHandle start(Component& owner, Co co);
    // Ends the sequence (and what it runs inline). A sequence that stops
    // itself ends at its next wait.
    void stop(const std::shared_ptr<SequenceState>& s);

    // Frame phases, called by the World.
    void resumeAfterUpdates();  // frame, seconds and until waits; then ended-handle waiters
    void resumeEndOfFrame();

    // Number of parked sequences (for tests and diagnostics).
    size_t parkedCount() const;

    // ---- Used by the awaitables.
    enum class Kind : uint8_t { Frame, Seconds, UnscaledSeconds, Until, EndOfFrame, Ready };
    void park(SequenceState& s, std::coroutine_handle<> h, Kind kind, double due = 0,
              std::function<bool()> cond = {});
    void parkOnHandle(SequenceState& awaiting, std::coroutine_handle<> h, SequenceState& target);

private:
    struct Entry {
        std::shared_ptr<SequenceState> seq;
        std::coroutine_handle<> frame;
        uint64_t parkId;
        int64_t frameStamp;  // frame in which it began waiting
        double due;
        Kind kind;
        std::function<bool()> cond;
    };
    void resume(const std::shared_ptr<SequenceState>& s, std::coroutine_handle<> h);
    void finish(const std::shared_ptr<SequenceState>& s);
    bool ready(Entry& e);

    World& world_;
    std::vector<Entry> afterUpdates_, afterUpdatesNext_;
    std::vector<Entry> endOfFrame_;
    std::vector<Entry> readyQueue_;
    bool inAfterUpdates_ = false;
    bool inEndOfFrame_ = false;
};

}  // namespace vk
