// The train builder: layout at a platform, chain, names and types, the
// failure before anything is made, and the reversal of a standing train.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/resources.h"
#include "support/train_fixture.h"
#include "track/platform_controller.h"
#include "track/spline_walker_distance.h"
#include "trains/physical_position.h"

namespace vk::testing {
namespace {

// Reads the walker's own distance, so it can be compared with track_position as a separate value.
// The item must carry a walker, because the component is dereferenced without a test.
float walkerDistance(TrackItem* p) { return p->getComponent<SplineWalkerDistance>()->mDistance; }

class TrainBuilderTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no train is built on a network
    // that did not settle.
    void SetUp() override { ASSERT_TRUE(net.settle()); }
    TrainFixture net;
};

TEST_F(TrainBuilderTest, LaysTheTrainOutBehindTheFrontPointAtItsPlatform) {
    // Table: platform, expected sense of the layout (+1 forward, -1 backward).
    struct Case { size_t platform; float sense; Spline* spline; };
    // Both trains are built on the one network, and the first is still there when the second is
    // laid out. The checks on the builder's own lists therefore also show that they describe the
    // latest build only.
    for (Case c : {Case{0, 1.0f, net.splineA}, Case{1, -1.0f, net.splineB}}) {
        SCOPED_TRACE(c.platform);
        BuiltTrain t = net.build(c.platform, 3);
        auto points = t.points();
        // Neighbouring cars share a point, so an engine and three coaches, four cars, need five
        // points.
        ASSERT_EQ(points.size(), 5u);  // front, engine's rear point, three coach points
        const float platform = net.platformSpecs[c.platform].distance;
        // The front point stands 2 units beyond the platform in the running sense and the rest
        // trail it by 22 each. For a platform at P facing backward that gives P-2, P+20, P+42,
        // P+64 and P+86.
        EXPECT_FLOAT_EQ(walkerDistance(points[0]), platform + 2 * c.sense);
        for (size_t i = 1; i < points.size(); ++i) {
            EXPECT_NEAR(walkerDistance(points[i]), walkerDistance(points[i - 1]) - c.sense * 22.0f, 1e-3f);
            EXPECT_EQ(points[i]->getComponent<CompartmentController>()->trainController.get(), t.mover);
            EXPECT_EQ(points[i]->connected_track.get(), c.spline);
            EXPECT_TRUE(points[i]->isInitialized);
        }
        EXPECT_EQ(points[1]->getComponent<CompartmentController>()->coachmodeltype, CoachModel::Enginemodel);
        EXPECT_EQ(points[1]->name(), "CompartmentPoint(Clone)");
        // Numbering starts at the first coach: point 2 is compartment1 and point 4 is
        // compartment3. The engine's rear point keeps its clone name.
        for (size_t i = 2; i < points.size(); ++i) {
            EXPECT_EQ(points[i]->name(), "compartment" + std::to_string(i - 1));
            EXPECT_EQ(points[i]->getComponent<CompartmentController>()->coachmodeltype, CoachModel::ICF);
        }
        EXPECT_EQ(t.mover->direction, net.platformSpecs[c.platform].direction);
        // Three entries for three coaches: the engine is not counted here.
        ASSERT_EQ(net.builder->num_car.size(), 3u);
        EXPECT_EQ(TrainManager::last_compart.get(), net.builder->num_car.back().get());
        // Every car spans its own two points.
        for (size_t i = 0; i < t.cars.size(); ++i) {
            auto* body = t.cars[i]->getComponent<PhysicalPosition>();
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->reference[0].get(), &points[i]->gameObject());
            EXPECT_EQ(body->reference[1].get(), &points[i + 1]->gameObject());
            EXPECT_EQ(t.cars[i]->parent(), t.container);
        }
        EXPECT_TRUE(t.front->findChild("EnginePower(Clone)"));
        EXPECT_FALSE(t.cars[0]->findChild("cabinlight")->activeSelf());
        EXPECT_FALSE(net.world.find("Coach(Clone)"));  // the composition copy is gone
    }
}

