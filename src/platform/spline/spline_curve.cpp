/*
 * Builds a chain of cubic segments through control points and converts between distance along it
 * and a parameter from 0 to 1. Building fills one shared table with accumulated distance and speed
 * samples, each segment owning a consecutive run of it. A query finds its segment, then the sample
 * interval inside it, and finishes either by integrating the speed or by interpolating between two
 * samples. A move chains these steps: parameter to distance, add the travel, handle the ends, and
 * convert back.
 */
#include "platform/spline/spline_curve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace vk {

namespace {

// Spacing of the arc-length samples, in curve units.
constexpr double kSampleSpacing = 1.0;
// Limits per segment, not for the whole curve.
constexpr uint32_t kMinSamples = 4;
constexpr uint32_t kMaxSamples = 1u << 16;
// Knot intervals below this are treated as this (coincident control points).
constexpr double kMinKnot = 1e-4;

// Double-precision vector for the intermediate sums; results are rounded to float only when stored
// or returned as Vec3.
struct D3 {
    double x = 0, y = 0, z = 0;
    D3() = default;
    D3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit D3(const Vec3& v) : x(v.x), y(v.y), z(v.z) {}
    D3 operator+(const D3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(const D3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 toVec3() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }
};

// Five-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr std::array<double, 5> kGaussX{0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                        0.9061798459386640};
// The weights add up to 2, the width of [-1, 1], so multiplying the sum by half the interval gives
// a length.
constexpr std::array<double, 5> kGaussW{0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                        0.2369268850561891, 0.2369268850561891};

// A chord of 4 gives an interval of 2. The floor keeps the divisions in build finite when two
// control points coincide.
double knot(const D3& a, const D3& b) { return std::max(std::sqrt((b - a).length()), kMinKnot); }

}  // namespace

// ---- Segment

Vec3 SplineCurve::Segment::evaluate(double u) const {
    D3 A(a), B(b), C(c), D(d);
    return (A + (B + (C + D * u) * u) * u).toVec3();
}

Vec3 SplineCurve::Segment::derivative(double u) const {
    D3 B(b), C(c), D(d);
    return (B + (C * 2.0 + D * (3.0 * u)) * u).toVec3();
}

// Same formula as derivative, but the length is taken before any rounding to float, which the
// Newton steps rely on for their small tolerances.
double SplineCurve::Segment::speed(double u) const {
    D3 B(b), C(c), D(d);
    return (B + (C * 2.0 + D * (3.0 * u)) * u).length();
}

double SplineCurve::Segment::arcLength(double u0, double u1) const {
    double half = 0.5 * (u1 - u0), mid = 0.5 * (u0 + u1);
    double sum = 0;
    for (size_t k = 0; k < kGaussX.size(); ++k) sum += kGaussW[k] * speed(mid + half * kGaussX[k]);
    return sum * half;
}

// ---- Building

SplineCurve SplineCurve::through(const std::vector<Vec3>& positions) {
    std::vector<SplineControlPoint> pts;
    pts.reserve(positions.size());
    for (auto& p : positions) pts.push_back({p, 0.0f});
    return SplineCurve(std::move(pts));
}

void SplineCurve::build(std::vector<SplineControlPoint> points) {
    points_ = std::move(points);
    segments_.clear();
    table_.clear();
    length_ = 0;
    const size_t n = points_.size();
    // With fewer than two points there are no segments, and the queries test for that before they
    // index anything.
    if (n < 2) return;
    segments_.reserve(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        D3 p1(points_[i].position), p2(points_[i + 1].position);
        // Mirrored phantom points at the ends keep the end tangent along the chord.
        D3 p0 = i > 0 ? D3(points_[i - 1].position) : p1 * 2.0 - p2;
        D3 p3 = i + 2 < n ? D3(points_[i + 2].position) : p2 * 2.0 - p1;
        // Centripetal knots (alpha 0.5): intervals are square roots of the chords.
        double t01 = knot(p0, p1), t12 = knot(p1, p2), t23 = knot(p2, p3);
        // Tangents at both ends of the segment, multiplied by t12 so that they are per unit of u
        // rather than per unit of knot. For points at 0, 4 and 8 on a line the knots are 2 and 2,
        // the bracket is 4/2 - 8/4 = 0, and m1 is simply the chord, 4.
        D3 m1 = (p2 - p1) + ((p1 - p0) * (1.0 / t01) - (p2 - p0) * (1.0 / (t01 + t12))) * t12;
        D3 m2 = (p2 - p1) + ((p3 - p2) * (1.0 / t23) - (p3 - p1) * (1.0 / (t12 + t23))) * t12;
        Segment s;
        s.a = p1.toVec3();
        s.b = m1.toVec3();
        // Together with a and b, these coefficients make the cubic start at p1 with slope m1 and
        // end at p2 with slope m2.
        s.c = (p1 * -3.0 + p2 * 3.0 - m1 * 2.0 - m2).toVec3();
        s.d = (p1 * 2.0 - p2 * 2.0 + m1 + m2).toVec3();
        segments_.push_back(s);
    }
    for (auto& s : segments_) {
        // A rough length (a 16-piece polyline) decides the sample count.
        double rough = 0;
        Vec3 prev = s.evaluate(0);
        for (int k = 1; k <= 16; ++k) {
            Vec3 p = s.evaluate(k / 16.0);
            rough += distance(prev, p);
            prev = p;
        }
        // A rough length of 10.3 asks for 11 samples; one of 2.5 asks for 3 and is raised to 4.
        double want = std::ceil(rough / kSampleSpacing);
        // A NaN (from non-finite points) must not reach the integer conversion.
        if (!(want >= kMinSamples)) want = kMinSamples;
        s.samples = static_cast<uint32_t>(std::min(want, double(kMaxSamples)));
        // Taken before the first push below, so it indexes this segment's own entry for u = 0.
        s.firstSample = static_cast<uint32_t>(table_.size());
        s.start = length_;
        double acc = 0;
        // Distances restart at 0 in each segment. A joint is therefore stored twice, as the last
        // entry of one segment and the first of the next, since the speed per unit of u can differ
        // between them.
        table_.push_back({0.0, s.speed(0.0)});
        for (uint32_t k = 0; k < s.samples; ++k) {
            double u1 = double(k + 1) / s.samples;
            acc += s.arcLength(double(k) / s.samples, u1);
            table_.push_back({acc, s.speed(u1)});
        }
        s.length = acc;
        length_ += acc;
    }
    // Points at infinity (or overflowing ones) make no usable curve: it is
    // then a point at the first control point, of length 0, and no query
    // meets a NaN. Readers of scenes and descriptions refuse such points first.
    if (!std::isfinite(length_)) {
        // The points stay, so index checks still pass while every distance reads as 0.
        segments_.clear();
        table_.clear();
        length_ = 0;
    }
}

double SplineCurve::segmentLength(size_t segment) const {
    if (segment >= segments_.size()) throw std::out_of_range("spline segment index");
    return segments_[segment].length;
}

double SplineCurve::controlPointDistance(size_t index) const {
    if (index >= points_.size()) throw std::out_of_range("spline control point index");
    // No segment starts at the last point, so its distance is the total length.
    return index < segments_.size() ? segments_[index].start : length_;
}

double SplineCurve::controlPointTF(size_t index) const {
    if (index >= points_.size()) throw std::out_of_range("spline control point index");
    return segments_.empty() ? 0.0 : double(index) / double(segments_.size());
}

// ---- Conversions

size_t SplineCurve::locate(double tf, double& u) const {
    // Needs at least one segment, because n - 1 would wrap around at zero. With four segments, tf
    // 0.625 gives x = 2.5, so index 2 and u 0.5; tf 1 gives x = 4, which is held to index 3 with u
    // 1.
    const size_t n = segments_.size();
    if (!(tf >= 0)) tf = 0;  // also NaN, which would make the index below undefined
    double x = std::min(tf, 1.0) * double(n);
    size_t i = std::min(static_cast<size_t>(x), n - 1);
    u = std::clamp(x - double(i), 0.0, 1.0);
    return i;
}

size_t SplineCurve::segmentAtDistance(double distance) const {
    // Finds the first segment starting beyond the distance and steps back one. With starts 0, 10
    // and 25, a distance of 10 belongs to segment 1 and 9.9 to segment 0.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), distance,
                               [](double d, const Segment& s) { return d < s.start; });
    return it == segments_.begin() ? 0 : size_t(it - segments_.begin()) - 1;
}

