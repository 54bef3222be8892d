#include "trains/physical_position.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "trains/ai_train_manager.h"
#include "trains/compartment_controller.h"
#include "trains/train_controller.h"

namespace vk {

void PhysicalPosition::describe(Fields<PhysicalPosition>& f) {}

void PhysicalPosition::start() { startSequence(decide()); }

Co PhysicalPosition::decide() {
    for (int i = 0; i < kDecisionFrames; ++i) co_await nextFrame();
    GameObject* front = reference[0].get();
    GameObject* rear = reference[1].get();
    if (!front || !rear || !rear->getComponent<CompartmentController>()) co_return;
    TrackItem* item = front->getComponent<TrackItem>();
    TrainController* train = item ? item->getTrainController() : nullptr;
    if (!train || train->isPlayer) co_return;
    // A train without a driver (a test or tool train) is placed like the player's.
    if (auto* driver = train->getComponent<AITrainManager>()) {
        isAI = true;
        aitrainmanager = driver;
    }
}

bool PhysicalPosition::hidden() const {
    AITrainManager* driver = aitrainmanager.get();
    return isAI && driver && !driver->soundActive;
}

void PhysicalPosition::park() {
    isParked = true;
    transform().setPosition(kParkingPoint);
}

void PhysicalPosition::update() {
    if (hidden() && !isParked) park();
}

void PhysicalPosition::lateUpdate() {
    if (hidden()) {
        if (!isParked) park();
        return;
    }
    if (isAI) isParked = false;
    place();
}

void PhysicalPosition::place() {
    GameObject* front = reference[0].get();
    GameObject* rear = reference[1].get();
    if (!front || !rear) return;
    const Vec3 a = front->transform().position();
    const Vec3 b = rear->transform().position();
    const Vec3 along = b - a;
    // Two points at one place (a train built at a platform of both
    // directions) give no direction: the body keeps its turn.
    if (along.lengthSquared() > 1e-10f) transform().setRotation(lookRotation(along.normalized(), Vec3::up()));
    transform().setPosition((a + b) * 0.5f);
}

void panthograph::describe(Fields<panthograph>& f) {}

void panthograph::start() {
    panthograph1 = gameObject().findChild("pantograph-01");
    panthograph2 = gameObject().findChild("pantograph-02");
}

void panthograph::update() {
    lastSteps = 0;
    if (raisedOnce) return;
    GameObject* arm1 = panthograph1.get();
    GameObject* arm2 = panthograph2.get();
    if (!arm1 || !arm2) return;
    const float from = arm1->transform().localEulerAngles().x;
    if (from >= kRaisedPitch) return;
    // A pitch read back from a rotation never exceeds 90 (past it the angles
    // flip), so "until it reads 90" may never end; the raise takes exactly the
    // steps that lift the first arm from where it stood to 90 degrees.
    const int steps = std::min(kMaxSteps, static_cast<int>(std::ceil((kRaisedPitch - from) / kPitchStep1)));
    while (lastSteps < steps && arm1->transform().localEulerAngles().x < kRaisedPitch) {
        const Vec3 e1 = arm1->transform().localEulerAngles();
        log::info(std::to_string(e1.x));
        arm1->transform().setLocalEulerAngles(Vec3{e1.x + kPitchStep1, e1.y, e1.z});
        Vec3 p2 = arm2->transform().localPosition();
        arm2->transform().setLocalPosition(Vec3{p2.x, p2.y + kHeightStep2, p2.z});
        const Vec3 e2 = arm2->transform().localEulerAngles();
        arm2->transform().setLocalEulerAngles(Vec3{e2.x + kPitchStep2, e2.y, e2.z});
        ++lastSteps;
    }
    raisedOnce = true;
}

void trainRotation::describe(Fields<trainRotation>& f) {
    f.field("type", &trainRotation::type).field("speed", &trainRotation::speed);
}

void trainRotation::update() {
    transform().rotate(Vec3{0, speed * world().time().deltaTime, 0});
}

void TrainPoints::describe(Fields<TrainPoints>& f) { f.field("train_points", &TrainPoints::train_points); }

VK_REGISTER_COMPONENT(PhysicalPosition)
VK_REGISTER_COMPONENT(panthograph)
VK_REGISTER_COMPONENT(trainRotation)
VK_REGISTER_COMPONENT(TrainPoints)

}  // namespace vk
