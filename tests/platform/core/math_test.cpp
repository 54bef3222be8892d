/*
 * Checks the maths helpers and the random generator against results worked out by hand: Euler
 * angles and quaternions, the axis convention, interpolation, rounding, and the bounds of random
 * draws. Vectors go through one shared helper that allows for float error, while results that must
 * be exact are compared for equality. No test leaves state behind for another, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/math.h"
#include "platform/core/random.h"

namespace vk {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Maths, EulerAnglesRoundTripInto0To360) {
    // Pitches stay within 90 degrees of level, past which another triple describes the same
    // rotation, so the expected angles are just the inputs wrapped: -10 becomes 350 and 360
    // becomes 0.
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {-10, -20, -30}, {45, 270, 0}, {80, 179, 359}, {0, 360, 0}};
    for (const Vec3& e : cases) {
        Vec3 back = Quat::euler(e).eulerAngles();
        for (float v : {back.x, back.y, back.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        // Same rotation, whatever the representation.
        EXPECT_LT(angleBetween(Quat::euler(back), Quat::euler(e)), 0.05f) << e;
        expectNear(back, {wrapDegrees(e.x), wrapDegrees(e.y), wrapDegrees(e.z)}, 0.05f);
    }
}

TEST(Maths, HandednessYUpZForward) {
    // Yaw +90 turns forward to +x (clockwise seen from above).
    expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
    // Pitch +90 turns forward down.
    expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3::down());
    Quat q = lookRotation({1, 0, 1});
    expectNear(q * Vec3::forward(), Vec3(1, 0, 1).normalized());
    expectNear(q * Vec3::up(), Vec3::up());
    expectNear(lookRotation(Vec3::up()) * Vec3::forward(), Vec3::up());  // up parallel to forward
}

TEST(Maths, Interpolation) {
    Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
    EXPECT_NEAR(slerp(a, b, 0.5f).eulerAngles().y, 45, 1e-2f);
    EXPECT_NEAR(angleBetween(rotateTowards(a, b, 30), a), 30, 1e-2f);
    // Direction and length are blended apart: halfway between x and z is the diagonal, halfway
    // between lengths 1 and 2 is 1.5.
    expectNear(slerp(Vec3(1, 0, 0), Vec3(0, 0, 2), 0.5f), Vec3(1, 0, 1).normalized() * 1.5f);
    expectNear(fromToRotation(Vec3::forward(), Vec3::right()) * Vec3::forward(), Vec3::right());
    // Opposite vectors have a zero cross product and so give no rotation axis; the half turn must
    // still come out.
    expectNear(fromToRotation(Vec3::forward(), Vec3::back()) * Vec3::forward(), Vec3::back());
    EXPECT_NEAR(angleBetween(Vec3::forward(), Vec3::right()), 90, 1e-4f);
    EXPECT_EQ(angleBetween(Vec3{}, Vec3::right()), 0);
    // The short way from 350 to 10 is +20, so the middle is 360, neither 180 nor wrapped to 0.
    EXPECT_FLOAT_EQ(lerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(moveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(moveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(remap(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(clamp(5, 0, 1), 1);
}

TEST(Maths, RoundsHalfToEven) {
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2},
                                            {-2.5, -2}, {2.4, 2}, {2.6, 3}};
    for (auto [v, r] : cases) EXPECT_EQ(roundHalfEven(v), r) << v;
}

TEST(RandomDraws, IntegerRangeExcludesItsTopAndFloatRangeIncludesBoth) {
    Random r(7);
    std::set<int> seen;
    // With three possible values, 2000 draws make it practically certain that each one turns up.
    for (int i = 0; i < 2000; ++i) seen.insert(r.range(4, 7));
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
    EXPECT_EQ(r.range(3, 3), 3);
    EXPECT_EQ(r.range(5, 2), 5);
    for (int i = 0; i < 2000; ++i) {
        float f = r.range(1.0f, 9.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 9.0f);
    }
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(r.range(1e30f, 1e30f), 1e30f);
    float big = r.range(0.0f, 1e30f);
    EXPECT_LE(big, 1e30f);
    Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

}  // namespace
}  // namespace vk