TEST_F(TrainBuilderTest, EmptyModelListMakesMailCoachesAndNoCoachesLeavesTheEngineLast) {
    const GameObject& engineTemplate = net.world.resources().get(TrainFixture::kEngineTemplate);
    GameObject& container = net.world.create("c");
    GameObject& model = net.world.instantiate(*engineTemplate.findChild("EngineModel"));
    GameObject& power = net.world.instantiate(*engineTemplate.findChild("EnginePower"));
    GameObject& composition = net.world.instantiate(*engineTemplate.findChild("Coach"));
    composition.getComponent<CoachData>()->coachmodel.clear();
    auto& order = composition.getComponent<CoachData>()->TrainOrder;
    // One coach is made per entry of the order, so two entries give compartment1 and compartment2.
    // The list must already hold an entry to copy.
    order.resize(2, order[0]);
    // The builder is called directly so that the edited composition is the one it reads.
    net.builder->indianTrainGeneratingOnpoint(*net.platforms[0], container, model, composition, power, false);
    net.world.step();
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(net.world.find("compartment" + std::to_string(i))->getComponent<CompartmentController>()->coachmodeltype,
                  CoachModel::Mail);

    // Without coaches only the engine's two points remain, and the last car falls back to the
    // engine itself.
    BuiltTrain engineOnly = net.build(2, 0);
    EXPECT_EQ(engineOnly.points().size(), 2u);
    EXPECT_EQ(TrainManager::last_compart.get(), engineOnly.cars[0]);
}

TEST_F(TrainBuilderTest, PlatformFacingBothWaysGivesATrainWithoutLength) {
    // Must be set before the build. With no single sense, both the 2 unit lead and the 22 unit
    // spacing come to zero, so every point lands on the platform's own distance.
    net.platforms[2]->getComponent<PlatformController>()->direction = Direction::both;
    BuiltTrain t = net.build(2, 2);
    for (TrackItem* p : t.points()) EXPECT_FLOAT_EQ(walkerDistance(p), NetworkFixture::kPlatform2A);
    net.world.runFrames(2);
    // Bodies of coincident points keep their turn rather than becoming NaN.
    Quat q = t.cars[1]->transform().rotation();
    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.w));
}

TEST_F(TrainBuilderTest, MissingEngineFittingFailsBeforeAnythingIsMade) {
    const GameObject& engineTemplate = net.world.resources().get(TrainFixture::kEngineTemplate);
    GameObject& container = net.world.create("c");
    GameObject& model = net.world.instantiate(*engineTemplate.findChild("EngineModel"));
    GameObject& power = net.world.instantiate(*engineTemplate.findChild("EnginePower"));
    GameObject& composition = net.world.instantiate(*engineTemplate.findChild("Coach"));
    // Removed at once, so the fitting is already gone when the builder looks for it.
    net.world.destroyImmediate(*model.findChild("outviewlight"));
    const size_t trainsBefore = net.manager->train_list.size();
    EXPECT_THROW(net.builder->indianTrainGeneratingOnpoint(*net.platforms[0], container, model, composition, power, false),
                 TrainBuildError);
    net.world.step();
    EXPECT_FALSE(net.world.find("EnginePoint(Clone)"));
    EXPECT_FALSE(net.world.find("CompartmentPoint(Clone)"));
    EXPECT_EQ(container.children().size(), 0u);
    EXPECT_EQ(net.manager->train_list.size(), trainsBefore);
}

TEST_F(TrainBuilderTest, ReversingInPlacePutsTheFrontWhereTheLastPointStood) {
    BuiltTrain t = net.build(0, 3);
    auto points = t.points();
    // Read before the swap, which moves this very point.
    const float last = walkerDistance(points.back());
    // The chain keeps its order while the places are mirrored. From a platform at P the points
    // stood at P+2, P-20, P-42, P-64 and P-86; afterwards the front is at P-86 and the last at
    // P+2.
    net.builder->SwappingTrainOnepoint(*points[0]);
    EXPECT_EQ(t.mover->direction, Direction::backward);
    EXPECT_FLOAT_EQ(walkerDistance(points[0]), last);
    EXPECT_FLOAT_EQ(points[0]->track_position, last);
    for (size_t i = 1; i < points.size(); ++i) {
        EXPECT_NEAR(walkerDistance(points[i]), walkerDistance(points[i - 1]) + 22.0f, 1e-3f);
        EXPECT_EQ(points[i]->getDirection(), Direction::backward);
        EXPECT_FLOAT_EQ(points[i]->track_position, walkerDistance(points[i]));
    }
    for (bool e : t.mover->is_item_exist) EXPECT_FALSE(e);
    // Unlike reverseTrain, which sets this flag, turning in place leaves the engine leading.
    EXPECT_FALSE(t.mover->isReverse);
    // One gap per car: five points have four.
    EXPECT_EQ(net.builder->value_difference, (std::vector<float>{22, 22, 22, 22}));
    // The track's list stays sorted with the moved points in it.
    const auto& items = net.trackA->track_items;
    for (size_t i = 1; i < items.size(); ++i) EXPECT_LE(items[i - 1]->track_position, items[i]->track_position);
    // A board belongs to no train, so the search for a last point gives null.
    EXPECT_EQ(net.builder->FindlastItem(*net.speedBoard), nullptr);
}

}  // namespace
}  // namespace vk::testing
