#pragma once
// The audio model: clips, positional sources, one-shot clips at a point and
// the listener with its master volume.
//
// All audio state lives here, the same for every backend: which sources play,
// where each is in its clip, and the gain each would have at the listener.
// Once a frame, just before rendering, the `AudioSystem` advances every
// playing sound by the frame's unscaled time × its pitch (sound goes on while
// the game is paused; pausing mutes the listener instead), stops non-looping
// ones that ran past their end, and hands the list of voices to its
// `AudioBackend`: the headless backend keeps the list for tests, the desktop
// backend plays it through the sound device.
//
// What is heard of a source:
//     gain = volume × lerp(1, distance gain, spatialBlend) × listener volume
// where the distance gain falls with the distance d from the listener:
//     Linear:       1 up to minDistance, then straight down to 0 at maxDistance
//     Logarithmic:  1 up to minDistance, then minDistance / d, levelling off
//                   at maxDistance
// spatialBlend 0 is a 2D sound (distance has no effect), 1 a fully 3D one. A
// stopped or disabled source, or any source while no listener is active, is
// silent. The listener volume is the master volume, 0 to 1.
//
// Sources follow the engine's rules: a source with playOnAwake starts when it
// becomes enabled; disabling it (or deactivating its object) stops it; `play`
// on a disabled source logs a warning and does nothing; `play` on a playing
// source starts the clip again from the beginning.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class World;

// ---- Clips

// The facts of a PCM (or other RIFF/WAVE) file read from its header.
struct WavInfo {
    int format = 0;  // 1 PCM, 3 float, ...
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    uint64_t frames = 0;
    double seconds = 0;
};
// Reads the header of a RIFF/WAVE image (the sample data need not be present
// beyond the header); nullopt with `error` set when it is not one.
std::optional<WavInfo> parseWavHeader(std::span<const uint8_t> bytes, std::string* error = nullptr);
// Reads only as much of the file as its header needs.
std::optional<WavInfo> readWavInfo(const std::filesystem::path& file, std::string* error = nullptr);

struct AudioClip {
    // A clip whose file is missing or is not a readable WAV file has this length.
    static constexpr float kDefaultLength = 1.0f;

    AssetPath path;
    std::filesystem::path file;  // resolved file; empty when refused or not found
    bool found = false;          // the file exists and its header was read
    float length = kDefaultLength;
    int channels = 0;
    int frequency = 0;
};

// ---- Attenuation

enum class AudioRolloff { Logarithmic = 0, Linear = 1 };
float distanceGain(AudioRolloff rolloff, float minDistance, float maxDistance, float distance);

// ---- Backend

// One playing sound as the backend is to play it.
struct AudioVoice {
    uint64_t id = 0;  // stable while the sound plays; a restart gets a new id
    // Within the voice budget and audible: the backend plays only these. The
    // others keep their place in the clip here, so one that becomes audible
    // again is heard from where it would be.
    bool heard = true;
    // Its time was set from code since the last frame: jump there.
    bool seek = false;
    std::shared_ptr<const AudioClip> clip;
    float time = 0;   // seconds into the clip
    float pitch = 1;
    float gain = 0;   // final gain at the listener, master volume included
    bool loop = false;
    float spatialBlend = 0;
    Vec3 position{};  // relative to the listener, in its own axes (for panning)
    const void* source = nullptr;  // the AudioSource, or nullptr for a one-shot clip
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The voices to play from now on: new ids start at their time, ids no
    // longer listed stop, others take the new gain, pitch and position. The
    // gain is final: the backend adds no distance attenuation of its own.
    virtual void submit(const std::vector<AudioVoice>& voices) = 0;
    // How many sounds the device can play at once (0: no limit known). The
    // audio system keeps its voice budget below it.
    virtual int sourceLimit() const { return 0; }
    // A clip became known (a source with it was enabled, or it was played
    // at a point): read what playing it needs now, not on its first play.
    virtual void prepare(const AudioClip& clip) {}
};

// Keeps what the last frame submitted.
class HeadlessAudio : public AudioBackend {
public:
    void submit(const std::vector<AudioVoice>& voices) override { voices_ = voices; ++submissions_; }
    int sourceLimit() const override { return sourceLimit_; }
    void prepare(const AudioClip& clip) override { prepared_.push_back(clip.path.path); }
    const std::vector<AudioVoice>& voices() const { return voices_; }
    const AudioVoice* voiceOf(const void* source) const;
    int submissions() const { return submissions_; }
    // Stands in for a device's source limit in tests.
    void setSourceLimit(int n) { sourceLimit_ = n; }
    // The clips prepared so far, in order.
    const std::vector<std::string>& prepared() const { return prepared_; }

private:
    std::vector<AudioVoice> voices_;
    std::vector<std::string> prepared_;
    int submissions_ = 0;
    int sourceLimit_ = 0;
};