namespace {
// Index k of the sample interval [k, k + 1] of a segment holding local distance r.
template <class Table>
uint32_t sampleInterval(const Table& table, uint32_t first, uint32_t samples, double r) {
    // The search must stay within this segment's samples + 1 entries, since distances are sorted
    // only inside one segment. A value equal to the last entry would give k = samples, which the
    // clamp pulls back to the final interval.
    auto begin = table.begin() + first, end = begin + samples + 1;
    auto it = std::upper_bound(begin, end, r, [](double v, const auto& e) { return v < e.distance; });
    long k = long(it - begin) - 1;
    return static_cast<uint32_t>(std::clamp<long>(k, 0, long(samples) - 1));
}
}  // namespace

double SplineCurve::tfToDistance(double tf) const {
    if (segments_.empty()) return 0;
    double u;
    const Segment& s = segments_[locate(tf, u)];
    // At u = 1 the product equals the sample count, so the minimum selects the last interval
    // instead of one past it.
    uint32_t k = std::min(static_cast<uint32_t>(u * s.samples), s.samples - 1);
    double u0 = double(k) / s.samples;
    // Adds the segment's start, the stored distance at the sample, and the integral over the
    // remainder. With 4 samples and u = 0.6, k is 2 and only 0.5 to 0.6 is integrated.
    return std::clamp(s.start + table_[s.firstSample + k].distance + s.arcLength(u0, u), 0.0, length_);
}

