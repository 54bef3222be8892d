#pragma once
// Moves one scene object along one spline by distance.
//
// Every bogie point of a train carries one. The walker never steps by itself:
// the train movers write its signed `Speed` and call `doUpdate` once a frame,
// and read or overwrite its distance when a point changes track, is re-spaced
// or is reversed in place. The distance (`mDistance`) is the state; the spline
// parameter is recomputed from it at every step, so writing `Spline` and
// `mDistance` between two steps jumps the object anywhere.
//
// The start-up runs from the start hook, not at creation: the train builder
// copies a bogie-point template and only then sets `Spline` and
// `InitialDistance`, in the same frame.

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "platform/spline/spline.h"

namespace vk {

// Which engine phase would step a walker by itself. Walkers force it to None
// when they start, so only explicit doUpdate calls move them.
enum class SplineWalkerUpdate { Update, LateUpdate, FixedUpdate, None };

class SplineWalkerDistance : public Component {
    VK_COMPONENT(SplineWalkerDistance)
public:
    static void describe(Fields<SplineWalkerDistance>& f) {
        f.field("Spline", &SplineWalkerDistance::Spline)
            .field("Clamping", &SplineWalkerDistance::Clamping)
            .field("SetOrientation", &SplineWalkerDistance::SetOrientation)
            .field("FastInterpolation", &SplineWalkerDistance::FastInterpolation)
            .field("InitialDistance", &SplineWalkerDistance::InitialDistance)
            .field("Speed", &SplineWalkerDistance::Speed)
            .field("Forward", &SplineWalkerDistance::Forward)
            .field("UpdateIn", &SplineWalkerDistance::UpdateIn);
    }

    // The spline walked; the train movers replace it when a point changes track.
    Ref<vk::Spline> Spline;
    // What a move does at the spline's ends.
    SplineClamping Clamping = SplineClamping::Clamp;
    // Also turn the object to the spline's orientation where it stands.
    bool SetOrientation = true;
    // Use the spline's fast (table) move instead of the exact one.
    bool FastInterpolation = false;
    // Starting distance along `Spline`, world units.
    float InitialDistance = 0;
    // World units per second; made non-negative at start, then written every
    // frame with a sign by the movers (negative: toward smaller distances).
    float Speed = 0;
    // The sense of a move: true +1, false -1. A ping-pong bounce flips it.
    bool Forward = true;
    SplineWalkerUpdate UpdateIn = SplineWalkerUpdate::None;

    // Current distance along `Spline`: the authoritative position.
    float mDistance = 0;
    // Where position and rotation are written; set at start.
    Transform* mTransform = nullptr;

    float Distance() const { return mDistance; }
    void setDistance(float d) { mDistance = d; }
    int Dir() const { return Forward ? 1 : -1; }
    void setDir(int d) { Forward = d >= 0; }

    // One step of `Speed` × the frame's duration. Nothing while `Spline` is
    // none or not initialised.
    void doUpdate();
    // Places the object at `InitialDistance` (mDistance is not changed).
    void InitPosAndRot();

protected:
    void start() override;
    void update() override;
    void lateUpdate() override;
    void fixedUpdate() override;

private:
    Co initialPlacement();
    Transform& target() { return mTransform ? *mTransform : transform(); }
};

}  // namespace vk

VK_ENUM_NAMES(vk::SplineWalkerUpdate, {vk::SplineWalkerUpdate::Update, "Update"},
              {vk::SplineWalkerUpdate::LateUpdate, "LateUpdate"},
              {vk::SplineWalkerUpdate::FixedUpdate, "FixedUpdate"}, {vk::SplineWalkerUpdate::None, "None"})
