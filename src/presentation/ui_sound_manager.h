#pragma once
// The interface cues of a run: the audio sources of the interface sound
// object (template "Assets/UISoundObject") published by index. So far only
// the registry that the message board plays; the engine volume setting comes
// with the sound.

#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class AudioSource;

class UISoundManager : public Component {
    VK_COMPONENT(UISoundManager)
public:
    static void describe(Fields<UISoundManager>&) {}

    // The interface sound object of the current game scene.
    inline static Ref<GameObject> SoundObject;
    // The cues by index: six empty slots until an interface sound object
    // starts, then all of its sources in their order. 0 positive, 1 negative,
    // 3 and 4 the two buffer-stop crashes, 5 stopped by the camera rig.
    inline static std::vector<Ref<AudioSource>> AS = std::vector<Ref<AudioSource>>(6);

protected:
    void start() override;
};

}  // namespace vk
