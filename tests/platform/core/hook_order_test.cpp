// The exact order of every hook over several frames, in a scene that mixes
// component types with different sets of per-frame hooks with active,
// inactive, disabled, added-mid-frame and destroyed-mid-frame components.
// The journal was recorded from the frame loop that walked every live
// component in every phase; any cheaper loop must give it unchanged.
#include <gtest/gtest.h>

#include <stdexcept>

#include "recorder.h"

namespace vk::test {
namespace {

// Runs one scene for six frames and compares the hooks it journals, entry by entry, with a
// recorded list. The small component classes override different sets of hooks and write
// "label.hook" into the shared journal. Director changes the scene from inside update and
// lateUpdate, so the list also fixes when a change made mid-phase takes effect. runScene builds
// the objects, steps the world, lets it be destroyed and returns the journal. Hooks follow the
// order in which components were added, so moving a line of the setup changes the expected list.
void note(const std::string& label, const char* hook) { journal().push_back(label + "." + hook); }

class UpdateOnly : public Component {
    VK_COMPONENT(UpdateOnly)
public:
    std::string label = "u";
    void update() override { note(label, "update"); }
};

class LateOnly : public Component {
    VK_COMPONENT(LateOnly)
public:
    std::string label = "l";
    void lateUpdate() override { note(label, "lateUpdate"); }
};

class FixedOnly : public Component {
    VK_COMPONENT(FixedOnly)
public:
    std::string label = "f";
    void fixedUpdate() override { note(label, "fixedUpdate"); }
};

// No per-frame hook at all; its start makes a child that starts in the same start phase.
class StartOnly : public Component {
    VK_COMPONENT(StartOnly)
public:
    void start() override {
        note("s", "start");
        // The new Recorder wakes inside addComponent, before its label is set, so "r.awake" and
        // "r.onEnable" follow "s.start". Its own start comes last in the same phase, as "sc.start"
        // after "inst.start".
        auto& r = world().create("startChild", &transform()).addComponent<Recorder>();
        r.label = "sc";
    }
};

// A subclass that does not declare its own type name: it still gets the hooks it adds.
class LateSubclass : public UpdateOnly {
public:
    // Adds a second hook to the inherited update, so "sub" must show up in both the update and the
    // lateUpdate phase.
    void lateUpdate() override { note(label, "lateUpdate"); }
};

class Faulty : public Component {
    VK_COMPONENT(Faulty)
public:
    void update() override {
        // Throws before the note, so frame 3 has no "faulty.update". The components after it still
        // update, and its own lateUpdate still runs in that frame.
        if (world().time().frameCount == 3) throw std::runtime_error("fault in update");
        note("faulty", "update");
    }
    void lateUpdate() override {
        // One frame after the update fault, update runs again and lateUpdate is the hook that
        // drops out. Frame 5 has both, so a fault does not disable the component.
        if (world().time().frameCount == 4) throw std::runtime_error("fault in late update");
        note("faulty", "lateUpdate");
    }
};

// Changes the scene from inside the phases, frame by frame.
class Director : public Component {
    VK_COMPONENT(Director)
public:
    void update() override {
        const int64_t frame = world().time().frameCount;
        note("dir", ("update" + std::to_string(frame)).c_str());
        World& w = world();
        if (frame == 2) {
            // The victim gets no update or lateUpdate after this call, but its onDisable and
            // onDestroy wait until after render.
            w.destroy(*w.find("victim"));
            // Takes effect at once: "td.onDisable" is journaled here, and the Recorder, which
            // comes after Director in the walk, misses this update.
            w.find("toDisable")->getComponent<Recorder>()->setEnabled(false);
            // onEnable runs now, but this component has never started. It gets start in frame 3
            // and no update or lateUpdate before that.
            for (auto* c : w.find("wasDisabled")->getComponents<Recorder>()) c->setEnabled(true);
            // The Recorder was added while its object was inactive, so its awake was held back
            // until this call. By now the label is set, which is why the entry is "sl.awake" and
            // not "r.awake".
            sleeper->setActive(true);
            // Deactivating the parent also disables the child: "nap.onDisable" is followed by
            // "napChild.onDisable".
            napper->setActive(false);
            auto& g = w.create("newborn");
            g.addComponent<Recorder>().label = "nb";
            g.addComponent<LateOnly>().label = "nbl";
            // The host is the oldest object, yet "hostU.update" comes after "nb.update" from frame
            // 3 on, because the walk goes by when the component was added and not by its object.
            w.find("host")->addComponent<UpdateOnly>().label = "hostU";
            // Removes a single component. "mixF" has already had both fixed steps of frame 2 and
            // is gone from frame 3, while "mixU" and "mix" carry on.
            w.destroy(*w.find("mixed")->getComponent<FixedOnly>());
        } else if (frame == 3) {
            // With 0.02 s a frame, 0.02 s have passed in frame 4 and 0.04 s in frame 5, so the
            // 0.03 s delay runs out in frame 5 and the host goes after that frame's render.
            w.destroy(*w.find("host"), 0.03f);
            // These components have started before, so they update again later in this same phase.
            // Frame 3's fixed steps were already over.
            napper->setActive(true);
        } else if (frame == 4) {
            sleeper->setActive(false);
            // onDisable and onDestroy run inside this call, while the update walk is under way, so
            // the walk must cope with losing a component it has yet to reach.
            w.destroyImmediate(*w.find("instant"));
            // Stays disabled to the end, so the teardown journals "nb.onDestroy" without a second
            // onDisable.
            w.find("newborn")->getComponent<Recorder>()->setEnabled(false);
        }
    }
    void lateUpdate() override {
        const int64_t frame = world().time().frameCount;
        note("dir", ("lateUpdate" + std::to_string(frame)).c_str());
        // The Recorder comes after Director in the walk, so it still gets "td.lateUpdate" in the
        // phase that enabled it.
        if (frame == 2) world().find("toDisable")->getComponent<Recorder>()->setEnabled(true);
        // Frame 3 would be this component's first lateUpdate, and it is disabled just before its
        // turn, so "nbl" never appears in the journal.
        if (frame == 3) world().find("newborn")->getComponent<LateOnly>()->setEnabled(false);
    }
    // Both pointers are set by runScene before the first step and are used without a null check.
    // Their objects live until the world goes.
    GameObject* sleeper = nullptr;
    GameObject* napper = nullptr;
};

// On an active object awake and onEnable run before the label is assigned, hence the "r" entries.
// Returns the component so that the caller can go on to disable it.
Recorder& rec(GameObject& g, const std::string& label) {
    auto& r = g.addComponent<Recorder>();
    r.label = label;
    return r;
}

std::vector<std::string> runScene() {
    journal().clear();
    {
        World w(WorldOptions{.frameDelta = 0.02f});
        w.time().fixedDeltaTime = 0.01f;  // two fixed steps a frame
        // Marks the end of a fixed step, after its fixedUpdate hooks, so it appears twice a frame.
        w.afterFixedStep().subscribe([] { journal().push_back("physics"); });
        w.beforeRender().subscribe([] { journal().push_back("render"); });

        auto& host = w.create("host");
        rec(host, "host");
        host.addComponent<LateOnly>().label = "hostL";
        auto& mixed = w.create("mixed");
        mixed.addComponent<FixedOnly>().label = "mixF";
        mixed.addComponent<UpdateOnly>().label = "mixU";
        rec(mixed, "mix");
        // Sits after host and mixed and before the rest, so its changes come too late for the
        // first two in that phase but in time for the others.
        auto& dir = w.create("director").addComponent<Director>();
        rec(w.create("victim"), "victim");
        rec(w.create("toDisable"), "td");
        auto& wasDisabled = w.create("wasDisabled");
        rec(wasDisabled, "wd").setEnabled(false);
        auto& sleeper = w.create("sleeper");
        // Must come before the components are added, or the Recorder would wake during setup.
        sleeper.setActive(false);
        rec(sleeper, "sl");
        sleeper.addComponent<UpdateOnly>().label = "slU";
        dir.sleeper = &sleeper;
        auto& napper = w.create("napper");
        rec(napper, "nap");
        napper.addComponent<FixedOnly>().label = "napF";
        rec(w.create("child", &napper.transform()), "napChild");
        dir.napper = &napper;
        w.create("starter").addComponent<StartOnly>();
        w.create("sub").addComponent<LateSubclass>().label = "sub";
        w.create("faulty").addComponent<Faulty>();
        rec(w.create("instant"), "inst");
        auto& quiet = w.create("quiet");
        // Disabled before the first frame and never enabled, so the journal holds a single
        // "s.start", the one from "starter".
        quiet.addComponent<StartOnly>().setEnabled(false);
        // Comes after the faulty component, so "tail.update" in frame 3 shows that the walk went
        // on past the exception.
        w.create("tail").addComponent<UpdateOnly>().label = "tail";

        for (int frame = 1; frame <= 6; ++frame) {
            journal().push_back("== frame " + std::to_string(frame));
            w.step();
        }
        // The world is destroyed at the closing brace below, so its teardown hooks land after this
        // marker. Roots go in reverse order of creation, from "nb" back to "mix".
        journal().push_back("== world goes");
    }
    return journal();
}

TEST(HookOrder, SameJournalAsTheFullWalk) {
    // Components added before the label is set journal as "r".
    const std::vector<std::string> expected = {
        "r.awake", "r.onEnable", "r.awake", "r.onEnable", "r.awake", "r.onEnable", "r.awake", "r.onEnable",
        "r.awake", "r.onEnable", "wd.onDisable", "r.awake", "r.onEnable", "r.awake", "r.onEnable", "r.awake",
        "r.onEnable",
        "== frame 1", "host.start", "mix.start", "victim.start", "td.start", "nap.start", "napChild.start",
        "s.start", "r.awake", "r.onEnable", "inst.start", "sc.start", "host.fixedUpdate", "mixF.fixedUpdate",
        "mix.fixedUpdate", "victim.fixedUpdate", "td.fixedUpdate", "nap.fixedUpdate", "napF.fixedUpdate",
        "napChild.fixedUpdate", "inst.fixedUpdate", "sc.fixedUpdate", "physics", "host.fixedUpdate",
        "mixF.fixedUpdate", "mix.fixedUpdate", "victim.fixedUpdate", "td.fixedUpdate", "nap.fixedUpdate",
        "napF.fixedUpdate", "napChild.fixedUpdate", "inst.fixedUpdate", "sc.fixedUpdate", "physics",
        "host.update", "mixU.update", "mix.update", "dir.update1", "victim.update", "td.update", "nap.update",
        "napChild.update", "sub.update", "faulty.update", "inst.update", "tail.update", "sc.update",
        "host.lateUpdate", "hostL.lateUpdate", "mix.lateUpdate", "dir.lateUpdate1", "victim.lateUpdate",
        "td.lateUpdate", "nap.lateUpdate", "napChild.lateUpdate", "sub.lateUpdate", "faulty.lateUpdate",
        "inst.lateUpdate", "sc.lateUpdate", "render",
        "== frame 2", "host.fixedUpdate", "mixF.fixedUpdate", "mix.fixedUpdate", "victim.fixedUpdate",
        "td.fixedUpdate", "nap.fixedUpdate", "napF.fixedUpdate", "napChild.fixedUpdate", "inst.fixedUpdate",
        "sc.fixedUpdate", "physics", "host.fixedUpdate", "mixF.fixedUpdate", "mix.fixedUpdate",
        "victim.fixedUpdate", "td.fixedUpdate", "nap.fixedUpdate", "napF.fixedUpdate", "napChild.fixedUpdate",
        "inst.fixedUpdate", "sc.fixedUpdate", "physics", "host.update", "mixU.update", "mix.update",
        "dir.update2", "td.onDisable", "wd.onEnable", "sl.awake", "sl.onEnable", "nap.onDisable",
        "napChild.onDisable", "r.awake", "r.onEnable", "sub.update", "faulty.update", "inst.update",
        "tail.update", "sc.update", "host.lateUpdate", "hostL.lateUpdate", "mix.lateUpdate", "dir.lateUpdate2",
        "td.onEnable", "td.lateUpdate", "sub.lateUpdate", "faulty.lateUpdate", "inst.lateUpdate",
        "sc.lateUpdate", "render", "victim.onDisable", "victim.onDestroy",
        "== frame 3", "wd.start", "sl.start", "nb.start", "host.fixedUpdate", "mix.fixedUpdate",
        "td.fixedUpdate", "wd.fixedUpdate", "sl.fixedUpdate", "inst.fixedUpdate", "sc.fixedUpdate",
        "nb.fixedUpdate", "physics", "host.fixedUpdate", "mix.fixedUpdate", "td.fixedUpdate", "wd.fixedUpdate",
        "sl.fixedUpdate", "inst.fixedUpdate", "sc.fixedUpdate", "nb.fixedUpdate", "physics", "host.update",
        "mixU.update", "mix.update", "dir.update3", "nap.onEnable", "napChild.onEnable", "td.update",
        "wd.update", "sl.update", "slU.update", "nap.update", "napChild.update", "sub.update", "inst.update",
        "tail.update", "sc.update", "nb.update", "hostU.update", "host.lateUpdate", "hostL.lateUpdate",
        "mix.lateUpdate", "dir.lateUpdate3", "td.lateUpdate", "wd.lateUpdate", "sl.lateUpdate",
        "nap.lateUpdate", "napChild.lateUpdate", "sub.lateUpdate", "faulty.lateUpdate", "inst.lateUpdate",
        "sc.lateUpdate", "nb.lateUpdate", "render",
        "== frame 4", "host.fixedUpdate", "mix.fixedUpdate", "td.fixedUpdate", "wd.fixedUpdate",
        "sl.fixedUpdate", "nap.fixedUpdate", "napF.fixedUpdate", "napChild.fixedUpdate", "inst.fixedUpdate",
        "sc.fixedUpdate", "nb.fixedUpdate", "physics", "host.fixedUpdate", "mix.fixedUpdate", "td.fixedUpdate",
        "wd.fixedUpdate", "sl.fixedUpdate", "nap.fixedUpdate", "napF.fixedUpdate", "napChild.fixedUpdate",
        "inst.fixedUpdate", "sc.fixedUpdate", "nb.fixedUpdate", "physics", "host.update", "mixU.update",
        "mix.update", "dir.update4", "sl.onDisable", "inst.onDisable", "inst.onDestroy", "nb.onDisable",
        "td.update", "wd.update", "nap.update", "napChild.update", "sub.update", "faulty.update",
        "tail.update", "sc.update", "hostU.update", "host.lateUpdate", "hostL.lateUpdate", "mix.lateUpdate",
        "dir.lateUpdate4", "td.lateUpdate", "wd.lateUpdate", "nap.lateUpdate", "napChild.lateUpdate",
        "sub.lateUpdate", "sc.lateUpdate", "render",
        "== frame 5", "host.fixedUpdate", "mix.fixedUpdate", "td.fixedUpdate", "wd.fixedUpdate",
        "nap.fixedUpdate", "napF.fixedUpdate", "napChild.fixedUpdate", "sc.fixedUpdate", "physics",
        "host.fixedUpdate", "mix.fixedUpdate", "td.fixedUpdate", "wd.fixedUpdate", "nap.fixedUpdate",
        "napF.fixedUpdate", "napChild.fixedUpdate", "sc.fixedUpdate", "physics", "host.update", "mixU.update",
        "mix.update", "dir.update5", "td.update", "wd.update", "nap.update", "napChild.update", "sub.update",
        "faulty.update", "tail.update", "sc.update", "hostU.update", "host.lateUpdate", "hostL.lateUpdate",
        "mix.lateUpdate", "dir.lateUpdate5", "td.lateUpdate", "wd.lateUpdate", "nap.lateUpdate",
        "napChild.lateUpdate", "sub.lateUpdate", "faulty.lateUpdate", "sc.lateUpdate", "render",
        "host.onDisable", "host.onDestroy",
        "== frame 6", "mix.fixedUpdate", "td.fixedUpdate", "wd.fixedUpdate", "nap.fixedUpdate",
        "napF.fixedUpdate", "napChild.fixedUpdate", "sc.fixedUpdate", "physics", "mix.fixedUpdate",
        "td.fixedUpdate", "wd.fixedUpdate", "nap.fixedUpdate", "napF.fixedUpdate", "napChild.fixedUpdate",
        "sc.fixedUpdate", "physics", "mixU.update", "mix.update", "dir.update6", "td.update", "wd.update",
        "nap.update", "napChild.update", "sub.update", "faulty.update", "tail.update", "sc.update",
        "mix.lateUpdate", "dir.lateUpdate6", "td.lateUpdate", "wd.lateUpdate", "nap.lateUpdate",
        "napChild.lateUpdate", "sub.lateUpdate", "faulty.lateUpdate", "sc.lateUpdate", "render",
        "== world goes", "nb.onDestroy", "sc.onDisable", "sc.onDestroy", "nap.onDisable", "napChild.onDisable",
        "nap.onDestroy", "napChild.onDestroy", "sl.onDestroy", "wd.onDisable", "wd.onDestroy", "td.onDisable",
        "td.onDestroy", "mix.onDisable", "mix.onDestroy",
    };
    EXPECT_EQ(runScene(), expected);
}

}  // namespace
}  // namespace vk::test
