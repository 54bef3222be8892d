// Objects, transforms, finding, handles and instantiation.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/log.h"
#include "recorder.h"

namespace vk::test {
namespace {

void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transforms, WorldPoseComposesThroughParents) {
    World w;
    auto& parent = w.create("parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    auto& child = w.create("child", &parent.transform());
    child.transform().setLocalPosition({0, 0, 1});
    // Yaw 90 turns forward (+z) to +x; scale 2 doubles the offset.
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});
    expectNear(child.transform().lossyScale(), {2, 2, 2});
    // The inverse undoes the parent's pose in reverse order: take away its position to get (2, 0,
    // 0), turn +x back to +z, then halve for the scale, which leaves (0, 0, 1).
    expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // A world position is converted into the parent's space: 4 above the parent becomes 2 under
    // its scale of 2, and the yaw leaves y alone.
    child.transform().setPosition({10, 4, 0});
    expectNear(child.transform().localPosition(), {0, 2, 0});
    EXPECT_NEAR(child.transform().eulerAngles().y, 90, 1e-3f);
}

TEST(Transforms, ReparentKeepsWorldPoseOrLocalValues) {
    World w;
    auto& a = w.create("a");
    a.transform().setPosition({5, 0, 0});
    auto& b = w.create("b");
    b.transform().setPosition({1, 1, 1});
    // By default the world pose stays and the local one is worked out anew: (1, 1, 1) less the
    // parent's (5, 0, 0) is (-4, 1, 1).
    b.transform().setParent(&a.transform());
    expectNear(b.transform().position(), {1, 1, 1});
    expectNear(b.transform().localPosition(), {-4, 1, 1});
    auto& c = w.create("c");
    c.transform().setLocalPosition({1, 0, 0});
    // With false the local values stay instead and the object moves in the world: 5 + 1 = 6 on x.
    c.transform().setParent(&a.transform(), false);
    expectNear(c.transform().position(), {6, 0, 0});
    EXPECT_EQ(a.transform().childCount(), 2u);
    EXPECT_EQ(c.transform().siblingIndex(), 1);
    // b was attached first, so c starts at index 1; moving it to 0 puts it ahead of b.
    c.transform().setSiblingIndex(0);
    EXPECT_EQ(&a.transform().child(0), &c.transform());
    EXPECT_THROW(a.transform().child(5), std::out_of_range);

    // Captured from here on, so that the count covers just the error of the refused call below.
    LogCapture logs;
    a.transform().setParent(&c.transform());  // a cycle is refused
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(logs.count(LogLevel::Error), 1u);
}

TEST(Finding, ByNameAmongActiveObjectsAndByPathAmongAll) {
    World w;
    auto& root = w.create("TrackSet0");
    auto& others = w.create("Others", &root.transform());
    auto& points = w.create("station points", &others.transform());
    others.setActive(false);
    EXPECT_EQ(w.find("TrackSet0"), &root);
    EXPECT_EQ(w.find("station points"), nullptr);  // inactive through its parent
    // A path from an object goes down through its children whatever their active state, unlike the
    // world's search by name just above.
    EXPECT_EQ(root.findPath("Others/station points"), &points);
    EXPECT_EQ(root.findChild("Others"), &others);
    EXPECT_EQ(root.findPath("Others/missing"), nullptr);
    EXPECT_EQ(root.findPath(""), nullptr);
    others.setActive(true);
    EXPECT_EQ(w.find("TrackSet0/Others/station points"), &points);
    EXPECT_EQ(w.findAll("Others").size(), 1u);
    points.setTag("Station");
    EXPECT_EQ(w.findWithTag("Station"), &points);
    // TrackSet0 and Others still carry the default tag; the points object was retagged, which
    // leaves two.
    EXPECT_EQ(w.findAllWithTag("Untagged").size(), 2u);
    w.destroy(root);
    EXPECT_EQ(w.find("TrackSet0"), nullptr);  // marked objects are not found
}

