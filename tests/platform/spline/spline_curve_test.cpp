#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/spline/spline_curve.h"

using namespace vk;

namespace {

// A 5,000-unit straight line along a diagonal with very uneven point spacing:
// the curve is the line itself, but its parameter runs at very different
// speeds in each segment, so the arc-length conversion has real work to do
// and the true point at any distance is known exactly.
struct Line {
    Vec3 start{120, 3, -80};
    Vec3 dir = Vec3{3, 0.5f, 4}.normalized();
    std::vector<Vec3> points;
    Line() {
        const float gaps[] = {12, 140, 37, 95, 8, 150, 61, 23, 110, 44};
        double along = 0;
        int i = 0;
        points.push_back(start);
        while (along < 5000) {
            along = std::min(5000.0, along + gaps[i++ % 10]);
            points.push_back(start + dir * static_cast<float>(along));
        }
    }
};

// A track-like curved spline of about 5,000 units kept near the origin (so
// float positions are fine-grained): a widening spiral (radius 300 to 700),
// control points about 25 units apart, with a rising and falling grade and a
// few unevenly spaced points.
std::vector<Vec3> spiral() {
    std::vector<Vec3> pts;
    double angle = 0;
    for (int i = 0; i <= 212; ++i) {
        double r = 300.0 + 2.0 * i;
        float y = 12.0f * std::sin(i * 0.13f);
        pts.push_back({static_cast<float>(r * std::cos(angle)), y, static_cast<float>(r * std::sin(angle))});
        angle += (i % 17 == 5 ? 6.0 : 25.0) / r;
    }
    return pts;
}

// Reference length of a curve from its points alone: Richardson-extrapolated
// polylines per segment, summed in double.
double polylineLength(const SplineCurve& c, int perSegment) {
    double total = 0;
    const int n = static_cast<int>(c.segmentCount());
    for (int s = 0; s < n; ++s) {
        double l = 0;
        Vec3 prev = c.point(double(s) / n);
        for (int k = 1; k <= perSegment; ++k) {
            Vec3 p = c.point((s + double(k) / perSegment) / n);
            Vec3 d = p - prev;
            l += std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
            prev = p;
        }
        total += l;
    }
    return total;
}

}  // namespace

TEST(SplineCurve, StraightLineDistanceIsExact) {
    Line line;
    SplineCurve c = SplineCurve::through(line.points);
    EXPECT_NEAR(c.length(), 5000.0, 1e-3);
    double worstExact = 0, worstFast = 0;
    for (double d = 0; d <= 5000; d += 3.7) {
        Vec3 truth = line.start + line.dir * static_cast<float>(d);
        worstExact = std::max(worstExact, double(distance(c.point(c.distanceToTF(d)), truth)));
        worstFast = std::max(worstFast, double(distance(c.point(c.distanceToTFFast(d)), truth)));
    }
    EXPECT_LT(worstExact, 2e-3);  // float positions at ~4,000 units resolve ~5e-4
    EXPECT_LT(worstFast, 2e-3);
    std::printf("straight 5000 units, uneven points: exact %.2g, fast %.2g\n", worstExact, worstFast);
    // Control points sit at their own distances.
    for (size_t i = 0; i < line.points.size(); ++i)
        EXPECT_NEAR(c.controlPointDistance(i), distance(line.points[i], line.start), 2e-3) << i;
}

TEST(SplineCurve, LongCurvedSplineConversionsAreAccurate) {
    SplineCurve c = SplineCurve::through(spiral());
    ASSERT_GT(c.length(), 5000.0);
    ASSERT_LT(c.length(), 7000.0);
    // The table agrees with an independent measurement of the same curve.
    double ref = (4 * polylineLength(c, 512) - polylineLength(c, 256)) / 3;
    EXPECT_NEAR(c.length(), ref, 0.01);

    double worstRoundTrip = 0, worstStep = 0, worstFastPoint = 0, worstFastDist = 0;
    const double step = 0.25;
    Vec3 prev = c.point(c.distanceToTF(0));
    for (double d = step; d <= c.length(); d += step) {
        double tf = c.distanceToTF(d);
        worstRoundTrip = std::max(worstRoundTrip, std::fabs(c.tfToDistance(tf) - d));
        // Equal distance steps make equal chords (curvature makes chord and arc
        // differ by far less than 1e-6 over a quarter unit here).
        Vec3 p = c.point(tf);
        worstStep = std::max(worstStep, std::fabs(double(distance(prev, p)) - step));
        prev = p;
        double fast = c.distanceToTFFast(d);
        worstFastPoint = std::max(worstFastPoint, double(distance(c.point(fast), p)));
        worstFastDist = std::max(worstFastDist, std::fabs(c.tfToDistanceFast(tf) - d));
    }
    EXPECT_LT(worstRoundTrip, 1e-5);
    EXPECT_LT(worstStep, 1e-3);
    EXPECT_LT(worstFastPoint, 1e-3);
    EXPECT_LT(worstFastDist, 1e-3);
    std::printf("curved spline %.2f units, %zu samples: exact round trip %.2g, step %.2g, fast point %.2g, fast distance %.2g\n",
                c.length(), c.tableSize(), worstRoundTrip, worstStep, worstFastPoint, worstFastDist);
}