namespace {
// Cubic Hermite through (0, r0) and (1, r1) with slopes m0 and m1 (per unit of t).
double hermite(double t, double r0, double r1, double m0, double m1) {
    double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * r0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * r1 + (t3 - t2) * m1;
}
// Derivative of hermite with respect to t, used as the slope in the Newton steps of
// distanceToTFFast.
double hermiteSlope(double t, double r0, double r1, double m0, double m1) {
    double t2 = t * t;
    return (6 * t2 - 6 * t) * r0 + (3 * t2 - 4 * t + 1) * m0 + (-6 * t2 + 6 * t) * r1 + (3 * t2 - 2 * t) * m1;
}
}  // namespace

double SplineCurve::fastLocalDistance(const Segment& s, double u) const {
    double x = u * s.samples;
    uint32_t k = std::min(static_cast<uint32_t>(x), s.samples - 1);
    const Sample& a = table_[s.firstSample + k];
    const Sample& b = table_[s.firstSample + k + 1];
    double h = 1.0 / s.samples;
    // Stored speeds are per unit of u, while the cubic runs over one interval, so they are scaled
    // by the interval's width h.
    return hermite(x - k, a.distance, b.distance, a.speed * h, b.speed * h);
}

double SplineCurve::tfToDistanceFast(double tf) const {
    if (segments_.empty()) return 0;
    double u;
    const Segment& s = segments_[locate(tf, u)];
    return std::clamp(s.start + fastLocalDistance(s, u), 0.0, length_);
}

