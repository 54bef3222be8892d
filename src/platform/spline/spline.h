#pragma once
// The spline package: splines as scene objects, and the align component that
// holds an object at a distance along one.
//
// A `Spline` is a component whose object's direct children, in child order,
// are its control points. The curve (see platform/spline_curve.h: centripetal
// Catmull-Rom, continuous tangents) runs through their local positions in the
// spline object's space, scaled by the object's scale when the table is built;
// every query below is in world space (the object's current position and
// rotation are applied) and every distance is in world units along the curve.
//
// Building: a spline builds its arc-length table when it starts, or at the
// first query before that, and from then on reports `initialised()` (the
// spline walker waits for it). After control points move, are added or
// removed, or the object is rescaled, call `refresh()`: the table is rebuilt at
// the next query; `refreshImmediately()` rebuilds at once. Nothing watches the
// control points by itself.
//
//     auto& s = world.create("track").addComponent<vk::Spline>();
//     for (Vec3 p : points) world.create("CP", &s.transform()).transform().setLocalPosition(p);
//     double tf = s.distanceToTF(120.0f);
//     int dir = +1;
//     Vec3 at = s.move(tf, dir, 2.5f, vk::SplineClamping::PingPong);  // tf, dir updated
//     float d = s.tfToDistance(tf);

#include <cstddef>
#include <cstdint>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/spline/spline_curve.h"

namespace vk {

class Spline : public Component {
    VK_COMPONENT(Spline)
public:
    static void describe(Fields<Spline>& f) {}

    // The table has been built once (it stays set across refreshes).
    bool initialised() const { return initialised_; }
    // Total length along the curve, world units.
    float length() const;

    // ---- Control points (the object's direct children, in order)
    size_t controlPointCount() const;
    Transform& controlPoint(size_t index) const;  // throws std::out_of_range
    // Distance of control point `index` from the start, world units.
    float controlPointDistance(size_t index) const;  // throws std::out_of_range

    // ---- Distance and parameter (distance clamped to [0, length], tf to [0, 1])
    double distanceToTF(float distance) const;
    float tfToDistance(double tf) const;
    double distanceToTFFast(float distance) const;
    float tfToDistanceFast(double tf) const;

    // ---- Geometry at a parameter, world space
    Vec3 point(double tf) const;
    Vec3 tangent(double tf) const;
    // Look rotation along the direction of travel (toward larger distances)
    // with y up; the fast query (no table search).
    Quat orientation(double tf) const;
    Vec3 pointAtDistance(float distance) const { return point(distanceToTF(distance)); }
    Quat orientationAtDistance(float distance) const { return orientation(distanceToTF(distance)); }

    // ---- Moving a parameter by a signed distance
    // `direction` is +1 or -1; the move covers `distance` × direction along the
    // curve and handles the ends by `clamping` (a ping-pong bounce negates
    // `direction`). `tf` and `direction` are updated in place; returns the
    // world point reached. The fast form uses the table conversions.
    Vec3 move(double& tf, int& direction, float distance, SplineClamping clamping) const;
    Vec3 moveFast(double& tf, int& direction, float distance, SplineClamping clamping) const;

    // ---- Refresh after the control points changed
    void refresh() { dirty_ = true; }
    void refreshImmediately();
    // Bumped at every rebuild, so holders can tell the curve changed.
    uint64_t revision() const { return revision_; }

    // The curve in the spline's scaled local space (built if needed; the
    // reference stays valid until the next rebuild).
    const SplineCurve& curve() const;

protected:
    void start() override;

private:
    // Queries are logically const: the table is a cache built on demand.
    void ensureBuilt() const {
        if (dirty_ || !initialised_) rebuild();
    }
    void rebuild() const;
    Vec3 toWorld(const Vec3& local) const;

    mutable SplineCurve curve_;
    mutable bool initialised_ = false;
    mutable bool dirty_ = true;
    mutable uint64_t revision_ = 0;
};

// Holds its object at `distance` world units along `spline`, and turned to the
// spline's orientation there when `setOrientation` is set. Fixed track items
// and switch ends read their spline and distance from it. The object is placed
// when the component starts and again whenever the distance, the spline or the
// spline's curve changes (checked each late update).
class SplineAlign : public Component {
    VK_COMPONENT(SplineAlign)
public:
    static void describe(Fields<SplineAlign>& f) {
        f.field("spline", &SplineAlign::spline)
            .field("distance", &SplineAlign::distance)
            .field("setOrientation", &SplineAlign::setOrientation);
    }

    Ref<Spline> spline;
    float distance = 0;  // world units from the spline's start
    bool setOrientation = true;

    // Places the object now (nothing when `spline` is none).
    void align();

protected:
    void start() override { align(); }
    void lateUpdate() override;

private:
    Spline* placedOn_ = nullptr;
    uint64_t placedRevision_ = 0;
    float placedDistance_ = 0;
};

}  // namespace vk

VK_ENUM_NAMES(vk::SplineClamping, {vk::SplineClamping::Clamp, "Clamp"}, {vk::SplineClamping::Loop, "Loop"},
              {vk::SplineClamping::PingPong, "PingPong"})