TEST(SplineCurve, PassesThroughControlPointsWithContinuousTangent) {
    auto pts = spiral();
    pts.resize(30);
    pts[10] = pts[9] + Vec3{0.5f, 0, 0.2f};  // an uneven pair: centripetal keeps it smooth
    SplineCurve c = SplineCurve::through(pts);
    for (size_t i = 0; i < pts.size(); ++i) {
        double tf = c.controlPointTF(i);
        EXPECT_LT(distance(c.point(tf), pts[i]), 1e-3) << i;
        EXPECT_NEAR(c.tfToDistance(tf), c.controlPointDistance(i), 1e-6) << i;
    }
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        double tf = c.controlPointTF(i);
        EXPECT_LT(angleBetween(c.tangent(tf - 1e-9), c.tangent(tf + 1e-9)), 0.05f) << i;
    }
    // Every segment moves forward through its parameter (no cusp, no reversal).
    for (double tf = 0; tf < 1; tf += 1e-4) EXPECT_LT(c.tfToDistance(tf), c.tfToDistance(tf + 1e-4) + 1e-9);
}

TEST(SplineCurve, OrientationLooksAlongTangentWithYUp) {
    SplineCurve c = SplineCurve::through({{0, 0, 0}, {0, 0, 10}, {10, 0, 20}, {20, 5, 20}});
    for (double tf : {0.0, 0.2, 0.5, 0.77, 1.0}) {
        Quat q = c.orientation(tf);
        EXPECT_LT(angleBetween(q.forward(), c.tangent(tf)), 0.01f) << tf;
        EXPECT_NEAR(dot(q.right(), Vec3::up()), 0.0f, 1e-5f) << tf;  // no roll
        EXPECT_GT(q.up().y, 0.0f) << tf;
    }
    EXPECT_LT(angleBetween(c.orientation(0).forward(), Vec3::forward()), 0.01f);

    std::vector<SplineControlPoint> rolled{{{0, 0, 0}, 0}, {{0, 0, 10}, 30}};
    SplineCurve r(rolled);
    EXPECT_NEAR(angleBetween(r.orientation(0.5).up(), Vec3::up()), 15.0f, 0.05f);
}

struct MoveCase {
    const char* name;
    SplineClamping mode;
    double from;
    int dir;
    double by;
    double expectDistance;
    int expectDir;
};

TEST(SplineCurve, MovesAtTheEndsFollowTheClampingMode) {
    // 100 units, unevenly spaced points.
    SplineCurve c = SplineCurve::through({{0, 0, 0}, {0, 0, 7}, {0, 0, 40}, {0, 0, 52}, {0, 0, 100}});
    ASSERT_NEAR(c.length(), 100.0, 1e-4);
    const MoveCase cases[] = {
        {"inside", SplineClamping::Clamp, 50, +1, 10, 60, +1},
        {"backward sense", SplineClamping::Clamp, 50, -1, 10, 40, -1},
        {"negative distance", SplineClamping::Clamp, 50, +1, -10, 40, +1},
        {"clamp past end", SplineClamping::Clamp, 95, +1, 10, 100, +1},
        {"clamp past start", SplineClamping::Clamp, 5, -1, 10, 0, -1},
        {"clamp past start, negative", SplineClamping::Clamp, 5, +1, -10, 0, +1},
        {"loop past end", SplineClamping::Loop, 95, +1, 10, 5, +1},
        {"loop past start", SplineClamping::Loop, 5, -1, 10, 95, -1},
        {"loop many laps", SplineClamping::Loop, 10, +1, 1005, 15, +1},
        {"pingpong past end", SplineClamping::PingPong, 95, +1, 10, 95, -1},
        {"pingpong past start", SplineClamping::PingPong, 5, -1, 10, 5, +1},
        {"pingpong negative past start", SplineClamping::PingPong, 5, +1, -10, 5, -1},
        {"pingpong both ends", SplineClamping::PingPong, 90, +1, 205, 95, +1},
        {"pingpong three ends", SplineClamping::PingPong, 90, +1, 230, 80, -1},
    };
    for (const auto& k : cases) {
        for (bool fast : {false, true}) {
            double tf = c.distanceToTF(k.from);
            int dir = k.dir;
            Vec3 p = fast ? c.moveFast(tf, dir, k.by, k.mode) : c.move(tf, dir, k.by, k.mode);
            SCOPED_TRACE(std::string(k.name) + (fast ? " (fast)" : " (exact)"));
            EXPECT_NEAR(c.tfToDistance(tf), k.expectDistance, 1e-3);
            EXPECT_EQ(dir, k.expectDir);
            EXPECT_LT(distance(p, c.point(tf)), 1e-5f);
            EXPECT_NEAR(p.z, k.expectDistance, 1e-3);
        }
    }
}

