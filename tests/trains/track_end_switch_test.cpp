// A switch end at the very end of a track (a siding that begins at its
// switch): a point can reach it but never get past it, and still takes the
// switch.

#include <gtest/gtest.h>

#include "support/path_fixture.h"
#include "support/train_fixture.h"
#include "track/connecting_track.h"
#include "track/spline_walker_distance.h"

namespace vk::testing {
namespace {

TEST(TrackEndSwitch, APointReachingTheSidingsEndTakesTheSwitch) {
    NetworkBuilder b;
    Spline& main = b.track("Main", 0, 0, 1000);
    Spline& siding = b.track("Siding", 10, 500, 800);
    ConnectingTrack& sw = b.junction("Siding junction", main, 400, Direction::forward, siding, 0, Direction::backward,
                                     {5, 0, 450});
    sw.force_change = {false, true};
    TestTrain t = b.train("Shunter", siding, 40, Direction::backward, 1);
    ASSERT_TRUE(b.settle());
    auto& driver = t.item->gameObject().addComponent<TestTrainDriver>();
    driver.kmh = 60;
    bool onSwitch = false;
    for (int i = 0; i < 60 * 30 && t.controller->current_track.get() != &main; ++i) {
        b.world.step();
        onSwitch = onSwitch || t.controller->is_connecting_spline;
    }
    EXPECT_TRUE(onSwitch);
    EXPECT_EQ(t.controller->current_track.get(), &main);
    EXPECT_EQ(t.controller->direction, Direction::backward);
    b.world.runFrames(60);  // and runs on along the main track, away from the switch
    EXPECT_LT(t.controller->current_position, 395.0f);
}

}  // namespace
}  // namespace vk::testing