// Inverts the same cubic that fastLocalDistance evaluates, which is what makes the two fast
// conversions agree on a round trip.
double SplineCurve::distanceToTFFast(double distance) const {
    if (segments_.empty() || length_ <= 0) return 0;
    if (std::isnan(distance)) distance = 0;
    double d = std::clamp(distance, 0.0, length_);
    size_t i = segmentAtDistance(d);
    const Segment& s = segments_[i];
    double r = d - s.start;
    uint32_t k = sampleInterval(table_, s.firstSample, s.samples, r);
    const Sample& a = table_[s.firstSample + k];
    const Sample& b = table_[s.firstSample + k + 1];
    double h = 1.0 / s.samples;
    double m0 = a.speed * h, m1 = b.speed * h;
    // Solve the sample's cubic for r: Newton from the linear guess, kept in [0, 1].
    double lo = 0, hi = 1;
    // An interval with no length has no slope to divide by, so the guess is its start.
    double t = b.distance > a.distance ? std::clamp((r - a.distance) / (b.distance - a.distance), 0.0, 1.0) : 0.0;
    for (int it = 0; it < 8; ++it) {
        double f = hermite(t, a.distance, b.distance, m0, m1) - r;
        if (std::fabs(f) < 1e-10) break;
        // A positive error means t is too far along, so the bracket closes from above; otherwise
        // it closes from below.
        if (f > 0) hi = t; else lo = t;
        double v = hermiteSlope(t, a.distance, b.distance, m0, m1);
        double next = v > 1e-15 ? t - f / v : 0.5 * (lo + hi);
        // Written as a negation so that a NaN step also falls back to halving the bracket.
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        t = next;
    }
    double u = (k + t) * h;
    // In segment 1 of 4, u = 0.5 gives (1 + 0.5) / 4 = 0.375.
    return std::clamp((double(i) + u) / double(segments_.size()), 0.0, 1.0);
}

double SplineCurve::distanceToTF(double distance) const {
    if (segments_.empty() || length_ <= 0) return 0;
    if (std::isnan(distance)) distance = 0;
    double d = std::clamp(distance, 0.0, length_);
    size_t i = segmentAtDistance(d);
    const Segment& s = segments_[i];
    double r = d - s.start;
    uint32_t k = sampleInterval(table_, s.firstSample, s.samples, r);
    double r0 = table_[s.firstSample + k].distance, r1 = table_[s.firstSample + k + 1].distance;
    // Stays fixed while lo moves: r0 is the distance at this parameter, so each integral below has
    // to begin here.
    const double u0 = double(k) / s.samples;
    double lo = u0, hi = double(k + 1) / s.samples;
    double u = r1 > r0 ? lo + (hi - lo) * std::clamp((r - r0) / (r1 - r0), 0.0, 1.0) : lo;
    // Newton on the arc length from the sample, kept inside the sample by bisection.
    for (int it = 0; it < 12; ++it) {
        double f = r0 + s.arcLength(u0, u) - r;
        if (std::fabs(f) < 1e-9) break;
        if (f > 0) hi = u; else lo = u;
        double v = s.speed(u);
        double next = v > 1e-12 ? u - f / v : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        u = next;
    }
    return std::clamp((double(i) + u) / double(segments_.size()), 0.0, 1.0);
}

// ---- Geometry

Vec3 SplineCurve::point(double tf) const {
    // Also the answer after build has discarded a curve of non-finite length.
    if (segments_.empty()) return points_.empty() ? Vec3{} : points_.front().position;
    double u;
    const Segment& s = segments_[locate(tf, u)];
    return s.evaluate(u);
}