// Follows a sound device that can go away (a headset unplugged, a sound
// server gone): the backend reports each frame whether the device still
// answers; the watch logs the loss once, says when to try opening a device
// again (every `retrySeconds`), and logs its return. While lost the audio
// model keeps running and nothing is heard.
class SoundDeviceWatch {
public:
    explicit SoundDeviceWatch(double retrySeconds = 2.0) : retry_(retrySeconds) {}
    // The device's answer at time `now` (seconds, any steady clock).
    void report(bool connected, double now);
    // True when a reopen should be tried at `now`; the caller then reports
    // its outcome with `reopened`.
    bool shouldRetry(double now) const { return lost_ && now >= nextTry_; }
    void reopened(bool ok, double now);
    bool lost() const { return lost_; }
    int losses() const { return losses_; }

private:
    double retry_;
    bool lost_ = false;
    double nextTry_ = 0;
    int losses_ = 0;
};

// ---- Components

class AudioSource : public Component {
    VK_COMPONENT(AudioSource)
public:
    static void describe(Fields<AudioSource>& f);

    // Authored fields.
    AssetPath clip;
    float volume = 1;      // 0 to 1
    float pitch = 1;       // -3 to 3; negative plays backwards
    bool loop = false;
    bool playOnAwake = true;
    float spatialBlend = 0;  // 0 = 2D, 1 = 3D
    AudioRolloff rolloffMode = AudioRolloff::Logarithmic;
    float minDistance = 1;
    float maxDistance = 500;
    // 0 (most important) to 256: between equally loud voices, the lower
    // number keeps its place in the voice budget.
    int priority = 128;

    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    float time() const { return time_; }
    void setTime(float seconds);
    // Changing the clip stops the source.
    void setClip(AssetPath path);

    void setVolume(float v);
    void setPitch(float p);
    // The clip's facts (resolved on first use); nullptr without a clip or an audio system.
    std::shared_ptr<const AudioClip> clipInfo() const;
    // The gain this source has at the listener now.
    float gain() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioSystem;
    bool playing_ = false;
    bool seekPending_ = false;
    float time_ = 0;
    uint64_t voiceId_ = 0;
    uint64_t registeredWith_ = 0;
};

// Marks where sound is heard from (the main camera carries it).
class AudioListener : public Component {
    VK_COMPONENT(AudioListener)
public:
    static void describe(Fields<AudioListener>& f) {}

protected:
    void onEnable() override;

private:
    friend class AudioSystem;
    uint64_t registeredWith_ = 0;
};

// ---- The service

class AudioSystem {
public:
    AudioSystem(World& world, std::shared_ptr<AudioBackend> backend);
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    World& world() const { return world_; }
    AudioBackend& backend() const { return *backend_; }

    // The master volume, clamped to 0..1.
    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float v);
    // The active listener: the first enabled one on an active object, or nullptr.
    AudioListener* listener() const;

    // Clip facts by asset path, read once and kept. A path that is absolute
    // or climbs out of the assets folder is refused (logged) and gets the
    // default length.
    std::shared_ptr<const AudioClip> clip(const AssetPath& path);

    // Plays a clip once at a world position as a fully 3D sound with
    // logarithmic roll-off (min 1, max 500). No object is created.
    void playClipAtPoint(const AssetPath& clip, const Vec3& position, float volume = 1);
    size_t oneShotCount() const { return oneShots_.size(); }

    float gainOf(const AudioSource& s) const;
    float gainAt(const Vec3& position, float volume, float spatialBlend, AudioRolloff rolloff, float minDistance,
                 float maxDistance) const;

    // At most this many voices are handed to the backend to be heard, the
    // loudest first (then by priority, then the oldest); silent voices are
    // never heard. Bounded below the backend's source limit, so a device
    // always has sources left for what matters.
    static constexpr int kDefaultVoiceBudget = 64;
    static constexpr int kSourcesKeptFree = 8;
    int voiceBudget() const;
    void setVoiceBudget(int voices) { voiceBudget_ = std::max(voices, 1); }

    // Submits the frame's voices, then advances every playing sound by dt.
    void step(float unscaledDeltaTime);
    // The voices of the last step.
    const std::vector<AudioVoice>& voices() const { return voices_; }

    uint64_t serial() const { return serial_; }
    uint64_t newVoiceId() { return ++nextVoice_; }
    void add(AudioSource& s);
    void add(AudioListener& l);

private:
    struct OneShot {
        uint64_t id;
        std::shared_ptr<const AudioClip> clip;
        Vec3 position;
        float volume;
        float time = 0;
    };
    std::filesystem::path resolve(const AssetPath& path, std::string& refusal) const;

    World& world_;
    std::shared_ptr<AudioBackend> backend_;
    float listenerVolume_ = 1;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    std::vector<OneShot> oneShots_;
    std::vector<std::pair<std::string, std::shared_ptr<const AudioClip>>> clips_;
    std::vector<AudioVoice> voices_;
    uint64_t serial_;
    uint64_t nextVoice_ = 0;
    int voiceBudget_ = kDefaultVoiceBudget;
};

// Installs an audio system with the given backend (headless when null) on the
// world and runs it once a frame before rendering.
AudioSystem& installAudio(World& world, std::shared_ptr<AudioBackend> backend = nullptr);

// On the current world's audio system.
void playClipAtPoint(const AssetPath& clip, const Vec3& position, float volume = 1);

}  // namespace vk

VK_ENUM_NAMES(vk::AudioRolloff, {vk::AudioRolloff::Logarithmic, "Logarithmic"}, {vk::AudioRolloff::Linear, "Linear"})
