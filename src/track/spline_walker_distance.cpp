#include "track/spline_walker_distance.h"

#include <cmath>

#include "platform/core/world.h"

namespace vk {

void SplineWalkerDistance::start() { startSequence(initialPlacement()); }

Co SplineWalkerDistance::initialPlacement() {
    UpdateIn = SplineWalkerUpdate::None;
    mDistance = InitialDistance;
    Speed = std::fabs(Speed);
    mTransform = &transform();
    if (!Spline) co_return;
    // No time-out: a spline initialises at its start or at its first query.
    // A spline destroyed meanwhile ends the wait rather than failing.
    co_await waitUntil([this] {
        vk::Spline* s = Spline.get();
        return !s || s->initialised();
    });
    if (Spline) InitPosAndRot();
}

void SplineWalkerDistance::doUpdate() {
    vk::Spline* s = Spline.get();
    if (!s || !s->initialised()) return;
    int dir = Forward ? 1 : -1;
    // The conversions match the move's own (fast with fast), so a walker that
    // stands still keeps its distance exactly instead of creeping.
    double tf = FastInterpolation ? s->distanceToTFFast(mDistance) : s->distanceToTF(mDistance);
    float step = Speed * world().time().deltaTime;
    Vec3 p = FastInterpolation ? s->moveFast(tf, dir, step, Clamping) : s->move(tf, dir, step, Clamping);
    Transform& t = target();
    t.setPosition(p);
    mDistance = FastInterpolation ? s->tfToDistanceFast(tf) : s->tfToDistance(tf);
    if (SetOrientation) t.setRotation(s->orientation(tf));
    Forward = dir >= 0;
}

void SplineWalkerDistance::InitPosAndRot() {
    vk::Spline* s = Spline.get();
    if (!s) return;
    double tf = s->distanceToTF(InitialDistance);
    Transform& t = target();
    Vec3 p = s->point(tf);
    if (t.position() != p) t.setPosition(p);
    if (SetOrientation) {
        Quat q = s->orientation(tf);
        if (t.rotation() != q) t.setRotation(q);
    }
}

void SplineWalkerDistance::update() {
    if (UpdateIn == SplineWalkerUpdate::Update) doUpdate();
}
void SplineWalkerDistance::lateUpdate() {
    if (UpdateIn == SplineWalkerUpdate::LateUpdate) doUpdate();
}
void SplineWalkerDistance::fixedUpdate() {
    if (UpdateIn == SplineWalkerUpdate::FixedUpdate) doUpdate();
}

VK_REGISTER_COMPONENT(SplineWalkerDistance)

}  // namespace vk
