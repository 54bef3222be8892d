// The frame order and the lifecycle rules, as tables of journals.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/scheduler.h"
#include "recorder.h"

namespace vk::test {
namespace {

// Starts one sequence for each kind of wait. The entry each one writes on resuming shows where in
// the frame that wait ends.
class Phases : public Component {
    VK_COMPONENT(Phases)
public:
    void start() override {
        journal().push_back("p.start");
        startSequence(frame());
        startSequence(endFrame());
        startSequence(seconds());
        startSequence(until());
    }
    Co frame() {
        co_await nextFrame();
        journal().push_back("seq.frame");
    }
    Co endFrame() {
        co_await endOfFrame();
        journal().push_back("seq.endOfFrame");
    }
    Co seconds() {
        // Shorter than the 0.02 s frame of the fixture, so the wait is over in the next frame.
        co_await waitSeconds(0.01f);
        journal().push_back("seq.seconds");
    }
    Co until() {
        co_await waitUntil([this] { return world().time().frameCount >= 2; });
        journal().push_back("seq.until");
    }
};

// Creates one recorder during its first update; the flag keeps later updates from creating more.
class Spawner : public Component {
    VK_COMPONENT(Spawner)
public:
    bool done = false;
    void update() override {
        if (done) return;
        done = true;
        auto& r = world().create("late").addComponent<Recorder>();
        // The label comes after addComponent has already woken and enabled the recorder, so those
        // two entries still carry the default "r".
        r.label = "late";
        journal().push_back("spawned");
    }
};

class Thrower : public Component {
    VK_COMPONENT(Thrower)
public:
    void update() override { throw std::runtime_error("boom"); }
};

struct Fixture {
    // The frame delta equals the fixed delta set below, which gives one fixed step in each frame.
    World world{WorldOptions{.frameDelta = 0.02f}};
    Fixture() {
        // The journal outlives a single test, so entries of earlier tests have to go first.
        journal().clear();
        world.time().fixedDeltaTime = 0.02f;
        world.afterFixedStep().subscribe([] { journal().push_back("physics"); });
        world.beforeRender().subscribe([] { journal().push_back("render"); });
    }
    Recorder& add(const std::string& name, const std::string& label) {
        auto& r = world.create(name).addComponent<Recorder>();
        r.label = label;
        return r;
    }
};

TEST(FrameOrder, PhasesOfTheFirstTwoFrames) {
    Fixture f;
    f.add("a", "a");
    f.world.create("p").addComponent<Phases>();
    Recorder& d = f.add("d", "d");
    // Only marks the object. Its disable and destroy hooks run at the end of the coming frame,
    // after the end-of-frame sequence, and it is never started.
    f.world.destroy(d.gameObject());
    journal().clear();

    f.world.step();
    // An object marked for destruction gets nothing more but its disable and destroy hooks.
    std::vector<std::string> frame1 = {"a.start",      "p.start", "a.fixedUpdate",  "physics",     "a.update",
                                       "a.lateUpdate", "render",  "seq.endOfFrame", "d.onDisable", "d.onDestroy"};
    EXPECT_EQ(journal(), frame1);

    journal().clear();
    f.world.step();
    // The waiting sequences resume between update and lateUpdate. The end-of-frame one finished in
    // the first frame and does not come back.
    std::vector<std::string> frame2 = {"a.fixedUpdate", "physics",     "a.update",     "seq.frame",
                                       "seq.seconds",   "seq.until",   "a.lateUpdate", "render"};
    EXPECT_EQ(journal(), frame2);
}

// Each row builds something, runs some frames and compares the journal.
struct LifecycleCase {
    const char* name;
    // May step the world and clear the journal itself, so that only the entries of interest
    // remain.
    std::function<void(World&)> act;
    // Frames run after act; with 0 the journal holds just what act caused.
    int frames;
    std::vector<std::string> expected;
};

// The awake and enable entries are written before the label is set, so most rows using this helper
// clear the journal afterwards.
Recorder& recorderOn(World& w, const std::string& name, const std::string& label, Transform* parent = nullptr) {
    auto& r = w.create(name, parent).addComponent<Recorder>();
    r.label = label;
    return r;
}

const LifecycleCase kLifecycle[] = {
    {"addComponent on a live object wakes and enables at once",
     [](World& w) { w.create("x").addComponent<Recorder>(); }, 0, {"r.awake", "r.onEnable"}},
    {"addComponent on an inactive object waits for activation",
     [](World& w) {
         auto& g = w.create("x");
         // Deactivated before the component is added, otherwise it would wake at once. The "--"
         // entry then proves that nothing ran before activation.
         g.setActive(false);
         g.addComponent<Recorder>();
         journal().push_back("--");
         g.setActive(true);
     },
     0, {"--", "r.awake", "r.onEnable"}},
    {"a disabled component is woken but gets no enable, start or update",
     [](World& w) {
         auto& g = w.create("x");
         g.setActive(false);
         g.addComponent<Recorder>().setEnabled(false);
         g.setActive(true);
     },
     2, {"r.awake"}},
    {"disabling stops updates and enabling resumes them without a second start",
     [](World& w) {
         Recorder& r = recorderOn(w, "x", "x");
         journal().clear();
         w.step();
         // The step before this gives the start and the first updates, the step after it adds
         // nothing, and the row's own frame brings the second round of updates without a start.
         r.setEnabled(false);
         w.step();
         r.setEnabled(true);
     },
     1,
     {"x.start", "x.fixedUpdate", "x.update", "x.lateUpdate", "x.onDisable", "x.onEnable", "x.fixedUpdate",
      "x.update", "x.lateUpdate"}},
    {"an inactive parent silences its children",
     [](World& w) {
         auto& parent = w.create("parent");
         recorderOn(w, "child", "c", &parent.transform());
         journal().clear();
         parent.setActive(false);
     },
     1, {"c.onDisable"}},
    {"an object created during an update starts in the next frame",
     [](World& w) {
         // The first frame writes "spawned" and the second starts the new recorder, hence two
         // frames.
         w.create("s").addComponent<Spawner>();
     },
     2,
     {"r.awake", "r.onEnable", "spawned", "late.start", "late.fixedUpdate", "late.update", "late.lateUpdate"}},
    {"destroying a component keeps its object",
     [](World& w) {
         Recorder& a = recorderOn(w, "x", "a");
         Recorder& b = w.create("y").addComponent<Recorder>();
         b.label = "b";
         w.step();
         journal().clear();
         w.destroy(a);
         // The lookup skips the component as soon as it is marked, although its hooks run only at
         // the end of the next frame. Until then the reference can still be used.
         journal().push_back(a.gameObject().getComponent<Recorder>() ? "still found" : "not found");
     },
     1, {"not found", "b.fixedUpdate", "b.update", "b.lateUpdate", "a.onDisable", "a.onDestroy"}},
    {"a delayed destroy waits its scaled seconds",
     [](World& w) {
         Recorder& a = recorderOn(w, "x", "a");
         // Disabled beforehand, so that no updates and no onDisable mix with the destroy entry.
         a.setEnabled(false);
         journal().clear();
         // Two frames make 0.04 s, which is too early; the third reaches 0.06 s and the object
         // goes.
         w.destroy(a.gameObject(), 0.05f);
         w.runFrames(2);
         journal().push_back("two frames");
     },
     1, {"two frames", "a.onDestroy"}},
    {"an exception in an update is logged and the next component still runs",
     [](World& w) {
         w.create("t").addComponent<Thrower>();
         Recorder& r = recorderOn(w, "x", "x");
         // Kept disabled through the first step so that its start falls into the compared frame.
         // The thrower was created first and throws in that frame too.
         r.setEnabled(false);
         journal().clear();
         w.step();
         r.setEnabled(true);
         journal().clear();
     },
     1, {"x.start", "x.fixedUpdate", "x.update", "x.lateUpdate"}},
};

// GoogleTest finds this by argument type and prints the row's name instead of its raw bytes.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, Journal) {
    const auto& c = GetParam();
    World w(WorldOptions{.frameDelta = 0.02f});
    w.time().fixedDeltaTime = 0.02f;
    journal().clear();
    c.act(w);
    w.runFrames(c.frames);
    EXPECT_EQ(journal(), c.expected) << c.name;
}

// Test names may not contain spaces, so the row's index is used instead of its sentence.
INSTANTIATE_TEST_SUITE_P(Rules, Lifecycle, ::testing::ValuesIn(kLifecycle),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FrameOrder, TimeAdvancesByTheFixedDeltaAndTheScale) {
    World w(WorldOptions{.frameDelta = 0.1f});
    w.runFrames(3);
    EXPECT_EQ(w.time().frameCount, 3);
    EXPECT_NEAR(w.time().time, 0.3, 1e-6);
    // A scale of 0 stops the scaled time at 0.3 while the unscaled time goes on to 0.4.
    w.time().timeScale = 0;
    w.step();
    EXPECT_EQ(w.time().deltaTime, 0.0f);
    EXPECT_NEAR(w.time().unscaledDeltaTime, 0.1f, 1e-6);
    EXPECT_NEAR(w.time().time, 0.3, 1e-6);
    EXPECT_NEAR(w.time().unscaledTime, 0.4, 1e-6);
    w.time().timeScale = 2;
    w.step();
    EXPECT_NEAR(w.time().deltaTime, 0.2f, 1e-6);
    w.runSeconds(1.0f);
    // 3 + 1 + 1 frames so far and 10 more for one second of 0.1 s frames. The scale of 2 does not
    // shorten runSeconds, which would otherwise end at 10.
    EXPECT_EQ(w.time().frameCount, 15);
}

TEST(FrameOrder, FixedStepsFollowScaledTime) {
    World w(WorldOptions{.frameDelta = 0.05f});
    w.time().fixedDeltaTime = 0.02f;
    int steps = 0;
    w.afterFixedStep().subscribe([&] { ++steps; });
    w.runFrames(4);  // 0.2 s
    // 0.2 / 0.02 = 10. A single frame covers two and a half steps, so the rest has to carry over
    // to the next frame.
    EXPECT_EQ(steps, 10);
    w.time().timeScale = 0;
    w.runFrames(4);
    EXPECT_EQ(steps, 10);
}

TEST(FrameOrder, DestroyingTheWorldRunsDestroyHooks) {
    journal().clear();
    {
        World w;
        recorderOn(w, "x", "x");
        w.step();
        // Leaves only what the world's destructor writes at the end of this block.
        journal().clear();
    }
    EXPECT_EQ(journal(), (std::vector<std::string>{"x.onDisable", "x.onDestroy"}));
}

}  // namespace
}  // namespace vk::test
