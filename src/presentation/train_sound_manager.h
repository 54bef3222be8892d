#pragma once
// The sound controller of one train, made from the template
// "trainsoundmanager" and placed under the train's front point. So far it
// holds the inputs the train owners write every frame, the engine's sound set
// (taken from "EnginePower(Clone)/EngineSoundObject"), the engine loop's
// volume and pitch, and the horn; the rail sounds of the compartments, the
// junction clatter and the brake squeal come with the full sound controller.

#include <vector>

#include "platform/media/audio.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace vk {

class TrainController;

// The sound set of an engine: on "EngineSoundObject", the child of the
// engine template's "EnginePower". Data only.
class EngineSoundInfo : public Component {
    VK_COMPONENT(EngineSoundInfo)
public:
    static void describe(Fields<EngineSoundInfo>& f);
    Ref<AudioSource> engineClip;  // the engine loop
    Ref<AudioSource> hornClip;
    float min_pitch = 0.9f;      // engine pitch at zero throttle
    float min_volume = 0.1f;     // engine volume at zero throttle
    float pitch_factor = 1.0f;   // pitch gain per unit of throttle, scaled by 0.05
    float volume_factor = 0.1f;  // volume gain per unit of throttle, scaled by 1/3
};

class TrainSoundManager : public Component {
    VK_COMPONENT(TrainSoundManager)
public:
    static void describe(Fields<TrainSoundManager>& f);

    // Inputs, written every frame by the train's owner.
    float speed = 0;     // km/h divided by 200
    float throttle = 0;  // 0 to 1 (player only)
    float braking = 0;   // 0 to 1 (player only)
    bool isMute = false;  // authored

    Ref<AudioSource> engine;
    Ref<AudioSource> hornSound;
    Ref<AudioSource> brake_sound;        // authored
    Ref<AudioSource> trackChange_Sound;  // authored
    std::vector<Ref<AudioSource>> trackinteraction_EngineSound;  // authored, the three clatter sources
    Ref<EngineSoundInfo> engineSoundInfo;
    Ref<TrainController> trainController;
    Ref<GameObject> PlayerDistance;  // the owner's object (the front point)
    Ref<Component> hornManger;       // not used

    static constexpr float kHornMaxDistance = 100.0f;

    // Plays the horn unless it is already playing.
    void soundHorn();
    void stopHorn();
    // A one-frame sequence that sounds the horn (the AI trains' horn, the
    // horn button's click).
    void AIsoundHorn();

protected:
    void start() override;
    void update() override;

private:
    Co hornOnce();
};

}  // namespace vk
