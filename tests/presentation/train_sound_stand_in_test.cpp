// The sound controller and camera rig stand-ins on a built train: the engine's
// sound set found and taken over, the engine loop following the throttle, the
// horn operations; the rig finding the player's train and its lights.

#include <gtest/gtest.h>

#include "platform/media/audio.h"
#include "platform/system/prefs.h"
#include "presentation/camera_controls.h"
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

TEST_F(StandInTest, CameraRigFindsThePlayersTrainAndSwitchesItsLightsOff) {
    CameraControls& rig = net.world.create("Main Camera(Clone)").addComponent<CameraControls>();
    EXPECT_FALSE(rig.Init());  // no player's train yet
    auto prefs = std::make_shared<MemoryPreferences>();
    prefs->setInt("camera3", 0);
    net.world.setService<Preferences>(prefs);
    BuiltTrain t = net.build(0, 1);
    t.front->setName("player");
    t.cars[0]->findChild("headlight")->setActive(true);
    ASSERT_TRUE(rig.Init());
    EXPECT_EQ(rig.train_player.get(), t.container);
    EXPECT_EQ(CameraControls::headLight.get(), t.cars[0]->findChild("headlight"));
    EXPECT_FALSE(CameraControls::headLight->activeSelf());
    EXPECT_FALSE(CameraControls::cabinLight->activeSelf());
    EXPECT_EQ(CameraControls::ultralightBeam->children().size(), 2u);
    EXPECT_EQ(CameraControls::cameraEnabledCount, CameraControls::kViews - 1);
}

}  // namespace
}  // namespace vk::testing
