#pragma once
// A smooth curve through control points, measured by arc length.
//
// The curve is a centripetal Catmull-Rom spline: it passes through every
// control point, its tangent is continuous across them (so a body moved along
// it by distance turns without a jerk), and unlike the uniform form it never
// forms cusps or loops between unevenly spaced points. Each piece between two
// neighbouring control points is one segment; the ends use mirrored phantom
// points, so the curve starts and ends exactly on the first and last point.
//
// The parameter `tf` runs from 0 (first control point) to 1 (last), each
// segment taking an equal share. It is double precision: on a 5,000-unit
// curve a float parameter would only resolve about 0.0003 units.
//
// An arc-length table (samples evenly spaced in each segment's own parameter,
// about one a unit, each with its distance and the curve's speed there) turns
// distances into parameters and back:
// - the exact conversions integrate the curve's speed (Gauss-Legendre) from
//   the nearest sample and refine by Newton steps, to about 1e-6 units;
// - the fast ones interpolate the table with a cubic through the two
//   neighbouring samples and their speeds, no integration (see
//   docs/architecture.md for the error on track-like curves). Both pairs are
//   inverses of each other to about 1e-9 units, so round trips do not drift.
//
// Distances are clamped to [0, length()] and parameters to [0, 1]. A curve
// with no control point has length 0 and every point at the origin; with one
// control point, every point is that point.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace vk {

// What a move does when it runs past an end of the curve.
enum class SplineClamping {
    Clamp,     // stops at the end
    Loop,      // carries on from the other end
    PingPong,  // bounces back, reversing the direction of travel
};

struct SplineControlPoint {
    Vec3 position{};
    // Twist about the direction of travel, in degrees, interpolated linearly
    // between neighbouring points (0: the curve's up is as close to world y as
    // its tangent allows).
    float roll = 0;
};

class SplineCurve {
public:
    SplineCurve() = default;
    explicit SplineCurve(std::vector<SplineControlPoint> points) { build(std::move(points)); }
    // Positions only, no roll.
    static SplineCurve through(const std::vector<Vec3>& positions);

    // Replaces the control points and rebuilds the arc-length table.
    void build(std::vector<SplineControlPoint> points);

    const std::vector<SplineControlPoint>& controlPoints() const { return points_; }
    size_t segmentCount() const { return segments_.size(); }
    double length() const { return length_; }
    double segmentLength(size_t segment) const;  // throws std::out_of_range
    // Distance of control point `index` from the start (its segment's start;
    // the last point's is the length). Throws std::out_of_range.
    double controlPointDistance(size_t index) const;
    // The parameter at control point `index`: index / segmentCount().
    double controlPointTF(size_t index) const;

    // ---- Distance and parameter
    double distanceToTF(double distance) const;      // exact
    double tfToDistance(double tf) const;            // exact
    double distanceToTFFast(double distance) const;  // table
    double tfToDistanceFast(double tf) const;        // table

    // ---- Geometry at a parameter
    Vec3 point(double tf) const;
    // Unit direction of travel toward larger distances (forward when the curve
    // has no length).
    Vec3 tangent(double tf) const;
    // Look rotation along the tangent with y up, then the interpolated roll.
    // O(1): the tangent is the curve's own derivative, no table search.
    Quat orientation(double tf) const;

    // ---- Moving by distance
    // Moves `tf` by `distance` in the sense `direction` (+1 toward larger
    // distances, -1 toward smaller; a negative distance moves the other way)
    // with `clamping` at the ends. Updates `tf` and, when a ping-pong bounce
    // reverses the travel, `direction` in place; returns the point reached.
    // `direction` is taken as +1 unless it is negative.
    Vec3 move(double& tf, int& direction, double distance, SplineClamping clamping) const;
    // Same, with the table conversions.
    Vec3 moveFast(double& tf, int& direction, double distance, SplineClamping clamping) const;

    // Where a distance ends up under a clamping mode: the result lies in
    // [0, length()]; `direction` flips once per ping-pong bounce. For loops a
    // move that ends exactly on an end lands at the start.
    double wrapDistance(double distance, int& direction, SplineClamping clamping) const;

    // Number of arc-length samples (for memory figures).
    size_t tableSize() const { return table_.size(); }

private:
    struct Segment {
        // Cubic Hermite form: p(u) = a + b u + c u^2 + d u^3, u in [0, 1].
        Vec3 a, b, c, d;
        double start = 0;       // distance of the segment's start
        double length = 0;
        uint32_t firstSample = 0;  // index into table_ of u = 0
        uint32_t samples = 1;      // intervals; table_ holds samples + 1 entries
        Vec3 evaluate(double u) const;
        Vec3 derivative(double u) const;
        double speed(double u) const;
        double arcLength(double u0, double u1) const;  // Gauss-Legendre
    };
    // Segment index and local parameter of a global parameter.
    size_t locate(double tf, double& u) const;
    // Segment containing a distance (the last one whose start is <= distance).
    size_t segmentAtDistance(double distance) const;
    Vec3 moveWith(double& tf, int& direction, double distance, SplineClamping clamping, bool fast) const;

    std::vector<SplineControlPoint> points_;
    std::vector<Segment> segments_;
    struct Sample {
        double distance;  // from the owning segment's start
        double speed;     // d(distance)/du of the segment there
    };
    // Fast local distance at parameter u of segment s (cubic Hermite between samples).
    double fastLocalDistance(const Segment& s, double u) const;
    std::vector<Sample> table_;
    double length_ = 0;
};

}  // namespace vk
