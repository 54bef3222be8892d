#include "presentation/train_sound_manager.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "trains/train_controller.h"

namespace vk {

void EngineSoundInfo::describe(Fields<EngineSoundInfo>& f) {
    f.field("engineClip", &EngineSoundInfo::engineClip)
        .field("hornClip", &EngineSoundInfo::hornClip)
        .field("min_pitch", &EngineSoundInfo::min_pitch)
        .field("min_volume", &EngineSoundInfo::min_volume)
        .field("pitch_factor", &EngineSoundInfo::pitch_factor)
        .field("volume_factor", &EngineSoundInfo::volume_factor);
}

void TrainSoundManager::describe(Fields<TrainSoundManager>& f) {
    f.field("isMute", &TrainSoundManager::isMute)
        .field("brake_sound", &TrainSoundManager::brake_sound)
        .field("trackChange_Sound", &TrainSoundManager::trackChange_Sound)
        .field("trackinteraction_EngineSound", &TrainSoundManager::trackinteraction_EngineSound);
}

void TrainSoundManager::start() {
    GameObject* owner = gameObject().parent();
    PlayerDistance = owner;
    if (!owner) {
        log::warning("trainsoundmanager \"" + gameObject().name() + "\" is not under a train");
        return;
    }
    if (GameObject* power = owner->findChild("EnginePower(Clone)"))
        if (GameObject* set = power->findChild("EngineSoundObject")) engineSoundInfo = set->getComponent<EngineSoundInfo>();
    trainController = owner->getComponent<TrainController>();
    EngineSoundInfo* info = engineSoundInfo.get();
    if (!info) {
        log::warning("train \"" + owner->name() + "\" has no engine sound set");
        return;
    }
    // The sound set dies with the controller.
    info->transform().setParent(&transform(), false);
    info->transform().setLocalPosition(Vec3::zero());
    engine = info->engineClip;
    hornSound = info->hornClip;
    if (AudioSource* horn = hornSound.get()) {
        horn->setVolume(1);
        horn->rolloffMode = AudioRolloff::Linear;
        horn->maxDistance = kHornMaxDistance;
    }
}

void TrainSoundManager::update() {
    if (isMute) return;
    EngineSoundInfo* info = engineSoundInfo.get();
    if (AudioSource* e = engine.get(); e && info) {
        e->setVolume(info->min_volume + throttle * info->volume_factor / 3.0f);
        e->setPitch(info->min_pitch + throttle * info->pitch_factor * 0.05f);
    }
    if (AudioSource* b = brake_sound.get()) b->setVolume(speed > 0.01f ? braking / 40.0f : 0.0f);
}

void TrainSoundManager::soundHorn() {
    AudioSource* horn = hornSound.get();
    if (horn && !horn->isPlaying()) horn->play();
}

void TrainSoundManager::stopHorn() {
    if (AudioSource* horn = hornSound.get()) horn->stop();
}

void TrainSoundManager::AIsoundHorn() { startSequence(hornOnce()); }

Co TrainSoundManager::hornOnce() {
    soundHorn();
    co_await nextFrame();
}

VK_REGISTER_COMPONENT(EngineSoundInfo)
VK_REGISTER_COMPONENT(TrainSoundManager)

}  // namespace vk
