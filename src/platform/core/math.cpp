/*
 * Holds the longer rotation, interpolation and bounds routines behind the inline maths types.
 * Rotations are built from an orthonormal basis or an axis, and results are renormalised so
 * rounding does not build up. Most of the branches guard degenerate input, such as zero lengths,
 * parallel or opposite vectors, and pitch at a right angle, where the general formula would divide
 * by almost zero.
 */
#include "platform/core/math.h"

namespace vk {

namespace {
// Expects unit axes at right angles with cross(r, u) equal to f. Each branch divides by s, four
// times a quaternion component chosen to be well away from zero. For the identity basis the trace
// is 3, so s is 4 and w is 1.
Quat fromBasis(const Vec3& r, const Vec3& u, const Vec3& f) {
    // Columns of the rotation matrix are the rotated x, y and z axes.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}
}  // namespace

Vec3 Quat::eulerAngles() const {
    Quat q = normalized();
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    // Rounding can push the sine of the pitch just past 1, for which asin would return NaN.
    float sp = clamp(-m12, -1.0f, 1.0f);
    float pitch = std::asin(sp);
    float yaw, roll;
    if (std::fabs(sp) < 0.99999f) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // With pitch at 90 or 270 degrees, yaw and roll turn about the same line and only their
        // combination is known, so roll is set to 0 and yaw carries all of it.
        yaw = std::atan2(-m20, m00);
        roll = 0;
    }
    return {wrapDegrees(pitch * kRad2Deg), wrapDegrees(yaw * kRad2Deg), wrapDegrees(roll * kRad2Deg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = forward.normalized();
    if (f.lengthSquared() < kEpsilon) return Quat::identity();
    Vec3 r = cross(up, f);
    if (r.lengthSquared() < 1e-10f) {
        // Up is parallel to forward: any perpendicular will do.
        r = cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::forward(), f);
    }
    r = r.normalized();
    Vec3 u = cross(f, r);
    return fromBasis(r, u, f);
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    Quat bb = b;
    float c = dot(a, b);
    if (c < 0) {
        // Negating all four parts keeps the same rotation but takes the shorter way round.
        bb = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    // For nearly equal rotations sin(th) approaches zero, so a linear blend replaces the division
    // by it.
    if (c > 0.9995f) {
        Quat r{a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t, a.w + (bb.w - a.w) * t};
        return r.normalized();
    }
    float th = std::acos(c);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + bb.x * wb, a.y * wa + bb.y * wb, a.z * wa + bb.z * wb, a.w * wa + bb.w * wb}.normalized();
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    // q and -q are one rotation: blend toward the one on a's side.
    float sign = dot(a, b) < 0 ? -1.0f : 1.0f;
    Quat r{a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
           a.w + (sign * b.w - a.w) * t};
    return r.normalized();
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = angleBetween(from, to);
    if (angle < 1e-4f) return to;
    // The step becomes a fraction of the whole turn: 30 degrees allowed out of 90 gives t = 1/3.
    return slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float c = dot(a, b);
    if (c > 0.999999f) return Quat::identity();
    // Opposite vectors leave the axis open and their cross product near zero, so a half turn about
    // any perpendicular is used. Up replaces right when a lies along x.
    if (c < -0.999999f) {
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.lengthSquared() < 1e-6f) axis = cross(Vec3::up(), a);
        return Quat::angleAxis(180.0f, axis);
    }
    Vec3 axis = cross(a, b);
    // Normalising (axis, 1 + c) halves the angle without trigonometry: at 90 degrees both parts
    // have length 1 and become 0.707, the sine and cosine of 45. A zero input vector ends here as
    // the identity.
    return Quat{axis.x, axis.y, axis.z, 1 + c}.normalized();
}

Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
    t = clamp01(t);
    float la = a.length(), lb = b.length();
    if (la < kEpsilon || lb < kEpsilon) return lerp(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float c = clamp(dot(na, nb), -1.0f, 1.0f);
    float th = std::acos(c) * t;
    // What remains is the part of nb perpendicular to na, so the two span the arc. From (2, 0, 0)
    // to (0, 4, 0) at t = 0.5 the result points 45 degrees between them with length 3.
    Vec3 rel = nb - na * c;
    Vec3 dir = rel.lengthSquared() < 1e-12f ? na : na * std::cos(th) + rel.normalized() * std::sin(th);
    return dir * lerp(la, lb, t);
}

// The existing box always counts, so a default Bounds, a point at the origin, keeps the origin
// inside as it grows.
void Bounds::encapsulate(const Vec3& p) {
    Vec3 lo = min(), hi = max();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    center = (lo + hi) * 0.5f;
    size = hi - lo;
}

void Bounds::encapsulate(const Bounds& b) {
    encapsulate(b.min());
    encapsulate(b.max());
}

}  // namespace vk
