/*
 * Plays a list of voices through OpenAL, giving each audible one its own source, keyed by voice
 * id. WAV files are parsed into PCM samples and uploaded once per connection into buffers cached
 * by file path. Each submit() first checks the device, then creates or updates sources for the
 * listed voices and frees the rest. When the device is lost, every source and buffer goes with it;
 * a later submit() reconnects and reloads the prepared clips, while other clips load on first use.
 */
#include "platform/desktop/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_set>

#include "platform/core/file_read.h"
#include "platform/desktop/leak_check.h"
#include "platform/core/log.h"

namespace vk {

namespace {

// Lowest byte first: 44 AC 00 00 gives 0xAC44, or 44100. The cast on the top byte keeps a value of
// 0x80 or more from being shifted into the sign bit of an int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// A read failure is rethrown as std::runtime_error naming the file, the same type the parser
// throws, so bufferFor() handles both in one place.
WavSamples readWavSamples(const std::filesystem::path& file) {
    std::string bytes;
    try {
        bytes = readBoundedFile(file, kMaxWavBytes);
    } catch (const FileReadError& e) {
        throw std::runtime_error("sound " + file.string() + " " + e.what());
    }
    return parseWavSamples(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), file.string());
}

// Walks the chunks in file order, skipping unknown ones, and returns at the first data chunk. The
// format chunk has to come earlier, because the frame size is computed from it.
WavSamples parseWavSamples(std::span<const uint8_t> bytes, const std::string& name) {
    auto bad = [&](const std::string& why) { return std::runtime_error("sound " + name + ": " + why); };
    if (bytes.size() > kMaxWavBytes) throw bad("larger than " + byteCountText(kMaxWavBytes));
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw bad("not a RIFF/WAVE file");
    WavSamples out;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        uint32_t size = le32(bytes.data() + pos + 4);
        const uint8_t* body = bytes.data() + pos + 8;
        size_t avail = bytes.size() - pos - 8;
        if (std::memcmp(bytes.data() + pos, "fmt ", 4) == 0) {
            // Both the declared size and the bytes really present must cover the 16 bytes read
            // below; the last field ends at offset 16.
            if (size < 16 || avail < 16) throw bad("short format chunk");
            int format = le16(body);
            out.channels = le16(body + 2);
            out.sampleRate = static_cast<int>(le32(body + 4));
            out.bitsPerSample = le16(body + 14);
            if (format != 1) throw bad("not PCM (format " + std::to_string(format) + ")");
            if (out.channels < 1 || out.channels > 2) throw bad("only mono and stereo are played");
            if (out.bitsPerSample != 8 && out.bitsPerSample != 16) throw bad("only 8 and 16-bit samples are played");
            if (out.sampleRate <= 0 || out.sampleRate > 384000) throw bad("bad sample rate");
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + pos, "data", 4) == 0) {
            if (!haveFormat) throw bad("data before the format chunk");
            size_t n = std::min<size_t>(size, avail);  // a truncated file plays what it has
            size_t frame = static_cast<size_t>(out.channels) * (out.bitsPerSample / 8);
            // Keeps whole frames: 16-bit stereo has 4-byte frames, so 1003 available bytes become
            // 1000. The format checks above ensure that frame is not zero.
            n -= n % frame;
            out.data.assign(body, body + n);
            return out;
        }
        // Chunks are padded to an even length that the size field leaves out: a 5-byte body
        // advances 8 + 5 + 1 = 14.
        pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
    throw bad("no sample data");
}

