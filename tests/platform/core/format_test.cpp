// The general number format, rounding to even and normalised quaternion blends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/format.h"
#include "platform/core/math.h"

namespace vk {
namespace {

TEST(Format, GeneralFormatShowsSignificantDigitsWithoutTrailingZeros) {
    struct Row {
        double value;
        int digits;
        const char* text;
    } rows[] = {
        {60, 7, "60"},
        {37.5, 7, "37.5"},
        {12.35, 15, "12.35"},
        {45.5, 7, "45.5"},
        {-3.25, 7, "-3.25"},
        {0, 7, "0"},
        {-0.0, 7, "0"},
        {1.0 / 3.0, 7, "0.3333333"},
        {2.0 / 3.0, 7, "0.6666667"},
        {123456789, 7, "1.234568E+08"},
        {1234567, 7, "1234567"},
        {9999999.5, 7, "1E+07"},
        {1e7, 7, "1E+07"},
        {0.0001, 7, "0.0001"},
        {0.00001, 7, "1E-05"},
        {0.000015, 7, "1.5E-05"},
        {1e-100, 7, "1E-100"},
        {100, 2, "1E+02"},
        {std::numeric_limits<double>::quiet_NaN(), 7, "NaN"},
        {std::numeric_limits<double>::infinity(), 7, "Infinity"},
        {-std::numeric_limits<double>::infinity(), 7, "-Infinity"},
    };
    for (auto& r : rows) EXPECT_EQ(formatGeneral(r.value, r.digits), r.text) << r.value;
    // A float keeps 7 digits of its own value, not the binary noise of the double it widens to.
    EXPECT_EQ(formatGeneral(0.1f), "0.1");
    EXPECT_EQ(formatGeneral(37.5f / 1.0f), "37.5");
    EXPECT_EQ(formatGeneral(16.4f), "16.4");
    EXPECT_EQ(formatGeneral(0.1), "0.1");
}

TEST(Format, RoundingTakesHalvesToTheEvenNeighbour) {
    struct Row {
        double value;
        int decimals;
        double rounded;
    } rows[] = {{2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {0.5, 0, 0}, {2.51, 0, 3}, {12.345678, 2, 12.35},
                {0.125, 2, 0.12}, {0.375, 2, 0.38}, {-0.4, 0, 0}};
    for (auto& r : rows) EXPECT_DOUBLE_EQ(roundToEven(r.value, r.decimals), r.rounded) << r.value;
    EXPECT_FALSE(std::signbit(roundToEven(-0.4, 0)));
    EXPECT_TRUE(std::isnan(roundToEven(std::nan(""), 0)));
}

TEST(Quaternions, NlerpBlendsTheShorterWayAndKeepsUnitLength) {
    Quat a = Quat::euler(0, 0, 0), b = Quat::euler(0, 90, 0);
    struct Row {
        float t;
        float yaw;
    } rows[] = {{0, 0}, {1, 90}, {0.5f, 45}, {-1, 0}, {2, 90}};
    for (auto& r : rows) {
        Quat q = nlerp(a, b, r.t);
        EXPECT_NEAR(std::sqrt(dot(q, q)), 1, 1e-5f);
        EXPECT_NEAR(angleBetween(q, Quat::euler(0, r.yaw, 0)), 0, 0.05f) << r.t;
    }
    // The other sign of the same goal gives the same blend (no turn the long way round).
    Quat neg{-b.x, -b.y, -b.z, -b.w};
    EXPECT_NEAR(angleBetween(nlerp(a, neg, 0.5f), Quat::euler(0, 45, 0)), 0, 0.05f);
    // Uneven speed, same path as slerp: slower near the ends, so a quarter of the way is short of 22.5 degrees.
    float quarter = angleBetween(a, nlerp(a, b, 0.25f));
    EXPECT_LT(quarter, 22.5f);
    EXPECT_GT(quarter, 19.0f);
    // A walker turning at 5 × frame time toward its goal closes in each frame.
    Quat walker = Quat::euler(0, 180, 0), goal = Quat::euler(0, 10, 0);
    float before = angleBetween(walker, goal);
    for (int i = 0; i < 30; ++i) walker = nlerp(walker, goal, 5 * (1.0f / 60));
    EXPECT_LT(angleBetween(walker, goal), before * 0.2f);
}

}  // namespace
}  // namespace vk
