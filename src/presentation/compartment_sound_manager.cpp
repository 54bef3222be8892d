// A compartment's rail sounds: the speed bands, the brake and the rumble.
#include "presentation/compartment_sound_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "presentation/camera_controls.h"
#include "presentation/train_sound_manager.h"
#include "scene/game.h"
#include "scene/weather_initialiser.h"
#include "track/track_item.h"
#include "trains/input_controller.h"
#include "trains/train_controller.h"

namespace vk {

// Turns the train's speed, braking and surroundings into volumes and pitches for one compartment's
// looping sounds. At start it climbs from its parent object to the train's sound controller, and
// each update copies that controller's values before mixing the rail bands and the brake. The
// static bridge and tunnel flags of WeatherInitialiser override the band mix and drive
// specialSound, which runs even while the rail mix is muted. Without a controller, update changes
// nothing.
void CompartmentSoundManager::describe(Fields<CompartmentSoundManager>& f) {
    f.field("TrackSounds", &CompartmentSoundManager::TrackSounds)
        .field("TrackInteractionCompSound", &CompartmentSoundManager::TrackInteractionCompSound)
        .field("special_Sound", &CompartmentSoundManager::special_Sound)
        .field("trackChange_CompartmentSound", &CompartmentSoundManager::trackChange_CompartmentSound);
}

void CompartmentSoundManager::start() {
    // The component sits on a child of the compartment point, so the TrackItem is looked up on the
    // parent. A gap anywhere in this chain leaves trainSoundManager null.
    GameObject* point = gameObject().parent();
    TrackItem* item = point ? point->getComponent<TrackItem>() : nullptr;
    TrainController* tc = item ? item->getTrainController() : nullptr;
    trainSoundManager = tc ? tc->getComponentInChildren<TrainSoundManager>() : nullptr;
    if (TrainSoundManager* tsm = trainSoundManager.get()) {
        TrainSpeed = tsm->speed;
        CompartmentBraking = tsm->braking;
        CompartmentBrakeSound = tsm->brake_sound;
    } else {
        log::warning("rail sounds \"" + name() + "\" found no train sound controller: they stay as authored");
    }
    IsMute = false;
    // The rig may not be there yet; update tries again through the input controller while
    // camControl is unset.
    if (GameObject* rig = world().find("CameraControls")) camControl = rig->getComponent<CameraControls>();
    if (TrackSounds.size() > static_cast<size_t>(kBands))
        log::warning("rail sounds \"" + name() + "\" have more than six rail sounds: the others stay as authored");
}

// The train controller's own current_speed, on a different scale from TrainSpeed. It reads as 0,
// meaning standing, when a link is missing.
float CompartmentSoundManager::splineSpeed() const {
    const TrainSoundManager* tsm = trainSoundManager.get();
    const TrainController* tc = tsm ? tsm->trainController.get() : nullptr;
    return tc ? tc->current_speed : 0.0f;
}

void CompartmentSoundManager::update() {
    TrainSoundManager* tsm = trainSoundManager.get();
    if (!tsm) return;
    const bool special = WeatherInitialiser::bridgeSound_ON || WeatherInitialiser::tunnelBounds_ON;
    const float dt = world().time().deltaTime;

    if (!IsMute && !tsm->isMute && tsm->gameObject().activeInHierarchy()) {
        TrainSpeed = tsm->speed;
        CompartmentBraking = tsm->braking;
        CompartmentBrakeSound = tsm->brake_sound;
        const float s = TrainSpeed;
        if (!camControl)
            if (InputController* ic = Game::inputController.get()) camControl = ic->cameracontrols;
        const CameraControls* rig = camControl.get();
        const bool cabView = rig && (rig->CamCount == 7 || rig->CamCount == 8);
        // The tuning arrays hold six entries, so the bound protects them from a longer authored
        // list and also handles a shorter one.
        const size_t bands = std::min(TrackSounds.size(), static_cast<size_t>(kBands));
        for (size_t i = 0; i < bands; ++i) {
            AudioSource* a = TrackSounds[i].get();
            if (!a) continue;
            if (special) {
                // On a bridge or in a tunnel the speed bands are ignored: each rail sound is held
                // at 0.3 while moving and silenced at exactly zero speed, with its pitch left
                // alone.
                a->setVolume(splineSpeed() == 0 ? 0.0f : kSpecialVolume);
            } else if (min[i] < s && s < max[i]) {
                if (cabView) {
                    a->setVolume(kCabViewVolume);
                } else {
                    // The strict band test keeps p between 0 and 1. In band 0 a speed of 0.155
                    // gives p = 0.5, pitch 0.915 and volume (1 - 0.067) * 0.8, about 0.75. The
                    // volume peaks at p = 0.3.
                    const float p = (s - min[i]) / (max[i] - min[i]);
                    a->setPitch(min_pitch[i] + p * (max_pitch[i] - min_pitch[i]));
                    a->setVolume((1 - std::fabs(p / 3 - 0.1f)) * volume_map[i]);
                }
            } else {
                // A linear fade in time, independent of frame rate: a sound at 0.6 needs about 3.6
                // seconds to fall to zero.
                a->setVolume(a->volume - dt / kFadeSeconds);
            }
        }
        // Braking of 20 gives half volume. At or below a speed of 0.01 the brake is silent
        // whatever the braking value.
        if (AudioSource* b = CompartmentBrakeSound.get()) b->setVolume(s > 0.01f ? CompartmentBraking / 40.0f : 0.0f);
    }

    if (special) {
        specialSound();
    } else {
        for (auto& r : special_Sound)
            if (AudioSource* a = r.get()) a->setVolume(a->volume - kRumbleFall);
    }
}

void CompartmentSoundManager::specialSound() {
    const float s = TrainSpeed;
    // The absolute value lets a reversing train rumble too. The threshold uses current_speed,
    // while the pitches use TrainSpeed: at 0.5 the bridge plays at 1.5 and the tunnel at 0.55.
    if (std::fabs(splineSpeed()) > 1) {
        AudioSource* bridge = special_Sound.size() > 0 ? special_Sound[0].get() : nullptr;
        AudioSource* tunnel = special_Sound.size() > 1 ? special_Sound[1].get() : nullptr;
        if (bridge && WeatherInitialiser::bridgeSound_ON) {
            bridge->setVolume(1);
            bridge->setPitch(s + 1);
        }
        if (tunnel && WeatherInitialiser::tunnelBounds_ON) {
            tunnel->setVolume(1);
            tunnel->setPitch(0.9f * s + 0.1f);
        }
        return;
    }
    for (auto& r : special_Sound) {
        AudioSource* a = r.get();
        if (!a) continue;
        // Volume and pitch sink together as the train comes to a stand, and each stops being
        // lowered once it is no longer above zero.
        if (a->volume > 0) a->setVolume(a->volume - kRumbleDecay);
        if (a->pitch > 0) a->setPitch(a->pitch - kRumbleDecay);
    }
}

VK_REGISTER_COMPONENT(CompartmentSoundManager)

}  // namespace vk