namespace {
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

std::shared_ptr<OpenAlAudio> OpenAlAudio::open(std::string* error, const char* deviceName) {
    std::shared_ptr<OpenAlAudio> a(new OpenAlAudio());
    a->requestedDevice_ = deviceName ? deviceName : "";
    if (!a->connect(deviceName, error)) return nullptr;
    return a;
}

// Expects no connection to be held, since the handles are overwritten. They are stored after both
// device and context succeed, so a failed attempt leaves the members as they were and can be
// repeated.
bool OpenAlAudio::connect(const char* deviceName, std::string* error) {
    DriverAllocations driverStartUp;
    ALCdevice* dev = alcOpenDevice(deviceName);
    if (!dev) {
        if (error) *error = "no sound device could be opened";
        return false;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        if (error) *error = "the sound device refused a context";
        return false;
    }
    device_ = dev;
    context_ = ctx;
    const ALCchar* name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
    ALCint mono = 0, stereo = 0;
    alcGetIntegerv(dev, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(dev, ALC_STEREO_SOURCES, 1, &stereo);
    sourceLimit_ = std::max(0, mono + stereo);
    // ALC_CONNECTED may be queried only where this extension exists; without it checkDevice()
    // skips the query.
    canTellDisconnect_ = alcIsExtensionPresent(dev, "ALC_EXT_disconnect") == ALC_TRUE;
    // Gains arrive final: no attenuation by OpenAL on top of the model's.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, 1.0f);
    // Buffers belong to a device: read again what the old one had.
    for (auto& [key, clip] : prepared_) bufferFor(*clip);
    return true;
}

// The order matters: a buffer still attached to a source cannot be deleted, and a context must be
// released before its device closes. Calling it again is harmless, as the maps are empty and the
// handles null.
void OpenAlAudio::disconnect() {
    for (auto& [id, s] : sources_) {
        alSourceStop(s);
        alDeleteSources(1, &s);
    }
    sources_.clear();
    for (auto& [f, b] : buffers_)
        if (b) alDeleteBuffers(1, &b);
    buffers_.clear();
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
    if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
    context_ = device_ = nullptr;
}

OpenAlAudio::~OpenAlAudio() { disconnect(); }

// One time reading serves both steps, so a loss found here may be retried in the same call if the
// watch allows it.
void OpenAlAudio::checkDevice() {
    double now = steadySeconds();
    if (!watch_.lost() && device_ && canTellDisconnect_) {
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(static_cast<ALCdevice*>(device_), ALC_CONNECTED, 1, &connected);
        watch_.report(connected == ALC_TRUE, now);
        if (watch_.lost()) disconnect();
    }
    if (watch_.shouldRetry(now)) {
        std::string error;
        watch_.reopened(connect(requestedDevice_.empty() ? nullptr : requestedDevice_.c_str(), &error), now);
    }
}

// Keeps its own copy of the clip so that connect() can reload it later. Without a device the clip
// is just recorded; a second call with the same path leaves the first copy in place.
void OpenAlAudio::prepare(const AudioClip& clip) {
    if (clip.file.empty() || !clip.found) return;
    auto copy = std::make_shared<AudioClip>(clip);
    prepared_.emplace(clip.file.string(), copy);
    if (device_) bufferFor(clip);
}

unsigned OpenAlAudio::bufferFor(const AudioClip& clip) {
    std::string key = clip.file.string();
    if (key.empty() || !clip.found) return 0;
    auto it = buffers_.find(key);
    if (it != buffers_.end()) return it->second;
    ALuint buffer = 0;
    try {
        WavSamples w = readWavSamples(clip.file);
        ALenum format = w.channels == 1 ? (w.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                        : (w.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
        // Clears any older error, so the check below reflects these two calls alone.
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, format, w.data.data(), static_cast<ALsizei>(w.data.size()), w.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            if (buffer) alDeleteBuffers(1, &buffer);
            buffer = 0;
            log::error("sound " + key + " could not be loaded into OpenAL");
        }
    } catch (const std::exception& e) {
        log::error(std::string(e.what()) + "; the clip stays silent");
    }
    // Failures are cached as 0 too, so a bad file is not read and logged again at every submit().
    // disconnect() empties the cache, which allows another try.
    buffers_[key] = buffer;
    return buffer;
}

// Expects the complete list each time: a voice that is missing or not heard loses its source at
// the end.
void OpenAlAudio::submit(const std::vector<AudioVoice>& voices) {
    checkDevice();
    if (!device_) return;  // lost: the model runs on, nothing is heard
    std::unordered_set<uint64_t> listed;
    for (const AudioVoice& v : voices) {
        // Voices past the budget, or silent, give their source back.
        if (!v.heard) continue;
        listed.insert(v.id);
        auto it = sources_.find(v.id);
        if (it == sources_.end()) {
            if (!v.clip) continue;
            ALuint buffer = bufferFor(*v.clip);
            if (!buffer) continue;
            ALuint s = 0;
            alGetError();
            alGenSources(1, &s);
            if (alGetError() != AL_NO_ERROR || !s) {
                if (!sourceLimitLogged_) log::warning("OpenAL has no free source: some sounds are not heard");
                sourceLimitLogged_ = true;
                continue;
            }
            alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
            alSourcef(s, AL_SEC_OFFSET, std::max(0.0f, v.time));
            it = sources_.emplace(v.id, s).first;
        }
        ALuint s = it->second;
        // Between seeks OpenAL advances the position itself; writing the offset on every call
        // would make playback jump.
        if (v.seek) alSourcef(s, AL_SEC_OFFSET, std::max(0.0f, v.time));
        alSourcef(s, AL_GAIN, std::max(0.0f, v.gain));
        // OpenAL cannot play backwards; a negative pitch plays forwards at its speed.
        alSourcef(s, AL_PITCH, std::clamp(std::abs(v.pitch), 0.01f, 3.0f));
        alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        // The listener's axes are x right, y up, z forward; OpenAL's forward is -z.
        Vec3 p = v.spatialBlend > 0 ? v.position * v.spatialBlend : Vec3();
        // With blend 0.5, a position of (2, 0, 4) becomes (1, 0, 2) and is sent as (1, 0, -2).
        // Blend 0 puts the sound at the listener.
        alSource3f(s, AL_POSITION, p.x, p.y, -p.z);
        ALint state = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        // A finished one-shot is in AL_STOPPED, not AL_INITIAL, so it does not start again while
        // its voice is still listed.
        if (state == AL_INITIAL) alSourcePlay(s);
    }
    // Taken before the cleanup, so it counts outgoing and new sources held at the same moment.
    peakSources_ = std::max(peakSources_, sources_.size());
    for (auto it = sources_.begin(); it != sources_.end();) {
        if (!listed.count(it->first)) {
            alSourceStop(it->second);
            alDeleteSources(1, &it->second);
            it = sources_.erase(it);
        } else {
            ++it;
        }
    }
}

// Asks OpenAL for the values in effect, so they show the clamping done in submit(): a pitch of -2
// reads back as 2.
std::vector<OpenAlAudio::SourceState> OpenAlAudio::readBack() const {
    std::vector<SourceState> out;
    if (!device_) return out;
    out.reserve(sources_.size());
    for (const auto& [voice, s] : sources_) {
        SourceState st;
        st.voice = voice;
        ALint state = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        st.playing = state == AL_PLAYING;
        alGetSourcef(s, AL_GAIN, &st.gain);
        alGetSourcef(s, AL_PITCH, &st.pitch);
        out.push_back(st);
    }
    return out;
}

}  // namespace vk
