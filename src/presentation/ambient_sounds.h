#pragma once
// The background of a run, decided once when the game scene starts:
// `AmbientStationSound` (one at each station's platforms, route scene data)
// plays the station ambience and repeats an announcement 5 to 6 s after the
// previous one ends, except at night and in the Early_Morning experience;
// `AmbientNoise` (one per route) plays birds in the morning and crickets at
// night.

#include <array>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "platform/media/audio.h"
#include "shared/run_types.h"

namespace vk {

// The experience that governs the run's sounds: Game::experience_type in a
// career run, None in any other (it keeps the last career run's value).
ExperiencesType runExperience();
// The run's time of day (Game::gameData), Morning without a run record.
TimeOfDay runTimeOfDay();

class AmbientStationSound : public Component {
    VK_COMPONENT(AmbientStationSound)
public:
    static void describe(Fields<AmbientStationSound>& f) { f.field("anouncement", &AmbientStationSound::anouncement); }

    static constexpr float kAnnouncementGap = 5;  // s from the end of one announcement to the next
    static constexpr float kPlayingCheck = 1;     // s between checks that it still plays

    // [0] the announcement, repeated; [1] the station ambience, started once.
    std::vector<Ref<AudioSource>> anouncement = std::vector<Ref<AudioSource>>(2);

    // The announcement loop.
    Co Sound();

protected:
    void start() override;
};

class AmbientNoise : public Component {
    VK_COMPONENT(AmbientNoise)
public:
    static void describe(Fields<AmbientNoise>& f) {
        f.field("birdsSound", &AmbientNoise::birdsSound)
            .field("cricketsSound", &AmbientNoise::cricketsSound)
            .field("frogSound", &AmbientNoise::frogSound);
    }

    static constexpr float kBirdsVolume = 0.5f;
    static constexpr float kCricketsVolume = 1;

    Ref<AudioSource> birdsSound;
    Ref<AudioSource> cricketsSound;
    Ref<AudioSource> frogSound;  // never played

protected:
    void start() override;
};

}  // namespace vk
