// Trains with sound controllers and a listening camera on the network fixture.
#include "support/sound_fixture.h"

#include <cmath>

#include "scene/game.h"
#include "scene/weather_initialiser.h"
#include "trains/input_controller.h"

namespace vk::testing {

SoundFixture::SoundFixture(std::shared_ptr<AudioBackend> audioBackend) {
    // Without a given backend one HeadlessAudio is created and held twice, by the argument that
    // goes to installAudio and by `backend`. With a given one `backend` stays null, so only
    // headless tests may read it.
    if (!audioBackend) audioBackend = backend = std::make_shared<HeadlessAudio>();
    audio = &installAudio(world, audioBackend);
    camera = &world.create("Main Camera(Clone)");
    camera->setTag("MainCamera");
    camera->addComponent<Camera>();
    camera->addComponent<AudioListener>();
    rig = &world.create("CameraControls").addComponent<CameraControls>();
    rig->mainCamera = camera->getComponent<Camera>();
    if (inputController) inputController->cameracontrols = rig;
    // These flags are static and outlive the world, so they are cleared here and again in the
    // destructor; a test that switches one on can't change what the next test hears.
    WeatherInitialiser::bridgeSound_ON = false;
    WeatherInitialiser::tunnelBounds_ON = false;
}

SoundFixture::~SoundFixture() {
    WeatherInitialiser::bridgeSound_ON = false;
    WeatherInitialiser::tunnelBounds_ON = false;
}

SoundFixture::SoundTrain SoundFixture::soundTrain(size_t platformIndex, int coaches, bool player) {
    SoundTrain out;
    out.train = build(platformIndex, coaches);
    if (player) out.train.front->setName("player");
    GameObject* made = world.instantiateTemplate("trainsoundmanager", &out.train.front->transform());
    // On this early return `sound` is null, and rail() dereferences it, so check `sound` first.
    if (!made) return out;
    made->transform().setLocalPosition(Vec3::zero());
    out.sound = made->getComponent<TrainSoundManager>();
    world.step();
    return out;
}

void SoundFixture::seconds(float s) {
    // Rounds to the nearest whole frame, because a quotient such as 14.9999 would lose a frame if
    // it were truncated.
    const int frames = static_cast<int>(std::lround(s / world.options().frameDelta));
    for (int i = 0; i < frames; ++i) world.step();
}

void SoundFixture::cameraAt(const Vec3& p) { camera->transform().setPosition(p); }

size_t activeRails(const TrainSoundManager& sound) {
    size_t n = 0;
    for (size_t i = 0; i < sound.compartments.size(); ++i)
        if (CompartmentSoundManager* r = sound.railSoundOf(i); r && r->gameObject().activeSelf()) ++n;
    return n;
}

}  // namespace vk::testing
