/*
 * Runs timed sequences as coroutines. Awaiting a wait hands the suspended frame to the Scheduler,
 * which queues it and resumes it in a later phase; awaiting a Co runs it inline as part of the
 * same sequence. Each park gives the sequence a new parkId, and a queue entry whose id no longer
 * matches is skipped, so nothing has to be removed from the queues when a sequence ends. Whether a
 * sequence returns, throws or is stopped, it ends in Scheduler::finish, which frees the frame,
 * leaves the owner's list and wakes the waiters.
 */
#include "platform/core/sequence.h"

#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scheduler.h"
#include "platform/core/world.h"

namespace vk {

namespace {
// Finds the sequence behind a type-erased handle. The cast is unchecked, so waits may be awaited
// only in coroutines whose promise is Co::promise_type. The pointer is set by Scheduler::start, or
// by Co::await_suspend for inline calls.
SequenceState& sequenceOf(std::coroutine_handle<> h) {
    auto typed = std::coroutine_handle<Co::promise_type>::from_address(h.address());
    SequenceState* s = typed.promise().sequence;
    if (!s) throw std::logic_error("a wait was awaited outside a started sequence");
    return *s;
}
}  // namespace

// ---- Co

Co& Co::operator=(Co&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Co::~Co() {
    if (h_) h_.destroy();
}

// Starts the inner coroutine by returning its handle, without going through the scheduler. It
// takes over the caller's sequence, so a wait inside it parks the whole sequence, and it remembers
// the caller as its continuation.
std::coroutine_handle<> Co::await_suspend(std::coroutine_handle<> awaiting) {
    auto parent = std::coroutine_handle<promise_type>::from_address(awaiting.address());
    h_.promise().sequence = parent.promise().sequence;
    h_.promise().continuation = awaiting;
    return h_;
}

// Rethrows an inner failure in the awaiting coroutine, which can catch it like one from a normal
// call.
void Co::await_resume() {
    if (h_ && h_.promise().error) {
        auto e = h_.promise().error;
        h_.promise().error = nullptr;
        std::rethrow_exception(e);
    }
}

// Goes back to the awaiting coroutine if there is one. The root has none, and the no-op handle
// returns control to Scheduler::resume.
std::coroutine_handle<> Co::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    if (auto c = h.promise().continuation) return c;
    return std::noop_coroutine();
}

// ---- Handles and waits

bool SequenceHandle::running() const { return state_ && !state_->ended; }

void SequenceHandle::await_suspend(std::coroutine_handle<> h) {
    SequenceState& awaiting = sequenceOf(h);
    awaiting.scheduler->parkOnHandle(awaiting, h, *state_);
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) {
    SequenceState& s = sequenceOf(h);
    const Time& t = s.scheduler->world().time();
    // The due time is absolute: waiting 2 seconds at time 10 gives 12. It must come from the clock
    // that ready() compares it with.
    if (unscaled)
        s.scheduler->park(s, h, Scheduler::Kind::UnscaledSeconds, t.unscaledTime + seconds);
    else
        s.scheduler->park(s, h, Scheduler::Kind::Seconds, t.time + seconds);
}

void WaitFrame::await_suspend(std::coroutine_handle<> h) {
    SequenceState& s = sequenceOf(h);
    s.scheduler->park(s, h, Scheduler::Kind::Frame);
}

void WaitEndOfFrame::await_suspend(std::coroutine_handle<> h) {
    SequenceState& s = sequenceOf(h);
    s.scheduler->park(s, h, Scheduler::Kind::EndOfFrame);
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) {
    SequenceState& s = sequenceOf(h);
    s.scheduler->park(s, h, Scheduler::Kind::Until, 0, condition);
}

// ---- Scheduler

SequenceState::~SequenceState() {
    if (root) root.destroy();
}

Scheduler::~Scheduler() {
    // Frames still parked here belong to owners that are already gone; the
    // states free them.
    afterUpdates_.clear();
    endOfFrame_.clear();
    readyQueue_.clear();
}

SequenceHandle Scheduler::start(Component& owner, Co co) {
    Co::Handle h = co.release();
    if (!h) return {};
    auto s = std::make_shared<SequenceState>();
    s->scheduler = this;
    s->owner = &owner;
    s->root = h;
    // A raw pointer, because the state owns the frame; a shared one would keep both alive forever.
    h.promise().sequence = s.get();
    s->ownerSlot = owner.sequences_.size();
    // Listed before the first run, since the sequence may end during it and finish() then looks
    // for it in this list.
    owner.sequences_.push_back(s);
    resume(s, h);
    return SequenceHandle(s);
}

// Runs the sequence until it next suspends, then ends it if it has returned or was told to stop.
// The caller's shared pointer must keep the state alive throughout.
void Scheduler::resume(const std::shared_ptr<SequenceState>& s, std::coroutine_handle<> h) {
    ++s->resuming;
    h.resume();
    --s->resuming;
    if (s->resuming == 0 && (s->stopRequested || (s->root && s->root.done()))) finish(s);
}

void Scheduler::finish(const std::shared_ptr<SequenceState>& s) {
    if (s->ended) return;
    // Set before anything else, so that a nested call made while the frame is destroyed returns at
    // once.
    s->ended = true;
    ++s->parkId;
    std::shared_ptr<SequenceState> keep = s;  // the owner's list may hold the last reference
    if (s->root) {
        // Reported before the frame is destroyed, because the exception is stored in its promise.
        if (s->root.done() && s->root.promise().error) {
            std::string where = "sequence";
            if (s->owner) {
                where += " of ";
                where += s->owner->typeName();
            }
            try {
                std::rethrow_exception(s->root.promise().error);
            } catch (const std::exception& e) {
                log::exception(e, where);
            } catch (...) {
                log::exception("unknown exception", where);
            }
        }
        auto root = s->root;
        // Cleared first, so that code run by destructors in the frame does not find a handle to a
        // frame being destroyed.
        s->root = nullptr;
        root.destroy();
    }
    if (Component* owner = s->owner) {
        auto& list = owner->sequences_;
        size_t i = s->ownerSlot;
        if (i < list.size() && list[i] == s) {
            // Fills the gap with the last entry: ending A in [A, B, C] gives [C, B], and C's slot
            // becomes 0. The list is therefore not in starting order.
            if (i + 1 != list.size()) {
                list[i] = std::move(list.back());
                list[i]->ownerSlot = i;
            }
            list.pop_back();
        }
        s->owner = nullptr;
    }
    // Waiters are queued, not resumed here, so their code does not run in the middle of this
    // cleanup or of whoever called stop().
    for (auto& [w, frame] : s->waiters)
        if (!w->ended) {
            ++w->parkId;
            readyQueue_.push_back(Entry{w, frame, w->parkId, 0, 0, Kind::Ready, {}});
        }
    s->waiters.clear();
}

void Scheduler::stop(const std::shared_ptr<SequenceState>& s) {
    if (!s || s->ended) return;
    // A running frame must not be destroyed, so this only leaves a request for resume() to act on.
    if (s->resuming > 0) {
        s->stopRequested = true;  // ends when its code next waits or returns
        return;
    }
    finish(s);
}

void Scheduler::park(SequenceState& s, std::coroutine_handle<> h, Kind kind, double due, std::function<bool()> cond) {
    if (s.ended || s.stopRequested) return;  // resume() ends it when control comes back
    // Makes older queue entries of this sequence stale.
    uint64_t id = ++s.parkId;
    Entry e{s.shared_from_this(), h, id, world_.time().frameCount, due, kind, std::move(cond)};
    if (kind == Kind::EndOfFrame)
        endOfFrame_.push_back(std::move(e));
    else if (kind == Kind::Ready)
        readyQueue_.push_back(std::move(e));
    else
        afterUpdates_.push_back(std::move(e));
}

void Scheduler::parkOnHandle(SequenceState& awaiting, std::coroutine_handle<> h, SequenceState& target) {
    if (awaiting.ended || awaiting.stopRequested) return;
    if (&awaiting == &target || target.ended) {
        // Waiting for itself would never end; carry on at the next resume phase.
        park(awaiting, h, Kind::Ready);
        return;
    }
    // No queue entry is made yet; finish() of the target creates it.
    ++awaiting.parkId;
    target.waiters.emplace_back(awaiting.shared_from_this(), h);
}

bool Scheduler::ready(Entry& e) {
    const Time& t = world_.time();
    // Even a wait of 0 seconds begun in frame 7 resumes in frame 8 at the earliest.
    if (e.frameStamp >= t.frameCount) return false;  // began waiting this frame
    switch (e.kind) {
        case Kind::Frame: return true;
        case Kind::Seconds: return t.time >= e.due;
        case Kind::UnscaledSeconds: return t.unscaledTime >= e.due;
        // May throw; resumeAfterUpdates catches it and ends the sequence.
        case Kind::Until: return e.cond();
        default: return true;
    }
}

void Scheduler::resumeAfterUpdates() {
    std::vector<Entry> work;
    // Waits begun during the pass go into the emptied queue, so they neither disturb this loop nor
    // run in it.
    work.swap(afterUpdates_);
    std::vector<Entry> keep;
    keep.reserve(work.size());
    for (auto& e : work) {
        auto& s = e.seq;
        // Drops entries of sequences that have ended or have parked again since.
        if (s->ended || s->parkId != e.parkId) continue;
        bool go = false;
        try {
            go = ready(e);
        } catch (...) {
            std::string where = "wait condition of a sequence";
            if (s->owner) where += std::string(" of ") + s->owner->typeName();
            log::currentException(where);
            stop(s);
            continue;
        }
        if (go)
            resume(s, e.frame);
        else
            keep.push_back(std::move(e));
    }
    // Those still waiting keep their place ahead of the ones that began waiting during this pass.
    for (auto& e : afterUpdates_) keep.push_back(std::move(e));
    afterUpdates_.swap(keep);

    // Sequences whose awaited sequence has ended.
    while (!readyQueue_.empty()) {
        // Resuming a waiter may end it and queue its own waiters. Looping until the queue is empty
        // settles such a chain within one frame.
        std::vector<Entry> batch;
        batch.swap(readyQueue_);
        for (auto& e : batch)
            if (!e.seq->ended && e.seq->parkId == e.parkId) resume(e.seq, e.frame);
    }
}

void Scheduler::resumeEndOfFrame() {
    std::vector<Entry> work;
    // There is no frame check here, so a wait begun earlier in this frame resumes in it, while one
    // begun during this pass waits for the next call.
    work.swap(endOfFrame_);
    for (auto& e : work)
        if (!e.seq->ended && e.seq->parkId == e.parkId) resume(e.seq, e.frame);
}

// Leaves out stale entries. Sequences waiting for another one that is still running are not
// counted either, as they sit in its waiters list.
size_t Scheduler::parkedCount() const {
    size_t n = 0;
    for (auto* q : {&afterUpdates_, &endOfFrame_, &readyQueue_})
        for (auto& e : *q)
            if (!e.seq->ended && e.seq->parkId == e.parkId) ++n;
    return n;
}

}  // namespace vk
