#pragma once
// Sound through OpenAL: each voice the audio system submits plays on an
// OpenAL source. The audio model has already worked out every gain (roll-off,
// distance, master volume), so OpenAL's own distance attenuation is off; it
// only pans each 3D voice by its position relative to the listener.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/media/audio.h"

namespace vk {

// PCM samples of a WAV file as OpenAL takes them.
struct WavSamples {
    int channels = 0, sampleRate = 0, bitsPerSample = 0;
    std::vector<uint8_t> data;
};
// Sound files are read whole into memory: at most this much, regular files only.
inline constexpr size_t kMaxWavBytes = 64u << 20;
// Reads an 8- or 16-bit PCM WAV file, mono or stereo; throws std::runtime_error naming the fault.
WavSamples readWavSamples(const std::filesystem::path& file);
// The same for a WAV file's bytes in memory; `name` is used in messages.
WavSamples parseWavSamples(std::span<const uint8_t> bytes, const std::string& name);

class OpenAlAudio : public AudioBackend {
public:
    // Opens the default sound device (or the one named). nullptr, with the
    // reason in `error`, when there is none: the game then runs silent.
    static std::shared_ptr<OpenAlAudio> open(std::string* error = nullptr, const char* deviceName = nullptr);
    ~OpenAlAudio() override;

    void submit(const std::vector<AudioVoice>& voices) override;
    int sourceLimit() const override { return sourceLimit_; }
    void prepare(const AudioClip& clip) override;

    std::string deviceName() const { return deviceName_; }
    size_t playingSources() const { return sources_.size(); }
    // The most sources held at once since the device opened.
    size_t peakSources() const { return peakSources_; }
    // What OpenAL itself holds for each voice's source, read back from the
    // device (for checks that what plays is what the model asked for).
    struct SourceState {
        uint64_t voice = 0;
        bool playing = false;  // AL_SOURCE_STATE is AL_PLAYING
        float gain = 0;        // AL_GAIN
        float pitch = 0;       // AL_PITCH
    };
    std::vector<SourceState> readBack() const;
    bool deviceLost() const { return watch_.lost(); }

private:
    OpenAlAudio() = default;
    unsigned bufferFor(const AudioClip& clip);
    bool connect(const char* deviceName, std::string* error);
    void disconnect();
    void checkDevice();

    void* device_ = nullptr;
    void* context_ = nullptr;
    std::string deviceName_;
    std::string requestedDevice_;  // empty: the default device
    int sourceLimit_ = 0;
    bool canTellDisconnect_ = false;
    SoundDeviceWatch watch_;
    std::unordered_map<std::string, unsigned> buffers_;  // by file; 0: unplayable (logged once)
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> prepared_;  // reloaded on a new device
    std::unordered_map<uint64_t, unsigned> sources_;    // by voice id
    bool sourceLimitLogged_ = false;
    size_t peakSources_ = 0;
};

}  // namespace vk