Vec3 SplineCurve::tangent(double tf) const {
    if (segments_.empty()) return Vec3::forward();
    double u;
    size_t i = locate(tf, u);
    const Segment& s = segments_[i];
    Vec3 t = s.derivative(u);
    // The limit applies to the squared length, so derivatives shorter than about 1e-6 count as
    // stationary.
    if (t.lengthSquared() > 1e-12f) return t.normalized();
    // A stationary point (coincident control points): fall back on the chord.
    Vec3 chord = points_[i + 1].position - points_[i].position;
    if (chord.lengthSquared() > 1e-12f) return chord.normalized();
    // Both neighbours coincide as well, so the direction from the first point to the last is tried
    // before plain forward.
    Vec3 all = points_.back().position - points_.front().position;
    return all.lengthSquared() > 1e-12f ? all.normalized() : Vec3::forward();
}

Quat SplineCurve::orientation(double tf) const {
    Quat look = lookRotation(tangent(tf), Vec3::up());
    if (segments_.empty()) return look;
    double u;
    size_t i = locate(tf, u);
    // Plain interpolation with no shortest way round: from 350 to 10 degrees, the midpoint is 180.
    // Index i + 1 exists because there is one more point than segments.
    float roll = lerp(points_[i].roll, points_[i + 1].roll, static_cast<float>(u));
    // Multiplying on the right applies the roll in the look rotation's own frame, where forward is
    // the direction of travel.
    return roll == 0.0f ? look : look * Quat::angleAxis(roll, Vec3::forward());
}

// ---- Moves

double SplineCurve::wrapDistance(double d, int& direction, SplineClamping clamping) const {
    const double L = length_;
    if (!(L > 0)) return 0;
    // A distance already on the curve, either end included, comes back unchanged in every mode and
    // keeps its direction.
    if (d >= 0 && d <= L) return d;
    switch (clamping) {
    case SplineClamping::Clamp:
        return std::clamp(d, 0.0, L);
    case SplineClamping::Loop: {
        // fmod keeps the sign of d, so with L = 10 a distance of -3 stays -3 and becomes 7 after
        // adding L. A tiny negative value can round up to L itself, which the return turns into 0.
        double x = std::fmod(d, L);
        if (x < 0) x += L;
        return x >= L ? 0.0 : x;
    }
    case SplineClamping::PingPong: {
        // m = the number of ends passed (an end merely reached is not passed).
        double m, x;
        if (d > L) {
            // With L = 10, d = 13 passes one end and gives 20 - 13 = 7, while d = 23 passes two
            // and gives 23 - 20 = 3.
            m = std::ceil(d / L) - 1;
            x = std::fmod(m, 2.0) != 0 ? (m + 1) * L - d : d - m * L;
        } else {
            // Below the start, -3 passes one end and lands at 3; -13 passes two and lands at 7.
            m = std::ceil(-d / L);
            x = std::fmod(m, 2.0) != 0 ? -d - (m - 1) * L : d + m * L;
        }
        // An even number of bounces cancels out, so only an odd count reverses the travel.
        if (std::fmod(m, 2.0) != 0) direction = -direction;
        return std::clamp(x, 0.0, L);
    }
    }
    return std::clamp(d, 0.0, L);
}

Vec3 SplineCurve::moveWith(double& tf, int& direction, double distance, SplineClamping clamping, bool fast) const {
    // Normalised first because it multiplies the distance below: 0 counts as forward, and a value
    // such as -5 must not lengthen the move.
    direction = direction < 0 ? -1 : 1;
    double from = fast ? tfToDistanceFast(tf) : tfToDistance(tf);
    double to = wrapDistance(from + distance * direction, direction, clamping);
    // Uses the inverse of the conversion chosen for from; mixing the exact and table forms would
    // add their difference to tf on every move.
    tf = fast ? distanceToTFFast(to) : distanceToTF(to);
    return point(tf);
}

Vec3 SplineCurve::move(double& tf, int& direction, double distance, SplineClamping clamping) const {
    return moveWith(tf, direction, distance, clamping, false);
}

Vec3 SplineCurve::moveFast(double& tf, int& direction, double distance, SplineClamping clamping) const {
    return moveWith(tf, direction, distance, clamping, true);
}

}  // namespace vk
