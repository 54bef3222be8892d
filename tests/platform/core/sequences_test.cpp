// Timed sequence rules, as a table of journals.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/log.h"
#include "platform/core/scheduler.h"
#include "recorder.h"

namespace vk::test {
namespace {

void note(const std::string& s) { journal().push_back(s); }

// Notes when its frame is destroyed, to show that stopping frees inline frames too.
struct FrameGuard {
    std::string tag;
    ~FrameGuard() { note(tag + " freed"); }
};

// An owner whose sequences the cases can start from outside; stopping, disabling or destroying it
// is what many of them test.
class Host : public Component {
    VK_COMPONENT(Host)
public:
    SequenceHandle run(Co co) { return startSequence(std::move(co)); }
};

// Notes tag1 to tagN, one a frame, beginning with the frame after the start. The tag is taken by
// value because the coroutine outlives the call: a reference to the caller's temporary would
// dangle after the first wait.
Co frames(std::string tag, int n) {
    for (int i = 1; i <= n; ++i) {
        co_await nextFrame();
        note(tag + std::to_string(i));
    }
}
Co noteThenFrame(std::string tag) {
    note(tag + " begins");
    co_await nextFrame();
    note(tag + " ends");
}
// Writes down the frame it wakes in, so the cases can check when a wait ended and not just that it
// did.
Co seconds(std::string tag, float s, bool unscaled) {
    co_await (unscaled ? waitUnscaledSeconds(s) : waitSeconds(s));
    note(tag + " after " + std::to_string(World::current().time().frameCount));
}
Co inner(std::string tag) {
    FrameGuard g{tag};
    note(tag + " in");
    co_await nextFrame();
    note(tag + " out");
}
// Awaits the other sequence directly, not through a handle, so inner runs as part of this one and
// both frames share one fate.
Co outer() {
    FrameGuard g{"outer"};
    co_await inner("inner");
    note("outer after inner");
}
Co thrower() {
    co_await nextFrame();
    throw std::runtime_error("sequence failed");
}
Co catcher() {
    try {
        co_await thrower();
    } catch (const std::exception& e) {
        note(std::string("caught ") + e.what());
    }
}
Co waitFor(SequenceHandle h) {
    co_await h;
    note("awaited " + std::to_string(World::current().time().frameCount));
}
// Counts how often its condition is asked. The counter must outlive the sequence, which is why
// both callers pass a static.
Co poll(int* polls, int until) {
    co_await waitUntil([polls, until] { return ++*polls >= until; });
    note("until met");
}

// act runs on a fresh world, then `frames` more frames follow, and the journal must equal
// `expected`. Frames that act runs itself come on top.
struct SequenceCase {
    const char* name;
    std::function<void(World&, Host&)> act;
    int frames;
    std::vector<std::string> expected;
};

const SequenceCase kCases[] = {
    {"starting runs at once up to the first wait",
     [](World&, Host& h) {
         h.run(noteThenFrame("a"));
         note("returned");
     },
     1, {"a begins", "returned", "a ends"}},
    {"waiters of one phase resume in the order they began waiting",
     [](World&, Host& h) {
         h.run(frames("a", 2));
         h.run(frames("b", 2));
         h.run(frames("c", 1));
     },
     2, {"a1", "b1", "c1", "a2", "b2"}},
    {"zero seconds still waits for the next frame",
     [](World&, Host& h) { h.run(seconds("s", 0, false)); }, 2, {"s after 1"}},
    {"seconds count scaled time; time scale 0 holds them, unscaled ones go on",
     [](World& w, Host& h) {
         // At 0.02 s a frame, 0.05 s takes three frames, so the unscaled wait ends in frame 3. The
         // four frames at scale 0 add nothing to the scaled one, which needs three more: 4 + 3 =
         // 7.
         h.run(seconds("scaled", 0.05f, false));
         h.run(seconds("unscaled", 0.05f, true));
         w.time().timeScale = 0;
         w.runFrames(4);
         w.time().timeScale = 1;
     },
     3, {"unscaled after 3", "scaled after 7"}},
    {"an inline sequence runs to its end before the caller goes on",
     [](World&, Host& h) { h.run(outer()); }, 2, {"inner in", "inner out", "inner freed", "outer after inner",
                                                  "outer freed"}},
    {"stopping by handle ends the sequence and the one it runs inline",
     [](World&, Host& h) {
         // Both frames are parked at inner's wait when the stop comes: neither goes on to its next
         // note, but their guards still run, inner's first.
         auto s = h.run(outer());
         h.stopSequence(s);
         note(s.running() ? "running" : "stopped");
     },
     1, {"inner in", "inner freed", "outer freed", "stopped"}},
    {"stopping all of a component",
     [](World&, Host& h) {
         // frames() notes nothing before its first wait, so stopping at this point leaves the
         // journal empty.
         h.run(frames("a", 3));
         h.run(frames("b", 3));
         h.stopAllSequences();
     },
     2, {}},
    {"disabling the component does not end its sequences",
     [](World&, Host& h) {
         h.run(frames("a", 2));
         h.setEnabled(false);
     },
     2, {"a1", "a2"}},
    {"deactivating the object ends them, reactivating does not restart them",
     [](World& w, Host& h) {
         h.run(frames("a", 3));
         w.step();
         h.gameObject().setActive(false);
         h.gameObject().setActive(true);
     },
     2, {"a1"}},
    {"destroying the owner ends them",
     [](World& w, Host& h) {
         // The owner lives on to the end of the frame, so the first of the three frames still
         // resumes the sequence once and gives a1.
         h.run(frames("a", 5));
         w.destroy(h);
     },
     3, {"a1"}},
    {"an exception ends only that sequence and is logged; others go on",
     [](World&, Host& h) {
         h.run(thrower());
         h.run(frames("b", 2));
     },
     2, {"b1", "b2"}},
    {"an exception of an inline sequence reaches its caller",
     [](World&, Host& h) { h.run(catcher()); }, 1, {"caught sequence failed"}},
    {"awaiting a handle resumes after that sequence ends",
     [](World&, Host& h) {
         // a ends in frame 2 and its waiter goes on within that same frame.
         auto a = h.run(frames("a", 2));
         h.run(waitFor(a));
     },
     3, {"a1", "a2", "awaited 2"}},
    {"awaiting a stopped handle resumes too",
     [](World& w, Host& h) {
         auto a = h.run(frames("a", 5));
         h.run(waitFor(a));
         // This step gives a1. The stop then falls between two frames, and the waiter resumes in
         // the next one, frame 2.
         w.step();
         h.stopSequence(a);
     },
     1, {"a1", "awaited 2"}},
    {"an until condition is polled once a frame",
     [](World&, Host& h) {
         // Static because the sequence goes on polling after this lambda has returned. The
         // condition is first asked at the start, before any frame, so three frames bring the
         // count to 4.
         static int polls;
         polls = 0;
         h.run(poll(&polls, 4));
         note("polled " + std::to_string(polls));
     },
     3, {"polled 1", "until met"}},
};

// GoogleTest finds this by argument-dependent lookup; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class SequenceRules : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceRules, Journal) {
    const auto& c = GetParam();
    World w(WorldOptions{.frameDelta = 0.02f});
    Host& h = w.create("host").addComponent<Host>();
    // The journal is shared by the whole program, so entries of earlier tests have to go first.
    journal().clear();
    c.act(w, h);
    w.runFrames(c.frames);
    EXPECT_EQ(journal(), c.expected) << c.name;
}

// Test names may hold only letters, digits and underscores, and the case names are sentences, so
// the index is used instead.
INSTANTIATE_TEST_SUITE_P(Table, SequenceRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Sequences, AFailureIsLoggedAsAnException) {
    LogCapture logs;
    World w;
    Host& h = w.create("host").addComponent<Host>();
    h.run(thrower());
    w.runFrames(2);
    ASSERT_EQ(logs.count(LogLevel::Exception), 1u);
    EXPECT_TRUE(logs.contains("sequence failed"));
    // The object is called host in lower case, so a match on Host comes from the type of the
    // owning component.
    EXPECT_NE(logs.records().back().where.find("Host"), std::string::npos);
}

TEST(Sequences, StartingOnAnInactiveObjectGivesAnEmptyHandle) {
    LogCapture logs;
    World w;
    Host& h = w.create("host").addComponent<Host>();
    h.gameObject().setActive(false);
    journal().clear();
    auto s = h.run(noteThenFrame("a"));
    EXPECT_FALSE(s);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(logs.count(LogLevel::Warning), 1u);
}

// A running coroutine cannot have its frame freed under it, so a stop from inside lets it go on to
// its next wait and ends it there. The handle already says it is not running.
Co stopsItself(Host* h) {
    note("before");
    h->stopAllSequences();
    note("after stop, until the next wait");
    co_await nextFrame();
    note("never");
}

TEST(Sequences, ASequenceThatStopsItselfEndsAtItsNextWait) {
    World w;
    Host& h = w.create("host").addComponent<Host>();
    journal().clear();
    auto s = h.run(stopsItself(&h));
    EXPECT_FALSE(s.running());
    w.runFrames(2);
    EXPECT_EQ(journal(), (std::vector<std::string>{"before", "after stop, until the next wait"}));
}

Co deactivatesOwnObject(Host* h) {
    co_await nextFrame();
    h->gameObject().setActive(false);
    note("continues to its next wait");
    co_await nextFrame();
    note("never");
}

TEST(Sequences, DeactivatingItsOwnObjectFromInside) {
    World w;
    Host& h = w.create("host").addComponent<Host>();
    journal().clear();
    h.run(deactivatesOwnObject(&h));
    w.runFrames(3);
    EXPECT_EQ(journal(), (std::vector<std::string>{"continues to its next wait"}));
    // Shows that the sequence was ended at its second wait and not parked again with nobody to
    // resume it.
    EXPECT_EQ(w.scheduler().parkedCount(), 0u);
}

TEST(Sequences, AWorldDestroyedWithParkedSequencesFreesTheirFrames) {
    journal().clear();
    {
        // One sequence of each sort is left waiting, on an inline call, a frame, a handle, a timer
        // and a condition, so the teardown meets all of them, on a kept object too.
        World w;
        Host& h = w.create("host").addComponent<Host>();
        h.run(outer());
        Host& k = w.create("kept").addComponent<Host>();
        w.keepAcrossLoads(k.gameObject());
        auto a = k.run(frames("k", 100));
        k.run(waitFor(a));
        h.run(seconds("s", 100, false));
        static int polls = 0;
        h.run(poll(&polls, 1000000));
    }
    // The frames of `outer` and `inner` were destroyed with the world.
    EXPECT_EQ(entries("inner freed").size(), 1u);
    EXPECT_EQ(entries("outer freed").size(), 1u);
}

}  // namespace
}  // namespace vk::test
