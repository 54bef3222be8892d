// Station ambience with its announcements, and the nature sounds.
#include "presentation/ambient_sounds.h"

#include "content/game_data.h"
#include "platform/core/log.h"
#include "scene/game.h"

namespace vk {

// Picks and starts a run's background sounds from the global run state in Game. Both components
// read that state once, in start(), so a later change of time or experience does not alter what
// plays. AmbientStationSound then leaves its announcements to the Sound() sequence, while
// AmbientNoise only starts one source.
ExperiencesType runExperience() {
    // Outside career mode the field still holds the last career run's
    // experience; an Early_Morning career run must not silence later runs.
    return Game::gamemode == GameMode::career_mode ? Game::experience_type : ExperiencesType::None;
}

TimeOfDay runTimeOfDay() {
    const GameData* data = Game::gameData.get();
    return data ? data->time : TimeOfDay::Morning;
}

void AmbientStationSound::start() {
    AudioSource* ambience = anouncement.size() > 1 ? anouncement[1].get() : nullptr;
    if (runTimeOfDay() == TimeOfDay::Night || runExperience() == ExperiencesType::Early_Morning) {
        if (ambience) ambience->stop();
        return;
    }
    if (ambience) ambience->play();
    startSequence(Sound());
}

Co AmbientStationSound::Sound() {
    for (;;) {
        co_await waitSeconds(kAnnouncementGap);
        AudioSource* a = anouncement.empty() ? nullptr : anouncement[0].get();
        if (!a) co_return;
        a->play();
        // The end is noticed only at a check: a clip of 7.5 s is seen to be over at about 8 s, and
        // the next starts at about 13 s.
        while (a->isPlaying()) {
            co_await waitSeconds(kPlayingCheck);
            // Fetched again after the wait, as the source may be gone by then; that ends the loop
            // for good.
            a = anouncement[0].get();
            if (!a) co_return;
        }
    }
}

void AmbientNoise::start() {
    switch (runTimeOfDay()) {
        case TimeOfDay::Morning:
            if (AudioSource* a = birdsSound.get()) {
                a->setVolume(kBirdsVolume);
                a->play();
            }
            break;
        case TimeOfDay::Night:
            if (AudioSource* a = cricketsSound.get()) {
                a->setVolume(kCricketsVolume);
                a->play();
            }
            break;
        default:
            break;
    }
}

VK_REGISTER_COMPONENT(AmbientStationSound)
VK_REGISTER_COMPONENT(AmbientNoise)

}  // namespace vk
