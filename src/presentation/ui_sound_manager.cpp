// The interface cue registry: fills UISoundManager::AS from its object.
#include "presentation/ui_sound_manager.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/system/prefs.h"

namespace vk {

void UISoundManager::start() {
    SoundObject = &gameObject();
    // The registry is static, so the slots or handles left from before are dropped first. A cue's
    // index is the place of its source among the object's components, and reordering them would
    // change which sound plays.
    AS.clear();
    for (AudioSource* s : gameObject().getComponents<AudioSource>()) AS.emplace_back(s);
    // Forgetting the logged cues lets each missing one be reported once more for this object.
    missingLogged_.clear();
    if (AS.size() < kCues)
        log::warning("interface sound object \"" + name() + "\" has " + std::to_string(AS.size()) + " of " +
                     std::to_string(kCues) + " cues");
    Preferences* prefs = world().service<Preferences>();
    ev = prefs ? prefs->getInt("engineV", 0) : 0;
    volumeFactor = static_cast<float>(ev);
    volumeControl(1);
}

AudioSource* UISoundManager::cue(size_t index) {
    AudioSource* s = index < AS.size() ? AS[index].get() : nullptr;
    if (s) return s;
    // The flags grow on demand, also for an index beyond the registry: asking for cue 7 first
    // makes eight flags.
    if (missingLogged_.size() <= index) missingLogged_.resize(index + 1, false);
    if (!missingLogged_[index]) {
        missingLogged_[index] = true;
        log::warning("interface cue " + std::to_string(index) +
                     (index < AS.size() ? " has no sound (no interface sound object in this scene)"
                                        : " is not in the registry of " + std::to_string(AS.size())) +
                     ": skipped");
    }
    return nullptr;
}

void UISoundManager::playCue(size_t index) {
    if (AudioSource* s = cue(index)) s->play();
}

void UISoundManager::stopCue(size_t index) {
    // The null test is needed because cue returns nothing for a missing source.
    if (AudioSource* s = cue(index); s && s->isPlaying()) s->stop();
}

VK_REGISTER_COMPONENT(UISoundManager)

}  // namespace vk
