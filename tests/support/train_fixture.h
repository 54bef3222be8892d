#pragma once
// Trains on the shared network fixture: platforms with their platform data, a
// train builder, trains built from the built-in engine template
// ("Engines/MumbaiEMU") with a chosen number of coaches, and a test owner
// that drives a train at a fixed spline speed.

#include <string>
#include <vector>

#include "support/network_fixture.h"
#include "trains/compartment_controller.h"
#include "trains/train_controller.h"
#include "trains/train_manager.h"

namespace vk::testing {

// Drives its train: writes `kmh` (signed by the train's direction, as the
// owners do) into the mover and calls MyUpdate once a frame.
class TestTrainDriver : public Component {
    VK_COMPONENT(TestTrainDriver)
public:
    static void describe(Fields<TestTrainDriver>&) {}
    float kmh = 0;
    bool active = true;
    bool driving = true;

protected:
    void update() override;
};

struct BuiltTrain {
    GameObject* container = nullptr;
    GameObject* front = nullptr;
    TrainController* mover = nullptr;
    TestTrainDriver* driver = nullptr;
    // Every bogie point in chain order, the front point first.
    std::vector<TrackItem*> points() const;
    std::vector<GameObject*> cars;  // engine model, then the coaches
};

class TrainFixture : public NetworkFixture {
public:
    static constexpr const char* kEngineTemplate = "Engines/MumbaiEMU";
    TrainFixture();

    // Builds a train of the engine template's `engineModel` and `coaches`
    // copies of the template's first coach at platform `platformIndex`
    // (0: 1A, 1: 1B, 2: 2A, 3: 2B), with a test driver (not driving until
    // kmh is set). Runs one frame so the train's parts start.
    BuiltTrain build(size_t platformIndex, int coaches, const std::string& engineModel = "EngineModel");

    // Runs frames until `done` holds or `maxSeconds` of simulated time pass.
    bool runUntil(const std::function<bool()>& done, float maxSeconds);

    GameObject* trainManagerObject = nullptr;
    TrainManager* builder = nullptr;
};

}  // namespace vk::testing