TEST(Finding, ComponentsOnSelfChildrenAndParents) {
    World w;
    auto& root = w.create("root");
    auto& mid = w.create("mid", &root.transform());
    auto& leaf = w.create("leaf", &mid.transform());
    auto& r1 = mid.addComponent<Recorder>();
    auto& r2 = leaf.addComponent<Recorder>();
    EXPECT_EQ(root.getComponentInChildren<Recorder>(), &r1);
    // The search upwards begins at the object itself, so the leaf finds its own component before
    // the one on mid.
    EXPECT_EQ(leaf.getComponentInParent<Recorder>(), &r2);
    EXPECT_EQ(root.getComponentsInChildren<Recorder>().size(), 2u);
    mid.setActive(false);
    // Both recorders are inactive now, the leaf's through its parent, so a plain search finds
    // none; passing true includes inactive objects.
    EXPECT_EQ(root.getComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root.getComponentInChildren<Recorder>(true), &r1);
    EXPECT_EQ(w.findComponent<Recorder>(), nullptr);
    mid.setActive(true);
    EXPECT_EQ(w.findComponents<Recorder>().size(), 2u);
}

TEST(Handles, ExpireWithTheirTarget) {
    World w;
    auto& g = w.create("x");
    auto& r = g.addComponent<Recorder>();
    Ref<GameObject> hg = g;
    Ref<Recorder> hr = r;
    // A handle to a derived component converts to one of its base type, which follows the same
    // target and expires with it.
    Ref<Component> base = hr;
    EXPECT_TRUE(hg && hr && base);
    EXPECT_EQ(base, hr);
    w.destroy(g);
    EXPECT_TRUE(hg);  // deferred to the end of the frame
    // The step carries out the pending destruction. From then on the handles read as null, equal a
    // default-made handle, and throw when used.
    w.step();
    EXPECT_FALSE(hg);
    EXPECT_FALSE(hr);
    EXPECT_EQ(hg, nullptr);
    EXPECT_EQ(hr, Ref<Recorder>());
    EXPECT_THROW(hr->label, NullReferenceError);
    EXPECT_THROW((void)hg->name(), NullReferenceError);
}

TEST(Handles, AStaticHandleOutlivesItsWorld) {
    // Static, so it is still there when the world is gone; it then has to answer without reaching
    // into that world.
    static Ref<GameObject> kept;
    {
        World w;
        auto& g = w.create("GameData");
        // Keeping an object across loads protects it from a scene change, not from the end of its
        // world.
        w.keepAcrossLoads(g);
        kept = g;
        EXPECT_TRUE(kept);
    }
    EXPECT_FALSE(kept);
    EXPECT_THROW(kept->name(), NullReferenceError);
    try {
        (void)kept->name();
    } catch (...) {
        // the catch-all blocks of game code catch it like any other failure
    }
}

TEST(Handles, DestroyImmediateClearsAtOnce) {
    World w;
    auto& g = w.create("x");
    w.create("child", &g.transform()).addComponent<Recorder>().label = "c";
    Ref<GameObject> h = g;
    journal().clear();
    // The whole subtree goes within the call: the child's hooks have run when it returns, disable
    // ahead of destroy, and no step is needed.
    w.destroyImmediate(g);
    EXPECT_FALSE(h);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c.onDisable", "c.onDestroy"}));
    // A frame run afterwards must get by without the removed objects.
    w.step();
}

