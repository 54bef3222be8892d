// The sound controller stand-in on a built train: the engine's
// sound set found and taken over, the engine loop following the throttle, the
// horn operations.

#include <gtest/gtest.h>

#include "platform/media/audio.h"
#include "platform/system/prefs.h"
#include "presentation/train_sound_manager.h"
#include "support/train_fixture.h"

namespace vk::testing {
namespace {

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        installAudio(net.world);
        ASSERT_TRUE(net.settle());
    }
    TrainFixture net;
};

TEST_F(StandInTest, SoundControllerTakesTheEnginesSoundSetAndSoundsTheHorn) {
    BuiltTrain t = net.build(0, 1);
    GameObject* made = net.world.instantiateTemplate("trainsoundmanager", &t.front->transform());
    ASSERT_NE(made, nullptr);
    made->transform().setLocalPosition(Vec3::zero());
    auto& sound = *made->getComponent<TrainSoundManager>();
    net.world.step();

    ASSERT_TRUE(sound.engineSoundInfo);
    EXPECT_EQ(sound.trainController.get(), t.mover);
    EXPECT_EQ(sound.engineSoundInfo->gameObject().parent(), made);  // dies with the controller
    ASSERT_TRUE(sound.engine);
    ASSERT_TRUE(sound.hornSound);
    EXPECT_EQ(sound.hornSound->rolloffMode, AudioRolloff::Linear);
    EXPECT_EQ(sound.hornSound->maxDistance, TrainSoundManager::kHornMaxDistance);

    EXPECT_FLOAT_EQ(sound.engine->volume, 0.1f);
    EXPECT_FLOAT_EQ(sound.engine->pitch, 0.9f);
    sound.throttle = 1;
    net.world.step();
    EXPECT_FLOAT_EQ(sound.engine->volume, 0.1f + 0.1f / 3);
    EXPECT_FLOAT_EQ(sound.engine->pitch, 0.95f);

    EXPECT_FALSE(sound.hornSound->isPlaying());
    sound.AIsoundHorn();
    EXPECT_TRUE(sound.hornSound->isPlaying());
    net.world.runFrames(3);
    const float into = sound.hornSound->time();
    sound.soundHorn();  // already playing: not restarted
    EXPECT_EQ(sound.hornSound->time(), into);
    sound.stopHorn();
    EXPECT_FALSE(sound.hornSound->isPlaying());
}

}  // namespace
}  // namespace vk::testing
