// The interface cue registry: fills UISoundManager::AS from its object.
#include "presentation/ui_sound_manager.h"

#include "platform/media/audio.h"

namespace vk {

void UISoundManager::start() {
    SoundObject = &gameObject();
    AS.clear();
    for (AudioSource* s : gameObject().getComponents<AudioSource>()) AS.emplace_back(s);
}

VK_REGISTER_COMPONENT(UISoundManager)

}  // namespace vk
