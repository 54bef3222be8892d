// The centre line of a route and the tracks laid parallel to it.

#include <algorithm>
#include <cmath>

#include "track/route/route.h"

namespace vk::route {

namespace {
// Integrates the alignment into pieces that each keep their start chainage, position and yaw, so a
// point or heading at a chainage comes from one piece without walking the others. TrackLine
// samples those points at an offset, runs a spline through them and keeps chainage and curve
// distance side by side, which lets it convert either way. Yaw is in radians inside; degrees
// appear only in the description's heading and in yawDegrees.
constexpr double kPiD = 3.14159265358979323846;
// Right of a heading, seen from above with y up (yaw 0 looks along +z, right is +x).
void rightOf(double yaw, double& rx, double& rz) {
    // Yaw 0 gives (1, 0); a quarter turn to +x gives (0, -1), so right is then -z.
    rx = std::cos(yaw);
    rz = -std::sin(yaw);
}
}  // namespace

Centreline::Centreline(const Description& d) : profile_(d.profile), y0_(d.start.y) {
    double c = 0, x = d.start.x, z = d.start.z, yaw = d.heading * kPiD / 180.0;
    for (auto& e : d.alignment) {
        pieces_.push_back(Piece{c, e.length, e.radius, e.turn, x, z, yaw});
        // A radius of zero or less marks a straight.
        if (e.radius <= 0) {
            x += std::sin(yaw) * e.length;
            z += std::cos(yaw) * e.length;
        } else {
            // Heading 0, radius 100, turn 1 and length 157.08 give a yaw of pi/2, centre (100, 0)
            // and end (100, 100).
            double yaw1 = yaw + e.turn * e.length / e.radius;
            double r0x, r0z, r1x, r1z;
            rightOf(yaw, r0x, r0z);
            rightOf(yaw1, r1x, r1z);
            double cx = x + r0x * e.radius * e.turn, cz = z + r0z * e.radius * e.turn;
            x = cx - r1x * e.radius * e.turn;
            z = cz - r1z * e.radius * e.turn;
            yaw = yaw1;
        }
        c += e.length;
    }
    length_ = c;
}

const Centreline::Piece& Centreline::piece(double c) const {
    // Searching from the back makes a chainage exactly on a joint belong to the piece that starts
    // there. There must be at least one piece.
    for (size_t i = pieces_.size(); i-- > 0;)
        if (c >= pieces_[i].c0) return pieces_[i];
    return pieces_.front();
}

double Centreline::heading(double c) const {
    c = std::clamp(c, 0.0, length_);
    const Piece& p = piece(c);
    if (p.radius <= 0) return p.yaw0;
    return p.yaw0 + p.turn * (c - p.c0) / p.radius;
}

bool Centreline::onCurve(double c) const { return piece(std::clamp(c, 0.0, length_)).radius > 0; }

std::vector<double> Centreline::breaks() const {
    std::vector<double> b;
    for (auto& p : pieces_) b.push_back(p.c0);
    b.push_back(length_);
    return b;
}

// Profile heights are relative to the start height and stay level before the first and after the
// last profile point.
double Centreline::height(double c) const {
    if (profile_.empty()) return y0_;
    if (c <= profile_.front().at) return y0_ + profile_.front().height;
    if (c >= profile_.back().at) return y0_ + profile_.back().height;
    for (size_t i = 1; i < profile_.size(); ++i) {
        if (c <= profile_[i].at) {
            auto& a = profile_[i - 1];
            auto& b = profile_[i];
            double t = (c - a.at) / (b.at - a.at);
            return y0_ + a.height + (b.height - a.height) * t;
        }
    }
    return y0_ + profile_.back().height;
}

double Centreline::grade(double c) const {
    // Half-open sections: at a profile point the grade of the following section applies, and
    // outside the profile it is zero.
    for (size_t i = 1; i < profile_.size(); ++i)
        if (c >= profile_[i - 1].at && c < profile_[i].at)
            return (profile_[i].height - profile_[i - 1].height) / (profile_[i].at - profile_[i - 1].at);
    return 0;
}

Vec3 Centreline::point(double c, double offset) const {
    c = std::clamp(c, 0.0, length_);
    const Piece& p = piece(c);
    double s = c - p.c0, x, z, yaw;
    if (p.radius <= 0) {
        yaw = p.yaw0;
        x = p.x0 + std::sin(yaw) * s;
        z = p.z0 + std::cos(yaw) * s;
    } else {
        yaw = p.yaw0 + p.turn * s / p.radius;
        double r0x, r0z, r1x, r1z;
        rightOf(p.yaw0, r0x, r0z);
        rightOf(yaw, r1x, r1z);
        // Same arc construction as in the constructor, so a piece's end meets the next one's
        // start.
        double cx = p.x0 + r0x * p.radius * p.turn, cz = p.z0 + r0z * p.radius * p.turn;
        x = cx - r1x * p.radius * p.turn;
        z = cz - r1z * p.radius * p.turn;
    }
    double rx, rz;
    rightOf(yaw, rx, rz);
    return Vec3(static_cast<float>(x + rx * offset), static_cast<float>(height(c)), static_cast<float>(z + rz * offset));
}

// ---------------------------------------------------------------- TrackLine

TrackLine::TrackLine(const Centreline& c, double offset, double from, double to, double straightSpacing,
                     double curveSpacing)
    : offset_(offset) {
    auto breaks = c.breaks();
    double ch = from;
    while (ch < to - 1e-6) {
        chain_.push_back(ch);
        // Looking half a unit ahead gives a point at a joint the spacing of the piece it is about
        // to enter.
        double next = ch + (c.onCurve(ch + 0.5) ? curveSpacing : straightSpacing);
        // A step never crosses a joint, so every joint inside the range gets a control point
        // unless the end rule below swallows it.
        for (double b : breaks)
            if (b > ch + 1e-6 && b < next) next = b;
        // With to = 1000, a step to 997 becomes 1000, so the last segment can exceed the spacing
        // by up to 5.
        if (next > to - 5) next = to;  // no sliver at the end
        ch = next;
    }
    chain_.push_back(to);
    for (double x : chain_) pts_.push_back(c.point(x, offset));
    curve_ = SplineCurve::through(pts_);
    // chain_, pts_ and dist_ share one index, which the conversions below depend on.
    for (size_t i = 0; i < pts_.size(); ++i) dist_.push_back(curve_.controlPointDistance(i));
}

namespace {
size_t segmentOf(const std::vector<double>& v, double x) {
    auto it = std::upper_bound(v.begin(), v.end(), x);
    size_t i = it == v.begin() ? 0 : static_cast<size_t>(it - v.begin()) - 1;
    // For {0, 50, 100}, 50 gives segment 1, and 100 is held at 1 so that i + 1 stays valid. Needs
    // two entries.
    return std::min(i, v.size() - 2);
}
}  // namespace

// Between two control points the curve's distance follows chainage linearly:
// exactly on straights, to far below a millimetre on the curves' short segments.
double TrackLine::distanceAt(double ch) const {
    ch = std::clamp(ch, chain_.front(), chain_.back());
    size_t i = segmentOf(chain_, ch);
    double t = (ch - chain_[i]) / (chain_[i + 1] - chain_[i]);
    return dist_[i] + (dist_[i + 1] - dist_[i]) * t;
}

double TrackLine::chainageAt(double d) const {
    d = std::clamp(d, 0.0, dist_.back());
    size_t i = segmentOf(dist_, d);
    double span = dist_[i + 1] - dist_[i];
    // Coinciding control points give a zero span, which must not be divided by.
    double t = span > 0 ? (d - dist_[i]) / span : 0;
    return chain_[i] + (chain_[i + 1] - chain_[i]) * t;
}

Vec3 TrackLine::pointAt(double d) const { return curve_.point(curve_.distanceToTF(d)); }
Vec3 TrackLine::tangentAt(double d) const { return curve_.tangent(curve_.distanceToTF(d)); }

double yawDegrees(const Vec3& dir) {
    double a = std::atan2(double(dir.x), double(dir.z)) * 180.0 / kPiD;
    // Direction (-1, 0, 0) gives -90, returned as 270.
    if (a < 0) a += 360;
    return a;
}

}  // namespace vk::route
