#pragma once
// Timed sequences on C++20 coroutines.
//
// A sequence is a coroutine function returning vk::Co, started through
// Component::startSequence, which runs it at once up to its first wait and
// then lets the world's scheduler resume it:
//
//     vk::Co Switch::initialise() {
//         co_await vk::nextFrame();          // resumes in the next frame
//         co_await vk::waitSeconds(1.0f);    // scaled time
//         co_await vk::waitUntil([this] { return ready; });
//         co_await otherSequence();          // runs another sequence to its end
//         co_await someHandle;               // waits for a started sequence to end
//     }
//
// Rules (see docs/architecture.md for the frame order):
// - frame, seconds and until waits resume after the updates; end-of-frame
//   waits after rendering; waiters of one phase resume in the order they began
//   waiting; an until-condition is polled once a frame and has no time-out;
// - a sequence belongs to a component: stopping it by handle, stopping all of
//   the component's, deactivating the owner's object or destroying the owner
//   ends it (and any sequence it is running inline); disabling the component
//   does not;
// - an exception that escapes a sequence ends that sequence only and is logged;
// - a wait of zero or negative seconds still waits for the next frame.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace vk {

class Component;
class Scheduler;
struct SequenceState;

// Handle to a running (or ended) sequence. Empty handles are allowed.
class SequenceHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::shared_ptr<SequenceState> s) : state_(std::move(s)) {}
    bool running() const;
    bool operator==(const SequenceHandle& o) const { return state_ == o.state_; }
    explicit operator bool() const { return state_ != nullptr; }
    const std::shared_ptr<SequenceState>& state() const { return state_; }

    // co_await on a handle waits until that sequence has ended (finished,
    // stopped or failed). Awaiting an empty or ended handle does not wait.
    bool await_ready() const noexcept { return !running(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

private:
    std::shared_ptr<SequenceState> state_;
};

class Co {
public:
    struct promise_type {
        // The sequence this coroutine frame runs in (set when started or awaited).
        SequenceState* sequence = nullptr;
        // The frame to resume when this one finishes, for inline awaits.
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Co get_return_object() { return Co(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Co() = default;
    explicit Co(Handle h) : h_(h) {}
    Co(Co&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Co& operator=(Co&& o) noexcept;
    Co(const Co&) = delete;
    Co& operator=(const Co&) = delete;
    ~Co();

    // Runs the other sequence inline; resumes when it ends. An exception it
    // throws propagates to the awaiting sequence.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting);
    void await_resume();

    Handle release() { Handle h = h_; h_ = nullptr; return h; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    Handle h_ = nullptr;
};

// Waits. Each awaitable parks the current sequence in the scheduler of the
// world it belongs to.
struct WaitSeconds {
    float seconds;
    bool unscaled;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> condition;
    // A condition that already holds does not wait at all.
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float s) { return {s, false}; }
inline WaitSeconds waitUnscaledSeconds(float s) { return {s, true}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitEndOfFrame endOfFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> c) { return {std::move(c)}; }

}  // namespace vk
