#pragma once
// The rail sounds of one compartment point: an instance of the template
// "CompartmentSoundManager" that the train sound controller puts on each
// compartment point of its train. Up to six looping rail sounds, each tuned
// to a band of the train's speed (the bands overlap, so two or three are
// heard together at most speeds), the train's brake and the bridge and
// tunnel rumble. Nothing here starts or stops a source: all of them loop
// from the template and are heard through their volume.
//
// The controller keeps only the two compartments nearest to the camera
// active and unmuted; a muted compartment keeps its rail sounds at their last
// volume and pitch, as does every compartment while the controller is muted
// or its object inactive (an AI train whose sound is switched off).

#include <array>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/media/audio.h"

namespace vk {

class TrainSoundManager;
class CameraControls;

class CompartmentSoundManager : public Component {
    VK_COMPONENT(CompartmentSoundManager)
public:
    static void describe(Fields<CompartmentSoundManager>& f);

    static constexpr int kBands = 6;
    // The speed bands, as the speed input (km/h / 200). A speed exactly on a
    // band's min or max lies outside it.
    static constexpr std::array<float, kBands> kMin{0.01f, 0.01f, 0.2f, 0.35f, 0.6f, 0.6f};
    static constexpr std::array<float, kBands> kMax{0.3f, 0.15f, 0.4f, 0.8f, 0.9f, 1.0f};
    static constexpr std::array<float, kBands> kMinPitch{0.38f, 0.6f, 0.8f, 0.9f, 0.6f, 0.8f};
    static constexpr std::array<float, kBands> kMaxPitch{1.45f, 1.2f, 1.15f, 1.38f, 1.4f, 1.1f};
    static constexpr std::array<float, kBands> kVolumeMap{0.8f, 0.6f, 1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float kFadeSeconds = 6;        // a rail sound leaving its band fades out over this
    static constexpr float kCabViewVolume = 0.5f;   // in-band volume in views 7 and 8
    static constexpr float kSpecialVolume = 0.3f;   // rail volume on a bridge or in a tunnel
    static constexpr float kRumbleFall = 0.08f;     // per frame, both flags clear
    static constexpr float kRumbleDecay = 0.1f;     // per frame, standing on a bridge or in a tunnel

    Ref<TrainSoundManager> trainSoundManager;              // from start
    std::vector<Ref<AudioSource>> TrackSounds;             // authored: at most six, sound i of band i
    std::vector<Ref<AudioSource>> TrackInteractionCompSound;  // authored: switched on on the last compartment
    Ref<AudioSource> CompartmentBrakeSound;                // the controller's brake_sound, every frame
    float TrainSpeed = 0;                                  // the controller's speed, every frame
    float CompartmentBraking = 0;                          // the controller's braking, every frame
    std::vector<Ref<AudioSource>> special_Sound;           // authored: [0] bridge, [1] tunnel rumble
    Ref<AudioSource> trackChange_CompartmentSound;         // authored: switched on on the last compartment
    std::array<float, kBands> min = kMin, max = kMax, min_pitch = kMinPitch, max_pitch = kMaxPitch,
                              volume_map = kVolumeMap;
    Ref<CameraControls> camControl;  // the camera rig, from start
    bool IsMute = false;             // silences the rail and brake update of this compartment

    static float getPercent(float value, float min, float max) { return (value - min) / (max - min); }
    static float getValue(float percent, float min, float max) { return (max - min) * percent + min; }
    // The bridge and tunnel rumble step.
    void specialSound();

protected:
    void start() override;
    void update() override;

private:
    float splineSpeed() const;
};

}  // namespace vk
