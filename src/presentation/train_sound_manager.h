#pragma once
// The sound controller of one train, made from the template
// "trainsoundmanager" and placed under the train's front point (player's and
// AI trains alike). It plays the engine loop and the horn of the train's
// engine, drives the brake sound, gives each compartment point a rail-sound
// object (CompartmentSoundManager) and keeps only the two compartments
// nearest to the camera audible, and on the player's train plays the wheel
// clatter over a turnout and the squeal of a slow track change.
//
// The owner writes `speed`, `throttle` and `braking` every frame. The engine
// loop, brake and squeal sources loop from their templates and are heard
// through their volume alone; the horn and the clatter are started here.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "platform/media/audio.h"

namespace vk {

class TrainController;
class CompartmentController;
class CompartmentSoundManager;
class TrackItem;
class Transform;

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

    // State of the junction watch. next_track_change is never entered.
    enum class TrackChangeSoundState : int32_t {
        out_of_range = 0,
        in_range = 1,
        next_track_change = 2,
        in_track_change_1 = 3,
        in_track_change_2 = 4,
    };

    // Inputs, written every frame by the train's owner.
    float speed = 0;     // km/h divided by 200 (0 to 2)
    float throttle = 0;  // accelerator 0 to 1 (player only; 0 on AI trains)
    float braking = 0;   // brake value 0 to 1 (player only; 0 on AI trains)
    bool isMute = false;  // authored: silences engine, brake and every compartment's rail sounds

    Ref<AudioSource> engine;             // the engine's engineClip, from start
    Ref<AudioSource> hornSound;          // the engine's hornClip, from start
    Ref<AudioSource> brake_sound;        // authored; also driven by the compartments
    Ref<AudioSource> trackChange_Sound;  // authored: the squeal of a slow track change
    std::vector<Ref<AudioSource>> trackinteraction_EngineSound;  // authored: the three clatter sources
    Ref<EngineSoundInfo> engineSoundInfo;                         // from start; none when the engine has none
    Ref<TrainController> trainController;                         // the mover on the front point
    std::vector<Ref<CompartmentController>> compartments;          // compartment points, front to rear
    std::vector<float> distance;           // camera to each compartment point, every choice
    std::vector<float> duplicateDistacne;  // sorted copy of `distance`
    float min1 = 0, min2 = 0;              // smallest and second-smallest distance
    Ref<GameObject> findCompartmentPoint;  // first "CompartmentPoint(Clone)" of the train's root
    float distancetoconnecting = 0;        // turnout segment length at the end approached, whole units
    Ref<GameObject> PlayerDistance;        // the owner's object; named "player" on the player's train
    int index = 0;                         // end of the turnout met: 0 "CP000", 1 the last end
    float traininitialDistance = 0;        // train position when the turnout was measured
    float maximumDistance = 0;             // travel from there to the turnout end, ± its segment
    TrackChangeSoundState trackchangesoundstate = TrackChangeSoundState::out_of_range;
    bool trainDistancecheck = true;        // the next turnout must be measured again
    Ref<Component> hornManger;             // not used

    static constexpr float kHornMaxDistance = 100.0f;
    static constexpr float kFirstChoiceDelay = 0.2f;  // s after start
    static constexpr float kChoiceInterval = 0.3f;    // s between choices
    static constexpr float kTurnOffDelay = 1.0f;      // s from mute to deactivation
    static constexpr float kSquealBelow = 21.0f;      // units/s: slower track changes squeal
    static constexpr float kSilentBelow = 2.0f;       // units/s: clatter and squeal cut to 0
    static constexpr const char* kRailTemplate = "CompartmentSoundManager";

    // Plays the horn unless it is already playing.
    void soundHorn();
    void stopHorn();
    // A one-frame sequence that sounds the horn (the AI trains' horn, the
    // horn button's click).
    void AIsoundHorn();
    // Stops the three clatter sources.
    void stop();
    static float getPercent(float value, float min, float max) { return (value - min) / (max - min); }
    static float getValue(float percent, float min, float max) { return (max - min) * percent + min; }
    // Measures a turnout from one of its end items ("CP000" or the last "CP"
    // child): sets `index` and returns the length of the connecting spline's
    // segment at that end, cut to whole units. Throws std::runtime_error when
    // the item is not such an end.
    int findDistance(const TrackItem& endItem);
    // Plays one clatter source by speed band, unless one is playing.
    Co interactionSound();
    // Raises the squeal of a slow track change.
    Co trackChangeSoundOff();
    // Mutes compartment i's rail sounds and deactivates them 1 s later.
    Co turnOffSound(size_t i);
    // One compartment choice (public for the tests and the benchmark).
    void findNearbyObject();
    // The rail-sound object of compartment i, or nullptr.
    CompartmentSoundManager* railSoundOf(size_t i, bool includeInactive = true) const;

protected:
    void start() override;
    void update() override;

private:
    Co hornOnce();
    Co refreshSoundManagers();
    Co IntersectSound();
    void junctionStep();
    // Where the compartment distances are measured from: the camera rig's
    // camera, else the scene's main camera.
    const Transform* listeningCamera() const;
    bool watchFailureLogged_ = false;
};

}  // namespace vk
