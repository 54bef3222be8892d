/*
 * Builds small splines in a World and checks distances, positions and rebuilds against values
 * worked out by hand. Control points are child objects of the spline's object, so a test changes
 * the curve by moving or adding children. A spline builds itself at the first world step or the
 * first query; later changes to its points count only after a refresh. The SplineAlign tests then
 * step the world to let that component place another object along the curve.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/registry.h"
#include "platform/spline/spline.h"
#include "platform/core/world.h"

using namespace vk;

namespace {

// Names the children CP0, CP1 and so on, in the order of the points. The result is not initialised
// yet: that takes a w.step() or a query.
Spline& makeSpline(World& w, const std::vector<Vec3>& points, const char* name = "track") {
    GameObject& g = w.create(name);
    auto& s = g.addComponent<Spline>();
    int i = 0;
    for (const Vec3& p : points) {
        GameObject& cp = w.create("CP" + std::to_string(i++), &g.transform());
        cp.transform().setLocalPosition(p);
    }
    return s;
}

// All on the z axis, so the distance to a control point equals its z. The uneven gaps (7, 33, 12,
// 48) tell distance apart from an even split by segment.
const std::vector<Vec3> kStraight{{0, 0, 0}, {0, 0, 7}, {0, 0, 40}, {0, 0, 52}, {0, 0, 100}};

}  // namespace

TEST(Spline, InitialisesAtStartOrAtTheFirstQuery) {
    World w;
    Spline& a = makeSpline(w, kStraight, "a");
    Spline& b = makeSpline(w, kStraight, "b");
    EXPECT_FALSE(a.initialised());
    EXPECT_NEAR(b.length(), 100.0f, 1e-3f);  // a query builds
    EXPECT_TRUE(b.initialised());
    w.step();
    EXPECT_TRUE(a.initialised());
    EXPECT_NEAR(a.length(), 100.0f, 1e-3f);
    EXPECT_EQ(a.controlPointCount(), 5u);
    EXPECT_NEAR(a.controlPointDistance(2), 40.0f, 1e-3f);
    // Five points have the indices 0 to 4, so 5 is the first one out of range.
    EXPECT_THROW(a.controlPointDistance(5), std::out_of_range);
}

TEST(Spline, QueriesAreInWorldSpaceAndWorldUnits) {
    World w;
    Spline& s = makeSpline(w, kStraight);
    Transform& t = s.transform();
    t.setPosition({10, 2, -5});
    t.setRotation(Quat::angleAxis(90, Vec3::up()));  // local +z becomes world +x
    // The scale doubles lengths: local z = 40 lies 80 along world x, at 10 + 80 = 90.
    t.setLocalScale({2, 2, 2});
    EXPECT_NEAR(s.length(), 200.0f, 2e-3f);
    double tf = s.distanceToTF(80);  // local 40: the third control point
    Vec3 p = s.point(tf);
    EXPECT_LT(distance(p, s.controlPoint(2).position()), 1e-3f) << p;
    EXPECT_LT(distance(p, Vec3{90, 2, -5}), 1e-3f) << p;
    EXPECT_LT(angleBetween(s.orientation(tf).forward(), Vec3::right()), 0.01f);
    EXPECT_NEAR(s.orientation(tf).up().y, 1.0f, 1e-5f);
    int dir = 1;
    // Moves on from 80 to 110, so x = 10 + 110 = 120. The tf variable itself is advanced, which
    // the next check reads back.
    Vec3 q = s.move(tf, dir, 30, SplineClamping::Clamp);
    EXPECT_LT(distance(q, Vec3{120, 2, -5}), 1e-3f) << q;
    EXPECT_NEAR(s.tfToDistance(tf), 110.0f, 1e-3f);
}

TEST(Spline, RefreshFollowsMovedControlPoints) {
    World w;
    Spline& s = makeSpline(w, kStraight);
    w.step();
    uint64_t rev = s.revision();
    s.controlPoint(4).setLocalPosition({0, 0, 150});
    EXPECT_NEAR(s.length(), 100.0f, 1e-3f);  // nothing watches the points
    s.refresh();
    EXPECT_EQ(s.revision(), rev);  // rebuilt lazily...
    EXPECT_NEAR(s.length(), 150.0f, 1e-3f);  // ...at the next query
    EXPECT_EQ(s.revision(), rev + 1);

    w.create("CP5", &s.transform()).transform().setLocalPosition({0, 0, 160});
    // Rebuilds at once, so the revision rises before any query. The sixth point makes five
    // segments.
    s.refreshImmediately();
    EXPECT_EQ(s.revision(), rev + 2);
    EXPECT_EQ(s.curve().segmentCount(), 5u);
    EXPECT_NEAR(s.controlPointDistance(5), 160.0f, 1e-3f);
}

TEST(Spline, EmptySplineAnswersSafely) {
    World w;
    GameObject& g = w.create("empty");
    g.transform().setPosition({1, 2, 3});
    auto& s = g.addComponent<Spline>();
    w.step();
    EXPECT_TRUE(s.initialised());
    EXPECT_EQ(s.length(), 0.0f);
    double tf = 0.5;
    int dir = 1;
    // With no control points, the answer is the object's own position, and the direction is left
    // as it was.
    EXPECT_EQ(s.move(tf, dir, 10, SplineClamping::PingPong), (Vec3{1, 2, 3}));
    EXPECT_EQ(dir, 1);
}

TEST(SplineAlign, HoldsItsObjectAtADistance) {
    World w;
    // The last point leaves the z axis, so the heading at 50 is compared with the spline's own
    // tangent, not with a fixed axis.
    Spline& s = makeSpline(w, {{0, 0, 0}, {0, 0, 25}, {0, 0, 50}, {0, 0, 75}, {50, 0, 125}});
    GameObject& item = w.create("board");
    auto& a = item.addComponent<SplineAlign>();
    a.spline = &s;
    a.distance = 50;
    w.step();
    EXPECT_LT(distance(item.transform().position(), Vec3{0, 0, 50}), 1e-3f);
    EXPECT_LT(angleBetween(item.transform().forward(), s.tangent(s.distanceToTF(50))), 0.01f);

    a.distance = 20;
    w.step();
    EXPECT_LT(distance(item.transform().position(), Vec3{0, 0, 20}), 1e-3f);

    // The curve changes: the object follows it once the spline is refreshed.
    s.controlPoint(0).setLocalPosition({0, 0, -10});
    // The start is now at z = -10, so distance 20 falls at -10 + 20 = 10.
    s.refresh();
    w.step();
    EXPECT_LT(distance(item.transform().position(), Vec3{0, 0, 10}), 1e-3f);

    // With this off, the step must leave the rotation alone, so an exact comparison with identity
    // holds.
    a.setOrientation = false;
    item.transform().setRotation(Quat::identity());
    a.distance = 60;
    w.step();
    EXPECT_EQ(item.transform().rotation(), Quat::identity());
}

TEST(SplineAlign, IsRegisteredWithItsFields) {
    const ComponentInfo* info = ComponentRegistry::global().find("SplineAlign");
    // Asserted, not just expected, because info is dereferenced below.
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->field("spline"), nullptr);
    EXPECT_NE(info->field("distance"), nullptr);
    EXPECT_NE(info->field("setOrientation"), nullptr);
    EXPECT_NE(ComponentRegistry::global().find("Spline"), nullptr);
}
