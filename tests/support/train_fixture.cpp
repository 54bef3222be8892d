/*
 * Builds trains on the network fixture's platforms and moves them at a set speed. The constructor
 * has platform data put on the platform items and creates one train builder, which every later
 * build() reuses. build() copies the engine template's parts, hands them to that builder, puts a
 * TestTrainDriver on the front point and runs a frame. From then on each world step, made by
 * runUntil() or by the test, lets the driver pass its speed on to the mover.
 */
#include "support/train_fixture.h"

#include "platform/core/resources.h"
#include "track/platform_controller.h"
#include "track/spline_walker_distance.h"

namespace vk::testing {

void TestTrainDriver::update() {
    if (!driving) return;
    TrainController* mover = getComponent<TrainController>();
    if (!mover) return;
    // Rewritten every frame, so a speed set on the mover elsewhere lasts until the next update:
    // 100 km/h gives 20.5 forward and -20.5 otherwise.
    mover->current_speed = kmh * 0.205f * (mover->direction == Direction::forward ? 1.0f : -1.0f);
    mover->MyUpdate(active);
}

VK_REGISTER_COMPONENT(TestTrainDriver)

std::vector<TrackItem*> BuiltTrain::points() const {
    std::vector<TrackItem*> out;
    TrackItem* p = front ? front->getComponent<TrackItem>() : nullptr;
    // Follows link 1 from point to point and ends at a null link or at a point with neither
    // controller.
    while (p) {
        out.push_back(p);
        if (auto* tc = p->getComponent<TrainController>())
            p = tc->connected_items[1].get();
        else if (auto* cc = p->getComponent<CompartmentController>())
            p = cc->connected_items[1].get();
        else
            p = nullptr;
    }
    return out;
}

TrainFixture::TrainFixture()
    : NetworkFixture([](GameObject& item, const PlatformSpec& spec) {
          auto& pc = item.addComponent<PlatformController>();
          pc.direction = spec.direction;
          pc.station_id = spec.station_id;
          pc.platform_id = spec.platform_id;
      }) {
    trainManagerObject = &world.create("TrainManager");
    builder = &trainManagerObject->addComponent<TrainManager>();
}

BuiltTrain TrainFixture::build(size_t platformIndex, int coaches, const std::string& engineModel) {
    const GameObject& engineTemplate = world.resources().get(kEngineTemplate);
    GameObject& container = world.create("train" + std::to_string(platformIndex));
    GameObject& model = world.instantiate(deref(engineTemplate.findChild(engineModel)));
    GameObject& power = world.instantiate(deref(engineTemplate.findChild("EnginePower")));
    GameObject& composition = world.instantiate(deref(engineTemplate.findChild("Coach")));
    auto& data = deref(composition.getComponent<CoachData>());
    // Only added slots get the first entry: one entry and three coaches give the same coach three
    // times. An empty order is filled with null references.
    data.TrainOrder.resize(static_cast<size_t>(coaches), data.TrainOrder.empty() ? Ref<GameObject>() : data.TrainOrder[0]);

    BuiltTrain t;
    t.container = &container;
    t.front = &builder->indianTrainGeneratingOnpoint(*platforms.at(platformIndex), container, model, composition,
                                                     power, false);
    t.front->transform().setParent(&container.transform());
    t.mover = t.front->getComponent<TrainController>();
    t.driver = &t.front->addComponent<TestTrainDriver>();
    t.cars.push_back(&model);
    for (auto& c : builder->num_car) t.cars.push_back(c.get());
    world.step();
    return t;
}

bool TrainFixture::runUntil(const std::function<bool()>& done, float maxSeconds) {
    // The extra frame makes up for the truncation, so the time allowed is not cut short.
    const int frames = static_cast<int>(maxSeconds / world.options().frameDelta) + 1;
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        world.step();
    }
    return done();
}

}  // namespace vk::testing
