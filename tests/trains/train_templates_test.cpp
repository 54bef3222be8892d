// The built-in train templates load and carry every object the builder, the
// drivers, the cameras and the sound look up by name.

#include <gtest/gtest.h>

#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "presentation/train_sound_manager.h"
#include "track/spline_walker_distance.h"
#include "trains/train_controller.h"
#include "trains/compartment_controller.h"
#include "trains/train_manager.h"

namespace vk::testing {
namespace {

// Walks from the two track point templates to the engine and its coaches, all fetched from the
// resource store of a default World with no scene loaded. EXPECT lines let the test go on so one
// run lists several faults, while ASSERT lines guard pointers and indexes used right after them
// and end the whole test.
TEST(TrainTemplates, CarryTheNamedPartsAndComponents) {
    World world;
    ResourceStore& store = world.resources();
    const GameObject& ep = store.get(TrainManager::kEnginePoint);
    EXPECT_EQ(ep.getComponent<TrackItem>()->trackItemType, TrackItemType::Train);
    EXPECT_NE(ep.getComponent<TrainController>(), nullptr);
    EXPECT_NE(ep.getComponent<SplineWalkerDistance>(), nullptr);
    const GameObject& cp = store.get(TrainManager::kCompartmentPoint);
    EXPECT_EQ(cp.getComponent<TrackItem>()->trackItemType, TrackItemType::Compartment);
    EXPECT_NE(cp.getComponent<CompartmentController>(), nullptr);
    EXPECT_NE(store.get("TrainManager").getComponent<TrainManager>(), nullptr);
    auto* sound = store.get("trainsoundmanager").getComponent<TrainSoundManager>();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->trackinteraction_EngineSound.size(), 3u);

    const GameObject& engine = store.get("Engines/MumbaiEMU");
    // The player and AI models must satisfy the same list, since code looks parts up by name under
    // either one; a part renamed in just one of them fails here.
    for (const char* model : {"EngineModel", "EngineModel_AI"}) {
        // Adds the model's name to failures inside the loop, which would otherwise read the same
        // for both passes.
        SCOPED_TRACE(model);
        GameObject* m = engine.findChild(model);
        ASSERT_NE(m, nullptr);
        EXPECT_GT(m->getComponent<TrainLength>()->length, 0);
        for (const char* part : {"WAP_new", "TrainCabin", "cabinlight", "headlight", "UltralightBeam", "outviewlight",
                                 "pantograph-01", "pantograph-02", "campos0"})
            EXPECT_NE(m->findChild(part), nullptr) << part;
        EXPECT_EQ(m->findChild("UltralightBeam")->children().size(), 2u);
    }
    auto* info = engine.findPath("EnginePower/EngineSoundObject")->getComponent<EngineSoundInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->engineClip->clip.path, "sounds/train/engine_loop.wav");
    EXPECT_EQ(info->hornClip->clip.path, "sounds/train/horn.wav");
    for (const char* composition : {"Coach", "Coach_AI"}) {
        auto* data = engine.findChild(composition)->getComponent<CoachData>();
        ASSERT_NE(data, nullptr);
        // Has to be an ASSERT, because the next line indexes the first entry. Eight is also the
        // size the frame time tool gives this list before it builds a train.
        ASSERT_EQ(data->TrainOrder.size(), 8u);
        // Only the first car of each composition is inspected; the other seven are merely counted.
        const GameObject& coach = *data->TrainOrder[0];
        EXPECT_NE(coach.findChild("Exterior"), nullptr);
        EXPECT_NE(coach.findChild("Interior"), nullptr);
        EXPECT_NE(coach.findChild("campos10"), nullptr);
        EXPECT_GT(coach.getComponent<TrainLength>()->length, 0);
    }
}

}  // namespace
}  // namespace vk::testing
