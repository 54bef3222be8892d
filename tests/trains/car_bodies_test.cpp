// Car bodies between their bogie points, parking of hidden AI trains, and
// the pantograph raise.

#include <gtest/gtest.h>

#include "support/train_fixture.h"
#include "trains/ai_train_manager.h"
#include "trains/physical_position.h"

namespace vk::testing {
namespace {

class CarBodiesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net.settle()); }

    static void expectBetweenItsPoints(GameObject& car) {
        auto& body = *car.getComponent<PhysicalPosition>();
        const Vec3 a = body.reference[0]->transform().position();
        const Vec3 b = body.reference[1]->transform().position();
        EXPECT_LT(distance(car.transform().position(), (a + b) * 0.5f), 1e-3f) << car.name();
        EXPECT_GT(dot(car.transform().forward(), (b - a).normalized()), 0.9999f) << car.name();
    }

    // An AI driver that stays out of the way: only its sound switch is read.
    AITrainManager& quietDriver(BuiltTrain& t) {
        auto& ai = t.front->addComponent<AITrainManager>();
        ai.setEnabled(false);
        return ai;
    }

    TrainFixture net;
};

TEST_F(CarBodiesTest, EveryBodySitsMidwayBetweenItsPointsTurnedFromFrontToRear) {
    BuiltTrain t = net.build(0, 2);
    t.driver->kmh = 60;
    net.world.runSeconds(1.5f);
    for (GameObject* car : t.cars) expectBetweenItsPoints(*car);
}

TEST_F(CarBodiesTest, HiddenAITrainIsParkedOnceAndShownAgainWhenItsSoundComesOn) {
    BuiltTrain t = net.build(0, 2);
    AITrainManager& ai = quietDriver(t);
    t.driver->kmh = 40;
    t.driver->active = false;
    // Until three frames after its start a body is placed, AI or not.
    net.world.step();
    expectBetweenItsPoints(*t.cars[1]);
    net.world.runFrames(4);
    for (GameObject* car : t.cars) {
        auto& body = *car->getComponent<PhysicalPosition>();
        EXPECT_TRUE(body.isAI);
        EXPECT_TRUE(body.isParked);
        EXPECT_EQ(car->transform().position(), PhysicalPosition::kParkingPoint);
    }
    ai.soundActive = true;
    t.driver->active = true;
    net.world.step();
    for (GameObject* car : t.cars) {
        EXPECT_FALSE(car->getComponent<PhysicalPosition>()->isParked);
        expectBetweenItsPoints(*car);
    }
    ai.soundActive = false;
    net.world.step();
    for (GameObject* car : t.cars) EXPECT_EQ(car->transform().position(), PhysicalPosition::kParkingPoint);
}

TEST_F(CarBodiesTest, PlayersTrainIsNeverParked) {
    BuiltTrain t = net.build(0, 1);
    t.mover->isPlayer = true;
    quietDriver(t);  // even with a driver component whose sound is off
    t.driver->kmh = 40;
    net.world.runFrames(10);
    for (GameObject* car : t.cars) {
        EXPECT_FALSE(car->getComponent<PhysicalPosition>()->isAI);
        expectBetweenItsPoints(*car);
    }
}

TEST_F(CarBodiesTest, PantographIsRaisedWithinOneBoundedFrame) {
    BuiltTrain t = net.build(0, 0);
    auto* pantograph = t.cars[0]->getComponent<panthograph>();
    ASSERT_NE(pantograph, nullptr);
    ASSERT_TRUE(pantograph->panthograph1);
    // The engine template's arm starts folded; a read-back pitch never exceeds
    // 90, so the raise must stop by its own count.
    EXPECT_TRUE(pantograph->raisedOnce);
    Vec3 arm = pantograph->panthograph1->transform().localEulerAngles();
    EXPECT_NEAR(angleBetween(pantograph->panthograph1->transform().localRotation(), Quat::euler(90, 0, 0)), 0,
                0.5f)
        << arm;
    net.world.step();
    EXPECT_EQ(pantograph->lastSteps, 0);

    // An arm authored half raised takes the remaining steps only.
    GameObject& model = net.world.create("model");
    GameObject& a1 = net.world.create("pantograph-01", &model.transform());
    net.world.create("pantograph-02", &model.transform());
    a1.transform().setLocalEulerAngles(Vec3{45, 0, 0});
    auto& p = model.addComponent<panthograph>();
    net.world.step();
    EXPECT_TRUE(p.raisedOnce);
    EXPECT_LE(p.lastSteps, 451);
    EXPECT_GE(p.lastSteps, 449);
}

}  // namespace
}  // namespace vk::testing