TEST(Instantiate, CopiesAuthoredFieldsAndRemapsInternalReferences) {
    World w;
    auto& outside = w.create("outside");
    auto& orig = w.create("Train");
    auto& body = w.create("Body", &orig.transform());
    auto& a = orig.addComponent<Recorder>();
    auto& b = body.addComponent<Recorder>();
    a.label = "a";
    a.speed = 3.5f;
    a.target = body;     // inside: remapped
    a.peer = b;          // inside: remapped
    a.runtimeCounter = 7;
    b.label = "b";
    b.target = outside;  // outside: kept
    b.peer = a;
    body.setActive(false);
    orig.transform().setPosition({1, 2, 3});

    // Emptied here so that the journal holds the hooks of the copy alone, not those from building
    // the original.
    journal().clear();
    GameObject& copy = w.instantiate(orig);
    EXPECT_EQ(copy.name(), "Train(Clone)");
    GameObject* copyBody = copy.findChild("Body");
    ASSERT_NE(copyBody, nullptr);
    EXPECT_FALSE(copyBody->activeSelf());
    auto* ca = copy.getComponent<Recorder>();
    auto* cb = copyBody->getComponent<Recorder>();
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->label, "a");
    EXPECT_EQ(ca->speed, 3.5f);
    EXPECT_EQ(ca->runtimeCounter, 0);
    EXPECT_EQ(ca->target.get(), copyBody);
    EXPECT_EQ(ca->peer.get(), cb);
    EXPECT_EQ(cb->target.get(), &outside);
    EXPECT_EQ(cb->peer.get(), ca);
    expectNear(copy.transform().position(), {1, 2, 3});
    // Only the active copy's component is woken; the inactive child waits for activation.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.awake", "a.onEnable"}));

    // The parent stands unrotated at the origin, so (9, 0, 0) is the same in world and local
    // terms; what this shows is that the given pose replaces the original's (1, 2, 3).
    GameObject& placed = w.instantiate(orig, {9, 0, 0}, Quat::euler(0, 90, 0), &outside.transform());
    expectNear(placed.transform().position(), {9, 0, 0});
    EXPECT_EQ(placed.transform().parent(), &outside.transform());
}

// Copies one field into another at start, so that a test can see which value start() found; -1
// means it has not run.
class Walker : public Component {
    VK_COMPONENT(Walker)
public:
    float initialDistance = 0;
    float seenAtStart = -1;
    void start() override { seenAtStart = initialDistance; }
};

TEST(Instantiate, FieldsSetAfterInstantiateAreSeenByStart) {
    // No VK_REGISTER_COMPONENT line covers Walker, so the test adds it to the global registry
    // itself before copying one.
    ComponentRegistry::global().add<Walker>();
    World w;
    auto& proto = w.create("EnginePoint");
    proto.addComponent<Walker>();
    auto& copy = w.instantiate(proto);
    copy.getComponent<Walker>()->initialDistance = 42;
    // start() waits for this first step, which leaves the caller time to set fields on the fresh
    // copy.
    w.step();
    EXPECT_EQ(copy.getComponent<Walker>()->seenAtStart, 42);
}

TEST(Scenes, KeptObjectsSurviveASceneLoad) {
    World w;
    auto& kept = w.create("GameData");
    w.keepAcrossLoads(kept);
    auto& gone = w.create("scene object");
    gone.addComponent<Recorder>().label = "gone";
    Ref<GameObject> hk = kept, hg = gone;
    journal().clear();
    // The old scene is gone when the call returns: the handle to its object has expired and its
    // hooks have run, without a step in between.
    w.loadScene("menu");
    EXPECT_TRUE(hk);
    EXPECT_FALSE(hg);
    EXPECT_EQ(w.activeScene().name(), "menu");
    EXPECT_EQ(w.activeScene().buildIndex(), 0);
    EXPECT_EQ(w.find("GameData"), &kept);
    EXPECT_EQ(journal(), (std::vector<std::string>{"gone.onDisable", "gone.onDestroy"}));
}

class Plain : public Component {
    VK_COMPONENT(Plain)
};
// A subclass without its own type name: lookups must still tell it from its base.
class Special : public Plain {};

// Component lookups remember per dynamic type whether it is the asked type;
// asking again, in either order, must give what dynamic_cast gives.
TEST(ComponentLookup, TypeAnswersAreRememberedRight) {
    World w;
    auto& g = w.create("g");
    auto& rec = g.addComponent<Recorder>();
    auto& plain = g.addComponent<Plain>();
    auto& special = g.addComponent<Special>();
    // The first round fills the remembered answers and the second reads them back, so a wrong
    // entry shows in round 1 even if round 0 passed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(g.getComponent<Special>(), &special);
        EXPECT_EQ(g.getComponent<Plain>(), &plain);
        // A Special is also a Plain, so both are listed, in the order they were added; the single
        // lookup above gives the earlier one.
        EXPECT_EQ(g.getComponents<Plain>(), (std::vector<Plain*>{&plain, &special}));
        EXPECT_EQ(g.getComponent<Recorder>(), &rec);
        EXPECT_EQ(g.getComponent<Component>(), &rec);
        EXPECT_EQ(g.getComponents<Special>().size(), 1u);
    }
    // The component is only marked until the frame ends, yet lookups must pass over it at once.
    w.destroy(special);
    EXPECT_EQ(g.getComponent<Special>(), nullptr) << "being destroyed";
}