TEST(SplineCurve, RepeatedConversionsDoNotDrift) {
    SplineCurve c = SplineCurve::through(spiral());
    for (double start : {0.0, 1234.567, 3000.01}) {
        double d = start, f = start;
        for (int i = 0; i < 2000; ++i) {
            d = static_cast<float>(c.tfToDistance(c.distanceToTF(d)));
            f = static_cast<float>(c.tfToDistanceFast(c.distanceToTFFast(f)));
        }
        EXPECT_NEAR(d, start, 1e-3) << start;
        EXPECT_NEAR(f, start, 1e-3) << start;
    }
}

TEST(SplineCurve, DegenerateCurvesAnswerSafely) {
    SplineCurve none;
    SplineCurve one = SplineCurve::through({{1, 2, 3}});
    SplineCurve same = SplineCurve::through({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
    // A point beyond float range (5.2e41 read as a float) is infinite: the
    // curve is then a point of length 0 and no query converts a NaN.
    const float inf = std::numeric_limits<float>::infinity();
    SplineCurve far = SplineCurve::through({{0, 0, 0}, {inf, 0, 0}, {0, 0, 10}});
    SplineCurve nan = SplineCurve::through({{0, 0, 0}, {std::nanf(""), 0, 0}});
    for (const SplineCurve* c : {&none, &one, &same, &far, &nan}) {
        EXPECT_NEAR(c->length(), 0.0, 1e-6);
        double tf = c->distanceToTF(10);
        EXPECT_FALSE(std::isnan(tf));
        for (auto mode : {SplineClamping::Clamp, SplineClamping::Loop, SplineClamping::PingPong}) {
            int dir = 1;
            Vec3 p = c->move(tf, dir, 5, mode);
            EXPECT_FALSE(std::isnan(p.x));
            EXPECT_EQ(dir, 1);
        }
        Quat q = c->orientation(0.5);
        EXPECT_FALSE(std::isnan(q.w));
        EXPECT_FALSE(std::isnan(c->distanceToTF(std::nan(""))));
        EXPECT_FALSE(std::isnan(c->distanceToTFFast(std::nan(""))));
    }
    // A NaN parameter or distance on a good curve reads as its start.
    SplineCurve line = SplineCurve::through({{0, 0, 0}, {0, 0, 10}});
    EXPECT_EQ(line.point(std::nan("")), (Vec3{0, 0, 0}));
    EXPECT_EQ(line.tfToDistance(std::nan("")), 0.0);
    EXPECT_EQ(line.distanceToTF(std::nan("")), 0.0);
    EXPECT_EQ(one.point(0.7), (Vec3{1, 2, 3}));
    EXPECT_NEAR(one.controlPointDistance(0), 0.0, 0);
    EXPECT_THROW(one.controlPointDistance(1), std::out_of_range);
    // A repeated point inside a curve is a zero-length segment, not a hole.
    SplineCurve dup = SplineCurve::through({{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {0, 0, 20}});
    EXPECT_NEAR(dup.length(), 20.0, 1e-3);
    EXPECT_NEAR(dup.point(dup.distanceToTF(15)).z, 15.0f, 1e-3f);
    EXPECT_LT(angleBetween(dup.tangent(0.5), Vec3::forward()), 0.01f);
}
