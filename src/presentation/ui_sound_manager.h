#pragma once
// The interface cues of a run: the audio sources of the interface sound
// object (template "Assets/UISoundObject") published by index, for the
// message board (0 positive, 1 negative, 3 and 4 the two buffer-stop crashes)
// and the camera rig (5, stopped at every view change).
//
// The registry is class-wide and outlives the scene: before the first game
// scene it holds six empty slots, after a scene it holds handles that read
// none until the next scene's interface sound object starts. `playCue` and
// `stopCue` skip an empty, dead or out-of-range cue (logged once per cue and
// interface sound object), so a cue asked for at the wrong time is silent
// rather than a failure of its caller.

#include <cstddef>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class AudioSource;

class UISoundManager : public Component {
    VK_COMPONENT(UISoundManager)
public:
    static void describe(Fields<UISoundManager>&) {}

    static constexpr size_t kCues = 6;
    // The interface sound object of the current game scene.
    inline static Ref<GameObject> SoundObject;
    // The cues by index: six empty slots until an interface sound object
    // starts, then all of its sources in their order.
    inline static std::vector<Ref<AudioSource>> AS = std::vector<Ref<AudioSource>>(kCues);
    // Written at start from the preference "engineV" and volumeControl;
    // no sound depends on them.
    inline static float engineVol = 0;
    inline static float volumeFactor = 0;
    int ev = 5;

    // engineVol = 0.3 when a is not 0, else 0.05.
    static void volumeControl(int a) { engineVol = a != 0 ? 0.3f : 0.05f; }
    // Plays cue `index` (from its start); a missing cue is skipped.
    static void playCue(size_t index);
    // Stops cue `index` when it plays; a missing cue is skipped.
    static void stopCue(size_t index);
    // The cue's source, or nullptr (logged once) when there is none.
    static AudioSource* cue(size_t index);

protected:
    void start() override;

private:
    inline static std::vector<bool> missingLogged_;
};

}  // namespace vk