// Renderers keep matrices and merged scenery while the pose stamp stays, so
// every way a world pose can change must raise it, and reading must not.
TEST(PoseStamp, RisesWithEveryChangeOfTheWorldPose) {
    World w;
    auto& a = w.create("a");
    auto& b = w.create("b", &a.transform());
    auto& c = w.create("c", &b.transform());
    auto& other = w.create("other");
    uint64_t last = c.transform().poseStamp();
    // Compares with the stamp seen at the previous call and then moves the baseline on, so each
    // call answers for what happened since the last one.
    auto rose = [&] {
        uint64_t now = c.transform().poseStamp();
        bool up = now > last;
        last = now;
        return up;
    };
    (void)c.transform().position();
    (void)c.transform().rotation();
    other.transform().setPosition({5, 0, 0});
    w.runFrames(2);
    EXPECT_FALSE(rose()) << "reads, frames and unrelated objects";
    // The order matters: c hangs below other only after the seventh change, so the eighth can
    // raise its stamp only through the new parent.
    const std::pair<const char*, std::function<void()>> kChanges[] = {
        {"own position", [&] { c.transform().setLocalPosition({1, 0, 0}); }},
        {"own rotation", [&] { c.transform().setRotation(Quat::euler({0, 30, 0})); }},
        {"own scale", [&] { c.transform().setLocalScale({2, 2, 2}); }},
        {"parent's position", [&] { b.transform().setPosition({0, 1, 0}); }},
        {"root's rotation", [&] { a.transform().setLocalRotation(Quat::euler({10, 0, 0})); }},
        {"root's scale", [&] { a.transform().setLocalScale({1, 3, 1}); }},
        {"new parent, local pose kept", [&] { c.transform().setParent(&other.transform(), false); }},
        {"new parent's move", [&] { other.transform().translate({0, 0, 1}); }},
    };
    for (auto& [what, change] : kChanges) {
        change();
        EXPECT_TRUE(rose()) << what;
    }
}

// Cached lookups (the main camera) are only as good as this revision: it
// must move with every change a finder could see, and stand still otherwise.
TEST(StructureRevision, MovesWithWhatFindersSeeOnly) {
    World w;
    auto& a = w.create("a");
    auto& b = w.create("b", &a.transform());
    auto& r = b.addComponent<Recorder>();
    // Run before the baseline is read, so that whatever the first frame settles does not count as
    // a change.
    w.step();
    uint64_t last = w.structureRevision();
    // Asks for a difference rather than a rise, since a cached lookup only needs to know that the
    // revision is no longer the one it stored.
    auto changed = [&] {
        uint64_t now = w.structureRevision();
        bool moved = now != last;
        last = now;
        return moved;
    };
    w.runFrames(3);
    a.transform().setPosition({1, 2, 3});
    EXPECT_FALSE(changed()) << "frames and moves";
    // The entries build on each other and must run in this order: b is detached before its place
    // among the roots changes, and marked for destruction one entry before the step that removes
    // it. Marking and removal each have to move the revision.
    const std::pair<const char*, std::function<void()>> kChanges[] = {
        {"rename", [&] { b.setName("c"); }},
        {"retag", [&] { b.setTag("Player"); }},
        {"disable", [&] { r.setEnabled(false); }},
        {"enable", [&] { r.setEnabled(true); }},
        {"deactivate parent", [&] { a.setActive(false); }},
        {"activate parent", [&] { a.setActive(true); }},
        {"reparent", [&] { b.transform().setParent(nullptr); }},
        {"sibling order", [&] { b.transform().setSiblingIndex(0); }},
        {"new object", [&] { w.create("d"); }},
        {"new component", [&] { a.addComponent<Recorder>(); }},
        {"destroy marks", [&] { w.destroy(b); }},
        {"destruction", [&] { w.step(); }},
        {"kept across loads", [&] { w.keepAcrossLoads(a); }},
    };
    for (auto& [what, change] : kChanges) {
        change();
        EXPECT_TRUE(changed()) << what;
    }
}

}  // namespace
}  // namespace vk::test
