#pragma once
// Trains with their sound controllers on the shared network fixture, heard
// through a listener on the main camera: the headless audio backend keeps
// what the audio layer was told each frame (voices with their final gains
// and pitches), so tests can check what a player would hear.

#include <memory>
#include <string>

#include "platform/media/audio.h"
#include "platform/media/camera.h"
#include "presentation/camera_controls.h"
#include "presentation/compartment_sound_manager.h"
#include "presentation/train_sound_manager.h"
#include "support/train_fixture.h"

namespace vk::testing {

class SoundFixture : public TrainFixture {
public:
    // Headless unless another audio backend is given (the desktop tests
    // give OpenAL's).
    explicit SoundFixture(std::shared_ptr<AudioBackend> audioBackend = nullptr);
    ~SoundFixture();

    // A train of `coaches` coaches at platform `platformIndex` with a sound
    // controller from "trainsoundmanager" under its front point; the player's
    // train when `player` (its front point is named "player"). Runs one
    // frame, so the controller has set itself up.
    struct SoundTrain {
        BuiltTrain train;
        TrainSoundManager* sound = nullptr;
        // The rail-sound object of compartment i (active or not).
        CompartmentSoundManager* rail(size_t i) const { return sound->railSoundOf(i); }
    };
    SoundTrain soundTrain(size_t platformIndex, int coaches, bool player);

    void seconds(float s);
    // Puts the main camera (and its listener) at a point.
    void cameraAt(const Vec3& p);

    std::shared_ptr<HeadlessAudio> backend;  // none when another backend was given
    AudioSystem* audio = nullptr;
    GameObject* camera = nullptr;
    CameraControls* rig = nullptr;
};

// How many of a train's rail-sound objects are active.
size_t activeRails(const TrainSoundManager& sound);

}  // namespace vk::testing
