/*
 * Works out what each sound source should sound like at every step and hands the resulting list of
 * voices to a backend. Clip lengths come from WAV headers, so playback time advances in the model
 * alone and runs the same with or without a sound device. Sources and listeners register with the
 * audio system when enabled, or when the system is built after them. A step collects the playing
 * sources and one-shots as voices, marks the loudest as heard, submits the list and only then
 * moves the clocks on.
 */
#include "platform/media/audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"

namespace vk {

// ---- WAV headers

namespace {

// Builds the value byte by byte, so neither alignment nor the machine's byte order matters: 44 AC
// 00 00 gives 44100. The top byte is cast first because shifting it as an int could reach the sign
// bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Returns false only to be an expression; the WAV readers follow it with a comma and std::nullopt.
// `error` may be null.
bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Walks the chunks of a RIFF/WAVE image. `readAt(offset, n, out)` reads n
// bytes at an offset (false past the end); `size` is the image size.
template <class ReadAt>
std::optional<WavInfo> walkWav(uint64_t size, ReadAt readAt, std::string* error) {
    uint8_t head[12];
    if (!readAt(0, 12, head)) return fail(error, "too short for a RIFF header"), std::nullopt;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF/WAVE file"), std::nullopt;
    WavInfo info;
    bool haveFormat = false;
    std::optional<uint64_t> dataBytes, factFrames;
    int blockAlign = 0;
    uint64_t at = 12;
    // Stops once both the format and the data chunk are known, so the samples themselves are never
    // read. A fact chunk counts only if it comes before that point.
    while (at + 8 <= size && !(haveFormat && dataBytes)) {
        uint8_t ch[8];
        if (!readAt(at, 8, ch)) break;
        uint32_t len = le32(ch + 4);
        uint64_t body = at + 8;
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            // The fields used lie in the first 16 bytes; a longer format chunk is accepted and its
            // rest skipped.
            if (len < 16) return fail(error, "format chunk too short"), std::nullopt;
            uint8_t f[16];
            if (!readAt(body, 16, f)) return fail(error, "format chunk cut short"), std::nullopt;
            info.format = le16(f);
            info.channels = le16(f + 2);
            info.sampleRate = static_cast<int>(le32(f + 4));
            blockAlign = le16(f + 12);
            info.bitsPerSample = le16(f + 14);
            haveFormat = true;
        } else if (std::memcmp(ch, "fact", 4) == 0 && len >= 4) {
            uint8_t f[4];
            if (readAt(body, 4, f)) factFrames = le32(f);
        } else if (std::memcmp(ch, "data", 4) == 0) {
            // A streamed file may carry an unknown (0 or oversized) length: use what is there.
            uint64_t avail = size > body ? size - body : 0;
            // With a size of 1044 and a body at 44, a length of 0 or 0xFFFFFFFF both give 1000
            // bytes.
            dataBytes = (len == 0 || len > avail) ? avail : len;
        }
        // Chunks are padded to an even length: a 5-byte chunk with its body at 20 puts the next
        // header at 26. The sum is 64-bit, so a length near 4 GiB cannot wrap it back.
        at = body + len + (len & 1);
    }
    if (!haveFormat) return fail(error, "no format chunk"), std::nullopt;
    if (!dataBytes) return fail(error, "no data chunk"), std::nullopt;
    // Also catches sample rates too large for int, which the cast turned negative, and keeps the
    // division for `seconds` away from zero.
    if (info.channels <= 0 || info.sampleRate <= 0) return fail(error, "bad channel count or sample rate"), std::nullopt;
    // Here a block is one frame: 176400 bytes in blocks of 4 give 44100 frames, one second at
    // 44100 Hz. In other formats the data size does not tell the frame count, so the fact chunk
    // must supply it.
    if (info.format == 1 || info.format == 3 || info.format == 0xFFFE) {
        if (blockAlign <= 0) return fail(error, "bad block size"), std::nullopt;
        info.frames = *dataBytes / static_cast<uint64_t>(blockAlign);
    } else if (factFrames) {
        info.frames = *factFrames;
    } else {
        return fail(error, "compressed data without a sample count"), std::nullopt;
    }
    info.seconds = static_cast<double>(info.frames) / info.sampleRate;
    return info;
}

}  // namespace

