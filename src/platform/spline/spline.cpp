/*
 * Puts a curve into the scene: the direct children of a spline object become control points, and a
 * second component holds its own object at a distance along the result. Curve queries first make
 * sure the cached table is current, work in the spline's scaled local space, and turn positions to
 * world space on the way out. Each rebuild raises a revision number, which the aligning component
 * compares with the one it last used to decide whether to place its object again.
 */
#include "platform/spline/spline.h"

#include <stdexcept>

namespace vk {

// ---- Spline

void Spline::start() { ensureBuilt(); }

void Spline::refreshImmediately() { rebuild(); }

void Spline::rebuild() const {
    // Distances are world units: the curve is built on the scaled local
    // positions, and queries then apply only the rotation and position.
    const Transform& t = transform();
    Vec3 s = t.lossyScale();
    std::vector<SplineControlPoint> pts;
    pts.reserve(t.childCount());
    // Scale goes in per axis here and roll is left at zero. A child at local x 3 under a scale of
    // 2 enters the curve at x 6.
    for (size_t i = 0; i < t.childCount(); ++i) pts.push_back({vk::scale(t.child(i).localPosition(), s), 0.0f});
    curve_.build(std::move(pts));
    // These change only after the build has returned, so a build that throws leaves the table
    // marked dirty for the next query.
    dirty_ = false;
    initialised_ = true;
    ++revision_;
}

const SplineCurve& Spline::curve() const {
    ensureBuilt();
    return curve_;
}

Vec3 Spline::toWorld(const Vec3& local) const {
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

float Spline::length() const {
    ensureBuilt();
    return static_cast<float>(curve_.length());
}

size_t Spline::controlPointCount() const { return transform().childCount(); }

Transform& Spline::controlPoint(size_t index) const { return transform().child(index); }

float Spline::controlPointDistance(size_t index) const {
    ensureBuilt();
    return static_cast<float>(curve_.controlPointDistance(index));
}

double Spline::distanceToTF(float distance) const {
    ensureBuilt();
    return curve_.distanceToTF(distance);
}

float Spline::tfToDistance(double tf) const {
    ensureBuilt();
    return static_cast<float>(curve_.tfToDistance(tf));
}

double Spline::distanceToTFFast(float distance) const {
    ensureBuilt();
    return curve_.distanceToTFFast(distance);
}

float Spline::tfToDistanceFast(double tf) const {
    ensureBuilt();
    return static_cast<float>(curve_.tfToDistanceFast(tf));
}

Vec3 Spline::point(double tf) const {
    ensureBuilt();
    return toWorld(curve_.point(tf));
}

// A direction takes the rotation only; adding the position, as toWorld does, would bend it.
Vec3 Spline::tangent(double tf) const {
    ensureBuilt();
    return transform().rotation() * curve_.tangent(tf);
}

Quat Spline::orientation(double tf) const {
    // Taken in world space, so a turned spline object still gives y up.
    return lookRotation(tangent(tf), Vec3::up());
}

Vec3 Spline::move(double& tf, int& direction, float distance, SplineClamping clamping) const {
    ensureBuilt();
    return toWorld(curve_.move(tf, direction, distance, clamping));
}

Vec3 Spline::moveFast(double& tf, int& direction, float distance, SplineClamping clamping) const {
    ensureBuilt();
    return toWorld(curve_.moveFast(tf, direction, distance, clamping));
}

// ---- SplineAlign

void SplineAlign::align() {
    Spline* s = spline.get();
    if (!s) return;
    double tf = s->distanceToTF(distance);
    transform().setPosition(s->point(tf));
    if (setOrientation) transform().setRotation(s->orientation(tf));
    placedOn_ = s;
    // Read after distanceToTF, which may have rebuilt the curve and raised the revision; an
    // earlier reading would cause a needless second placement.
    placedRevision_ = s->revision();
    placedDistance_ = distance;
}

void SplineAlign::lateUpdate() {
    Spline* s = spline.get();
    if (!s) return;
    // A pending refresh rebuilds here, so the object follows the new curve.
    if (!s->initialised() || s != placedOn_ || distance != placedDistance_) {
        align();
        return;
    }
    // Called for its side effect: it carries out a pending refresh, so the revision compared next
    // is the new one.
    s->curve();
    if (s->revision() != placedRevision_) align();
}

VK_REGISTER_COMPONENT(Spline)
VK_REGISTER_COMPONENT(SplineAlign)

}  // namespace vk
