#pragma once
// Car bodies and small model fittings. A car model does not walk a spline:
// its PhysicalPosition holds it midway between the two bogie points it spans,
// turned along the line joining them, after every frame's movement. The
// bodies of an AI train that is not shown in full are parked out of sight.

#include <array>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace vk {

class AITrainManager;

class PhysicalPosition : public Component {
    VK_COMPONENT(PhysicalPosition)
public:
    static void describe(Fields<PhysicalPosition>& f);

    static constexpr Vec3 kParkingPoint{1000, 1000, 1000};
    // Frames after its start at which a body decides whether its train is an AI train.
    static constexpr int kDecisionFrames = 3;

    // [0]: the point at the car's front end, [1]: at its rear end.
    std::array<Ref<GameObject>, 2> reference{};
    bool isAI = false;
    bool isParked = false;
    Ref<AITrainManager> aitrainmanager;

    // Puts the body between its points now (what the late update does).
    void place();

protected:
    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    Co decide();
    bool hidden() const;
    void park();
};

// Raises an engine's two pantograph arms (children "pantograph-01" and
// "pantograph-02") in the first frame.
class panthograph : public Component {
    VK_COMPONENT(panthograph)
public:
    static void describe(Fields<panthograph>& f);
    Ref<GameObject> panthograph1;
    Ref<GameObject> panthograph2;

    static constexpr float kRaisedPitch = 90.0f;
    static constexpr float kPitchStep1 = 0.1f;   // degrees per raise step, first arm
    static constexpr float kHeightStep2 = 0.001f;
    static constexpr float kPitchStep2 = 1.0f;   // degrees per raise step, second arm
    // The raise does at most this many steps (lifting the first arm from 0 to
    // 90 degrees): an arm whose pitch never reads back 90 or more must not
    // keep the frame from ending.
    static constexpr int kMaxSteps = 900;

    // Raise steps done in the latest frame (for tests).
    int lastSteps = 0;
    // The arms have been raised once; they are left as they are from then on.
    bool raisedOnce = false;

protected:
    void start() override;
    void update() override;
};

// Spins its object about its up axis at `speed` degrees per second.
class trainRotation : public Component {
    VK_COMPONENT(trainRotation)
public:
    static void describe(Fields<trainRotation>& f);
    int32_t type = 0;
    float speed = 40;

protected:
    void start() override { speed = 40; }
    void update() override;
};

class TrainPoints : public Component {
    VK_COMPONENT(TrainPoints)
public:
    static void describe(Fields<TrainPoints>& f);
    std::vector<Ref<GameObject>> train_points;
};

}  // namespace vk