std::optional<WavInfo> parseWavHeader(std::span<const uint8_t> bytes, std::string* error) {
    return walkWav(
        bytes.size(),
        [&](uint64_t off, size_t n, uint8_t* out) {
            if (off + n > bytes.size()) return false;
            std::memcpy(out, bytes.data() + off, n);
            return true;
        },
        error);
}

std::optional<WavInfo> readWavInfo(const std::filesystem::path& file, std::string* error) {
    // Opening a FIFO would wait for a writer; a device has no size to trust.
    std::error_code tec;
    if (!std::filesystem::is_regular_file(file, tec)) return fail(error, "is not a regular file"), std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(error, "cannot be opened"), std::nullopt;
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(file, ec);
    if (ec) return fail(error, "cannot be sized"), std::nullopt;
    return walkWav(
        size,
        [&](uint64_t off, size_t n, uint8_t* out) {
            if (off + n > size) return false;
            // A short read leaves the stream's fail bits set, and later seeks and reads would do
            // nothing until they are cleared.
            in.clear();
            in.seekg(static_cast<std::streamoff>(off));
            in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
            return static_cast<size_t>(in.gcount()) == n;
        },
        error);
}

// ---- Attenuation

float distanceGain(AudioRolloff rolloff, float minDistance, float maxDistance, float d) {
    // Linear falls evenly to 0: with distances 1 and 11, d = 6 gives 0.5. The other curve is
    // minDistance / d: 2 at a distance of 8 gives 0.25. A negative minimum counts as 0.
    minDistance = std::max(minDistance, 0.0f);
    if (d <= minDistance) return 1;
    if (rolloff == AudioRolloff::Linear) {
        if (maxDistance <= minDistance || d >= maxDistance) return 0;
        return (maxDistance - d) / (maxDistance - minDistance);
    }
    if (minDistance <= 0) return 0;
    // This curve stops falling at maxDistance instead of reaching silence: with 2 and 10, d = 50
    // still gives 0.2. A maximum not above the minimum sets no such floor.
    float far = maxDistance > minDistance ? std::min(d, maxDistance) : d;
    return minDistance / far;
}

// The pointer leads into voices_, so it holds only until that list changes.
const AudioVoice* HeadlessAudio::voiceOf(const void* source) const {
    for (auto& v : voices_)
        if (v.source == source) return &v;
    return nullptr;
}

// ---- AudioSource

void AudioSource::describe(Fields<AudioSource>& f) {
    f.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("rolloffMode", &AudioSource::rolloffMode)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("priority", &AudioSource::priority);
}

// Always starts from the beginning, even when already playing, and takes a fresh voice id so that
// a restart counts as a new voice. A disabled source or an empty clip leaves the state as it was.
void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        log::warning("cannot play a disabled audio source (\"" + name() + "\")");
        return;
    }
    if (clip.empty()) return;
    auto* sys = world().service<AudioSystem>();
    playing_ = true;
    seekPending_ = false;
    // With a negative pitch the clock runs backwards, so it starts at the clip's end.
    time_ = pitch < 0 ? (clipInfo() ? clipInfo()->length : 0.0f) : 0.0f;
    // Without an audio system the id stays 0, and step hands one out when it first meets the
    // source.
    voiceId_ = sys ? sys->newVoiceId() : 0;
    if (sys) sys->add(*this);
}

// Tells the backend nothing directly: the next step just leaves this source out of the list it
// submits.
void AudioSource::stop() {
    playing_ = false;
    time_ = 0;
}

void AudioSource::setTime(float seconds) {
    float len = clipInfo() ? clipInfo()->length : seconds;
    // A non-finite time becomes 0, and 5 in a 3-second clip becomes 3. When the clip's length is
    // unknown, only the lower bound applies.
    time_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0f, 0.0f, std::max(len, 0.0f));
    // A voice already playing must jump too, not only the model's clock.
    if (playing_) seekPending_ = true;
}

void AudioSource::setClip(AssetPath path) {
    // Setting the same clip again must not interrupt it; a different one stops playback first.
    if (path == clip) return;
    stop();
    clip = std::move(path);
    if (isActiveAndEnabled()) clipInfo();  // read now, ahead of its first play
}

// A non-finite volume means silence, while a non-finite pitch means normal speed.
void AudioSource::setVolume(float v) { volume = std::isfinite(v) ? clamp01(v) : 0.0f; }
void AudioSource::setPitch(float p) { pitch = std::isfinite(p) ? std::clamp(p, -3.0f, 3.0f) : 1.0f; }

// Null only for an empty clip or a world without an audio system. A missing or unreadable file
// still yields a clip, with the default length.
std::shared_ptr<const AudioClip> AudioSource::clipInfo() const {
    if (clip.empty()) return nullptr;
    auto* sys = world().service<AudioSystem>();
    return sys ? sys->clip(clip) : nullptr;
}

float AudioSource::gain() const {
    auto* sys = world().service<AudioSystem>();
    return sys ? sys->gainOf(*this) : 0.0f;
}

void AudioSource::onEnable() {
    if (auto* sys = world().service<AudioSystem>()) sys->add(*this);
    if (playOnAwake) play();
}

// Stopping also resets the clock, so a source enabled again does not carry on where it was.
void AudioSource::onDisable() { stop(); }

void AudioListener::onEnable() {
    if (auto* sys = world().service<AudioSystem>()) sys->add(*this);
}

VK_REGISTER_COMPONENT(AudioSource)
VK_REGISTER_COMPONENT(AudioListener)

// ---- AudioSystem

namespace {
// Numbers the systems from 1. Components remember the number and not just a flag, so one
// registered with an earlier system is still taken in by a later one.
std::atomic<uint64_t> g_systemSerial{0};
}

// Without a backend the voices go to a HeadlessAudio. Adding sources below may already read clips
// and prepare them, so the backend must be in place by then.
AudioSystem::AudioSystem(World& world, std::shared_ptr<AudioBackend> backend)
    : world_(world), backend_(backend ? std::move(backend) : std::make_shared<HeadlessAudio>()), serial_(++g_systemSerial) {
    // Sources and listeners enabled before the system existed.
    for (auto* s : world_.findComponents<AudioSource>()) add(*s);
    for (auto* l : world_.findComponents<AudioListener>()) add(*l);
}

void AudioSystem::setListenerVolume(float v) { listenerVolume_ = std::isfinite(v) ? clamp01(v) : 0.0f; }

// Called on every enable and every play, so a source already listed returns at once. Disabled
// sources stay listed; step skips them and drops only destroyed ones.
void AudioSystem::add(AudioSource& s) {
    if (s.registeredWith_ == serial_) return;
    s.registeredWith_ = serial_;
    sources_.emplace_back(&s);
    if (!s.clip.empty()) clip(s.clip);  // read now, ahead of its first play
}

// A limit of 0 or less means the backend sets none. Otherwise some device sources are held back,
// but at least one voice stays allowed however small the limit.
int AudioSystem::voiceBudget() const {
    int limit = backend_->sourceLimit();
    if (limit <= 0) return voiceBudget_;
    return std::max(1, std::min(voiceBudget_, limit - kSourcesKeptFree));
}

// Acts on the first report of a loss only, so repeated ones neither log again nor push back the
// next try. Lost at 10 s with a retry_ of 5, the next try is due at 15 s.
void SoundDeviceWatch::report(bool connected, double now) {
    if (connected || lost_) return;
    lost_ = true;
    ++losses_;
    nextTry_ = now + retry_;
    log::warning("sound device lost: the game goes on without sound and looks for a device every " +
                 std::to_string(static_cast<int>(retry_)) + " s");
}

void SoundDeviceWatch::reopened(bool ok, double now) {
    if (!lost_) return;
    if (ok) {
        lost_ = false;
        log::info("sound device back: sound resumes");
    } else {
        // A failed try waits a full interval again and logs nothing.
        nextTry_ = now + retry_;
    }
}

void AudioSystem::add(AudioListener& l) {
    if (l.registeredWith_ == serial_) return;
    l.registeredWith_ = serial_;
    listeners_.emplace_back(&l);
}

// With several active listeners, the one registered first wins.
AudioListener* AudioSystem::listener() const {
    for (auto& l : listeners_)
        if (l && l->isActiveAndEnabled()) return l.get();
    return nullptr;
}

// An empty result means refused, with the reason in `refusal`. The check must come before the
// join, because an absolute right-hand path would replace the assets root.
std::filesystem::path AudioSystem::resolve(const AssetPath& path, std::string& refusal) const {
    std::string why;
    if (!ResourceStore::validPath(path.path, &why)) {
        refusal = why.empty() ? "not a safe asset path" : why;
        return {};
    }
    return world_.assetsRoot() / path.path;
}

// Never returns null. Failures are cached like good clips, so each path is read and warned about
// once.
std::shared_ptr<const AudioClip> AudioSystem::clip(const AssetPath& path) {
    for (auto& [p, c] : clips_)
        if (p == path.path) return c;
    auto c = std::make_shared<AudioClip>();
    c->path = path;
    std::string refusal;
    std::filesystem::path file = resolve(path, refusal);
    if (file.empty()) {
        log::warning("audio clip \"" + path.path + "\" refused: " + refusal);
    } else {
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
            // Set even when the header turns out unreadable; `found` then stays false, and the
            // backend is not asked to prepare the clip.
            c->file = file;
            std::string error;
            if (auto info = readWavInfo(file, &error)) {
                c->found = true;
                c->length = static_cast<float>(info->seconds);
                c->channels = info->channels;
                c->frequency = info->sampleRate;
            } else {
                log::warning("audio clip \"" + path.path + "\": " + error + "; its length is taken as " +
                             std::to_string(AudioClip::kDefaultLength) + " s");
            }
        }
        // A clip that is not on disk (an asset not shipped headless) keeps the default length quietly.
    }
    clips_.emplace_back(path.path, c);
    if (c->found) backend_->prepare(*c);
    return c;
}

// Blends between full gain and distance gain. Volume 0.8, blend 0.5 and distance gain 0.25 give
// 0.8 * 0.625 = 0.5, times the listener volume. Without an active listener everything is silent.
float AudioSystem::gainAt(const Vec3& position, float volume, float spatialBlend, AudioRolloff rolloff,
                          float minDistance, float maxDistance) const {
    AudioListener* l = listener();
    if (!l) return 0;
    float blend = clamp01(spatialBlend);
    float dg = blend > 0 ? distanceGain(rolloff, minDistance, maxDistance, distance(position, l->transform().position()))
                         : 1.0f;
    return clamp01(volume) * lerp(1.0f, dg, blend) * listenerVolume_;
}

float AudioSystem::gainOf(const AudioSource& s) const {
    if (!s.isPlaying() || !s.isActiveAndEnabled()) return 0;
    return gainAt(s.transform().position(), s.volume, s.spatialBlend, s.rolloffMode, s.minDistance, s.maxDistance);
}

// Only queues the sound; the next step turns it into a voice.
void AudioSystem::playClipAtPoint(const AssetPath& path, const Vec3& position, float volume) {
    if (path.empty()) return;
    oneShots_.push_back(OneShot{newVoiceId(), clip(path), position, volume});
}

void AudioSystem::step(float dt) {
    // Written as a negated test so that NaN is caught as well. Such steps still submit voices but
    // move no clock.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    AudioListener* l = listener();
    auto relative = [&](const Vec3& p) { return l ? l->transform().inverseTransformPoint(p) : p; };

    // Drop handles of destroyed components.
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](const Ref<AudioSource>& r) { return !r; }),
                   sources_.end());
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [](const Ref<AudioListener>& r) { return !r; }),
        listeners_.end());

    voices_.clear();
    for (auto& ref : sources_) {
        // Needs no null check, since destroyed sources were dropped above.
        AudioSource& s = *ref;
        if (!s.isPlaying() || !s.isActiveAndEnabled()) continue;
        if (s.voiceId_ == 0) s.voiceId_ = newVoiceId();
        AudioVoice v;
        v.id = s.voiceId_;
        v.clip = clip(s.clip);
        v.time = s.time_;
        // Clamped again because the field is also listed in describe, so its value need not have
        // come through setPitch.
        v.pitch = std::clamp(s.pitch, -3.0f, 3.0f);
        v.gain = gainOf(s);
        v.loop = s.loop;
        v.spatialBlend = clamp01(s.spatialBlend);
        v.position = relative(s.transform().position());
        v.source = &s;
        voices_.push_back(v);
    }
    for (auto& o : oneShots_) {
        AudioVoice v;
        v.id = o.id;
        v.clip = o.clip;
        v.time = o.time;
        // One-shots have fixed settings: fully 3D, full gain within a distance of 1, no further
        // fall beyond 500.
        v.gain = gainAt(o.position, o.volume, 1, AudioRolloff::Logarithmic, 1, 500);
        v.spatialBlend = 1;
        v.position = relative(o.position);
        voices_.push_back(v);
    }
    // The voice budget: the loudest are heard, silent ones never take a
    // device source however early they were registered.
    {
        // Sorts indices, not voices, so the submitted list keeps its order.
        std::vector<uint32_t> rank(voices_.size());
        for (uint32_t i = 0; i < rank.size(); ++i) rank[i] = i;
        auto priorityOf = [](const AudioVoice& v) {
            // A lower number is more important; one-shots have no source and count as 128.
            return v.source ? static_cast<const AudioSource*>(v.source)->priority : 128;
        };
        std::sort(rank.begin(), rank.end(), [&](uint32_t a, uint32_t b) {
            const AudioVoice &x = voices_[a], &y = voices_[b];
            // Gain decides first, then priority, then id, so equal voices keep their ranks from
            // step to step. With a budget of 2 and gains 0.9, 0.2 and 0.5, the first and third are
            // heard.
            if (x.gain != y.gain) return x.gain > y.gain;
            if (priorityOf(x) != priorityOf(y)) return priorityOf(x) < priorityOf(y);
            return x.id < y.id;
        });
        int budget = voiceBudget();
        for (uint32_t k = 0; k < rank.size(); ++k) {
            AudioVoice& v = voices_[rank[k]];
            v.heard = v.gain > 0 && static_cast<int>(k) < budget;
        }
    }
    for (auto& ref : sources_)
        if (ref && ref->seekPending_) {
            for (auto& v : voices_)
                if (v.source == ref.get()) v.seek = true;
            // Cleared after one submission, so the backend is told of each jump once. A source
            // with no voice this step loses the request too.
            ref->seekPending_ = false;
        }
    // Submitted before the clocks move, so a new voice is seen at its start, and a clip shorter
    // than one step still reaches the backend once.
    backend_->submit(voices_);

    // Advance.
    for (auto& ref : sources_) {
        AudioSource& s = *ref;
        if (!s.isPlaying() || !s.isActiveAndEnabled()) continue;
        float len = clip(s.clip)->length;
        float p = std::clamp(s.pitch, -3.0f, 3.0f);
        s.time_ += dt * p;
        if (s.loop) {
            // fmod by a zero length would give NaN, which would stay in the clock.
            if (len > 0) {
                s.time_ = std::fmod(s.time_, len);
                // fmod keeps the sign. In a 2-second loop played backwards, 0.1 - 0.2 = -0.1
                // becomes 1.9.
                if (s.time_ < 0) s.time_ += len;
            } else {
                s.time_ = 0;
            }
        } else if (s.time_ >= len || s.time_ < 0) {
            s.stop();
        }
    }
    // One-shots run at normal speed and do not loop; they are removed once their clip's length has
    // passed.
    for (auto& o : oneShots_) o.time += dt;
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [](const OneShot& o) { return o.time >= o.clip->length; }),
                    oneShots_.end());
}

AudioSystem& installAudio(World& world, std::shared_ptr<AudioBackend> backend) {
    auto sys = std::make_shared<AudioSystem>(world, std::move(backend));
    world.setService<AudioSystem>(sys);
    // The callback holds the system weakly, so the subscription does not keep it alive; once the
    // system is gone, the callback does nothing.
    std::weak_ptr<AudioSystem> weak = sys;
    world.beforeRender().subscribe([weak, &world] {
        // Unscaled time is used, so slowing or pausing game time does not slow the sound clocks.
        if (auto s = weak.lock()) s->step(world.time().unscaledDeltaTime);
    });
    return *sys;
}

void playClipAtPoint(const AssetPath& clip, const Vec3& position, float volume) {
    World::current().require<AudioSystem>().playClipAtPoint(clip, position, volume);
}

}  // namespace vk
