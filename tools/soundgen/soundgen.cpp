/*
 * Builds each clip as a float buffer, then turns the buffers into WAV bytes and files. The
 * generators start from silence or filtered noise, mix in tones and bursts, shape the result and
 * call normalise last, which fixes the final peak. makeAll pairs each buffer with a path and loop
 * flag, and writeAll passes each clip through encodeWav to disk. Noise seeds are fixed, so any
 * changed sample fails the test against the committed files until they are written again. Editing
 * clatter or murmur also changes the clips that reuse them, such as trackChange and announcement.
 */
#include "soundgen.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace soundgen {
namespace {

constexpr double kTau = 6.283185307179586;

// Small deterministic generator so the bytes never depend on the C++ library.
class Noise {
public:
    // The + 1 gives seed 0 a nonzero state; an xorshift state of zero would stay zero for ever.
    explicit Noise(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    float white() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return static_cast<float>((s_ >> 11) * (1.0 / 9007199254740992.0)) * 2.0f - 1.0f;
    }

private:
    uint64_t s_;
};

// One-pole low-pass filter.
struct LowPass {
    float a, y = 0;
    // a is the share of the gap to the input closed per sample: 2500 Hz gives 1 - exp(-0.712),
    // about 0.51. y carries over between calls, so each signal needs its own filter, fed in sample
    // order.
    LowPass(float cutoffHz) : a(1.0f - std::exp(static_cast<float>(-kTau * cutoffHz / kSampleRate))) {}
    float operator()(float x) { return y += a * (x - y); }
};

std::vector<float> silence(float seconds) { return std::vector<float>(static_cast<size_t>(seconds * kSampleRate), 0.0f); }

// Crossfades the tail into the head so a noise-based loop has no click at the seam.
void makeSeamless(std::vector<float>& s, float fadeSeconds) {
    // The cap at half the clip keeps head and tail from overlapping. The result is n samples
    // shorter: 2.2 s with a 0.2 s fade leaves 2.0 s, so callers must allow for the loss.
    size_t n = std::min(s.size() / 2, static_cast<size_t>(fadeSeconds * kSampleRate));
    if (n == 0) return;
    std::vector<float> out(s.begin(), s.end() - static_cast<long>(n));
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        // At i = 0 this is purely the first tail sample, which used to follow the last sample
        // kept, so the wrap continues the old waveform before it blends into the head.
        out[i] = s[i] * t + s[s.size() - n + i] * (1 - t);
    }
    s = std::move(out);
}

// Linear fade in and out. Where the ramps overlap the lower gain wins, and a zero attack or
// release skips its branch, so nothing is divided by zero.
void envelope(std::vector<float>& s, float attack, float release) {
    size_t a = static_cast<size_t>(attack * kSampleRate), r = static_cast<size_t>(release * kSampleRate);
    for (size_t i = 0; i < s.size(); ++i) {
        float g = 1;
        if (i < a) g = static_cast<float>(i) / static_cast<float>(a);
        if (i + r > s.size()) g = std::min(g, static_cast<float>(s.size() - i) / static_cast<float>(r));
        s[i] *= g;
    }
}

void normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // An all-zero buffer stays as it is, because there is no peak to divide by.
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

float sine(double hz, size_t i) { return static_cast<float>(std::sin(kTau * hz * static_cast<double>(i) / kSampleRate)); }

// Traction motor hum and inverter whine; frequencies are whole cycles per clip so it loops.
std::vector<float> engineLoop() {
    // Two seconds hold 200 cycles of the 100 Hz tone and 2500 of the 1250 Hz one. Keep these whole
    // when changing length or pitch, as no crossfade follows.
    auto s = silence(2.0f);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * sine(100, i) + 0.25f * sine(200, i) + 0.12f * sine(300, i) + 0.08f * sine(1250, i) +
               0.04f * sine(2500, i);
    normalise(s, 0.7f);
    return s;
}

// Two-tone electric multiple unit horn.
std::vector<float> horn() {
    auto s = silence(1.6f);
    for (size_t i = 0; i < s.size(); ++i) {
        float a = 0, b = 0;
        for (int h = 1; h <= 5; ++h) {
            a += sine(370.0 * h, i) / static_cast<float>(h);
            b += sine(466.0 * h, i) / static_cast<float>(h);
        }
        s[i] = a + b;
    }
    envelope(s, 0.05f, 0.25f);
    normalise(s, 0.8f);
    return s;
}

std::vector<float> filteredNoise(float seconds, uint64_t seed, float cutoff, bool highPass) {
    auto s = silence(seconds);
    Noise n(seed);
    LowPass lp(cutoff);
    for (float& v : s) {
        float w = n.white();
        float l = lp(w);
        // Subtracting the low-passed signal from the input leaves the part above the cutoff.
        v = highPass ? w - l : l;
    }
    return s;
}

std::vector<float> brakeLoop() {
    auto s = filteredNoise(2.2f, 11, 2500, true);
    makeSeamless(s, 0.2f);
    normalise(s, 0.5f);
    return s;
}

// Rolling noise with rail-joint knocks; higher bands are brighter and knock faster.
std::vector<float> rail(int band) {
    auto s = filteredNoise(2.2f, 20 + static_cast<uint64_t>(band), 150.0f + 120.0f * static_cast<float>(band), false);
    // Levels the bed before the knocks go in, so their balance is alike for each band although
    // higher cutoffs let more noise through.
    normalise(s, 0.4f);
    Noise n(40 + static_cast<uint64_t>(band));
    // Band 0 knocks once a second and band 5 every 1 / (1 + 4) = 0.2 s; each knock is a pair 0.09
    // s apart.
    double interval = 1.0 / (1.0 + 0.8 * band);
    for (double t = 0.05; t < 2.0; t += interval) {
        for (int k = 0; k < 2; ++k) {
            size_t at = static_cast<size_t>((t + k * 0.09) * kSampleRate);
            for (size_t i = 0; i < 800 && at + i < s.size(); ++i)
                s[at + i] += 0.5f * n.white() * std::exp(-static_cast<float>(i) / 150.0f) +
                             0.3f * sine(180, i) * std::exp(-static_cast<float>(i) / 300.0f);
        }
    }
    makeSeamless(s, 0.2f);
    normalise(s, 0.6f);
    return s;
}

std::vector<float> rumble(uint64_t seed, float cutoff) {
    auto s = filteredNoise(2.2f, seed, cutoff, false);
    makeSeamless(s, 0.2f);
    normalise(s, 0.6f);
    return s;
}

// A few sharp wheel knocks over a switch.
std::vector<float> clatter(int variant) {
    auto s = silence(1.2f);
    Noise n(60 + static_cast<uint64_t>(variant));
    int knocks = 3 + variant;
    for (int k = 0; k < knocks; ++k) {
        // The 0.03 s shift on odd knocks makes the rhythm uneven: starts fall at 0.05, 0.30 and
        // 0.49 s, then 0.74 and 0.93 s for higher variants.
        size_t at = static_cast<size_t>((0.05 + 0.22 * k + 0.03 * (k % 2)) * kSampleRate);
        for (size_t i = 0; i < 1500 && at + i < s.size(); ++i)
            s[at + i] += n.white() * std::exp(-static_cast<float>(i) / 250.0f) +
                         0.6f * sine(240.0 + 40 * variant, i) * std::exp(-static_cast<float>(i) / 500.0f);
    }
    normalise(s, 0.8f);
    return s;
}

std::vector<float> trackChange() {
    auto s = clatter(0);
    // The bed takes its length from s, because the loop below reads bed[i] for every sample of s
    // without a bounds check.
    auto bed = filteredNoise(static_cast<float>(s.size()) / kSampleRate, 70, 400, false);
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.6f * s[i] + 0.5f * bed[i];
    makeSeamless(s, 0.15f);
    normalise(s, 0.7f);
    return s;
}

// Crowd murmur: noise through a moving vowel-like band, with syllable-rate bursts.
std::vector<float> murmur(uint64_t seed, float seconds, float centre) {
    // The extra 0.2 s is used up by the crossfade, leaving about the requested length.
    auto s = silence(seconds + 0.2f);
    Noise n(seed);
    LowPass a(centre), b(centre * 0.5f);
    for (size_t i = 0; i < s.size(); ++i) {
        float w = n.white();
        float band = a(w) - b(w);
        // The gain moves between 0.1 and 1.0, so it never mutes the band. Seeds 140, 141 and 142
        // give syllable rates of 5.7, 3.7 and 4.7 Hz.
        float syll = 0.55f + 0.45f * sine(3.7 + static_cast<double>(seed % 3), i) * sine(0.9, i);
        s[i] = band * syll;
    }
    makeSeamless(s, 0.2f);
    normalise(s, 0.5f);
    return s;
}

// Three-note chime and a voice-like tone sequence for the station announcement.
std::vector<float> announcement() {
    auto s = silence(4.0f);
    const double notes[] = {659.25, 523.25, 392.0};
    for (int k = 0; k < 3; ++k) {
        // Notes start 0.45 s apart but ring for up to 1.2 s, so they overlap and must be added.
        size_t at = static_cast<size_t>(k * 0.45 * kSampleRate);
        for (size_t i = 0; i < static_cast<size_t>(1.2 * kSampleRate) && at + i < s.size(); ++i)
            s[at + i] += 0.5f * sine(notes[k], i) * std::exp(-static_cast<float>(i) / (0.35f * kSampleRate));
    }
    auto voice = murmur(80, 2.2f, 1800);
    size_t at = static_cast<size_t>(1.6 * kSampleRate);
    for (size_t i = 0; i < voice.size() && at + i < s.size(); ++i) s[at + i] += 0.6f * voice[i];
    envelope(s, 0.01f, 0.2f);
    normalise(s, 0.8f);
    return s;
}

std::vector<float> stationAmbience() {
    auto s = murmur(90, 4.0f, 1200);
    auto bed = filteredNoise(static_cast<float>(s.size()) / kSampleRate, 91, 300, false);
    for (size_t i = 0; i < s.size(); ++i) s[i] += 0.4f * bed[i];
    // murmur already loops but the fresh bed does not, so the mix is crossfaded again and drops to
    // about 3.7 s.
    makeSeamless(s, 0.3f);
    normalise(s, 0.5f);
    return s;
}

// Chirps rising and falling, scattered over a quiet bed.
std::vector<float> birds() {
    auto s = filteredNoise(4.3f, 100, 800, false);
    for (float& v : s) v *= 0.05f;
    Noise n(101);
    for (int k = 0; k < 14; ++k) {
        // Draws time first and pitch second; swapping these lines would change the chirps. The
        // earliest start is 0.05 s, so the unsigned cast below never sees a negative value.
        double t0 = 0.1 + k * 0.29 + 0.05 * n.white();
        double f0 = 2600 + 500 * n.white();
        size_t at = static_cast<size_t>(t0 * kSampleRate);
        size_t len = static_cast<size_t>(0.09 * kSampleRate);
        double phase = 0;
        for (size_t i = 0; i < len && at + i < s.size(); ++i) {
            double x = static_cast<double>(i) / static_cast<double>(len);
            // The pitch sweeps up by 900 Hz and back, so phase is summed step by step; multiplying
            // the current frequency by elapsed time would distort the sweep.
            phase += kTau * (f0 + 900 * std::sin(x * 3.14159)) / kSampleRate;
            s[at + i] += 0.4f * static_cast<float>(std::sin(phase) * std::sin(x * 3.14159));
        }
    }
    makeSeamless(s, 0.3f);
    normalise(s, 0.5f);
    return s;
}

// Pulsed high tones at a steady rate.
std::vector<float> crickets() {
    auto s = silence(2.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Bursts of 1/32 s sound only in the first 0.3 s of each half second, five to a group.
        // Four groups fill the 2 s clip exactly, so the rhythm survives looping.
        double gate = std::fmod(t * 16.0, 1.0) < 0.5 && std::fmod(t, 0.5) < 0.3 ? 1.0 : 0.0;
        s[i] = static_cast<float>(gate) * (sine(4500, i) + 0.3f * sine(9000, i));
    }
    normalise(s, 0.35f);
    return s;
}

std::vector<float> frog() {
    auto s = silence(2.0f);
    for (int k = 0; k < 3; ++k) {
        // Croaks start at 0.2, 0.8 and 1.4 s and last 0.18 s, so they never overlap, and both ends
        // of the loop are silent.
        size_t at = static_cast<size_t>((0.2 + 0.6 * k) * kSampleRate);
        size_t len = static_cast<size_t>(0.18 * kSampleRate);
        for (size_t i = 0; i < len && at + i < s.size(); ++i) {
            float g = std::sin(3.14159f * static_cast<float>(i) / static_cast<float>(len));
            s[at + i] = g * (sine(180, i) * (0.5f + 0.5f * sine(30, i)));
        }
    }
    normalise(s, 0.45f);
    return s;
}

// Interface cues: 0 neutral tick, 1 positive rising pair, 2 negative falling pair,
// 3 alert triple, 4 soft click, 5 camera shutter-like burst.
std::vector<float> cue(int index) {
    // Adds one tone with a 5 ms fade in and a 20 ms fade out. Samples past the end of s are
    // dropped, so s must be sized before the call.
    auto tone = [](std::vector<float>& s, double hz, double from, double len, float gain) {
        size_t at = static_cast<size_t>(from * kSampleRate), n = static_cast<size_t>(len * kSampleRate);
        for (size_t i = 0; i < n && at + i < s.size(); ++i) {
            float g = std::min(1.0f, static_cast<float>(n - i) / (0.02f * kSampleRate)) *
                      std::min(1.0f, static_cast<float>(i) / (0.005f * kSampleRate));
            s[at + i] += gain * g * sine(hz, i);
        }
    };
    std::vector<float> s;
    switch (index) {
        case 0: s = silence(0.15f); tone(s, 880, 0, 0.12, 0.6f); break;
        case 1: s = silence(0.4f); tone(s, 660, 0, 0.15, 0.6f); tone(s, 990, 0.17, 0.2, 0.6f); break;
        case 2: s = silence(0.5f); tone(s, 440, 0, 0.2, 0.6f); tone(s, 294, 0.22, 0.25, 0.6f); break;
        case 3: s = silence(0.6f); for (int k = 0; k < 3; ++k) tone(s, 1175, 0.18 * k, 0.12, 0.6f); break;
        case 4: s = silence(0.08f); tone(s, 2000, 0, 0.03, 0.5f); break;
        default: {
            s = filteredNoise(0.25f, 120, 3000, true);
            envelope(s, 0.002f, 0.2f);
            break;
        }
    }
    normalise(s, 0.7f);
    return s;
}

// Low byte first, as WAV requires, whatever the host byte order: put32 of 22050 (0x5622) appends
// 22 56 00 00.
void put16(std::vector<uint8_t>& b, uint16_t v) { b.push_back(v & 0xff); b.push_back(v >> 8); }
void put32(std::vector<uint8_t>& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff); }

}  // namespace

std::vector<Clip> makeAll() {
    std::vector<Clip> clips;
    // Reads the length before the samples are moved away. loop is only a label: a generator added
    // with true must already wrap smoothly.
    auto add = [&](std::string path, bool loop, std::vector<float> s) {
        float secs = static_cast<float>(s.size()) / kSampleRate;
        clips.push_back({std::move(path), secs, loop, std::move(s)});
    };
    add("sounds/train/engine_loop.wav", true, engineLoop());
    add("sounds/train/horn.wav", false, horn());
    add("sounds/train/brake_loop.wav", true, brakeLoop());
    for (int b = 0; b < 6; ++b) add("sounds/train/rail_" + std::to_string(b) + ".wav", true, rail(b));
    add("sounds/train/rumble_bridge.wav", true, rumble(30, 90));
    add("sounds/train/rumble_tunnel.wav", true, rumble(31, 60));
    for (int v = 0; v < 3; ++v) add("sounds/train/clatter_" + std::to_string(v) + ".wav", false, clatter(v));
    add("sounds/train/track_change.wav", true, trackChange());
    add("sounds/world/station_ambience.wav", true, stationAmbience());
    add("sounds/world/announcement.wav", false, announcement());
    add("sounds/world/birds.wav", true, birds());
    add("sounds/world/crickets.wav", true, crickets());
    add("sounds/world/frog.wav", true, frog());
    for (int v = 0; v < 3; ++v)
        add("sounds/people/voice_" + std::to_string(v) + ".wav", true, murmur(140 + static_cast<uint64_t>(v), 3.0f, 900.0f + 500.0f * static_cast<float>(v)));
    for (int c = 0; c < 6; ++c) add("sounds/ui/cue_" + std::to_string(c) + ".wav", false, cue(c));
    return clips;
}

std::vector<uint8_t> encodeWav(const Clip& clip) {
    std::vector<uint8_t> b;
    uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes of the file, so the 44 header bytes count as 36.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, kSampleRate);
    put32(b, kSampleRate * 2);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (float v : clip.samples) {
        // Clamping comes first because larger values would not fit int16_t. Scaling maps -1 to
        // -32767, and 0.5 to 16384 after rounding.
        long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put16(b, static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    return b;
}

int writeAll(const std::filesystem::path& root) {
    int n = 0;
    for (auto& clip : makeAll()) {
        auto path = root / clip.path;
        std::filesystem::create_directories(path.parent_path());
        auto bytes = encodeWav(clip);
        // Writing to a side file means a detected write failure throws before the existing clip is
        // replaced. Clips renamed earlier in the run stay in place.
        auto tmp = path;
        tmp += ".tmp";
        {
            // The enclosing block closes the stream before the rename.
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) throw std::runtime_error("cannot write " + tmp.string());
        }
        std::filesystem::rename(tmp, path);
        ++n;
    }
    return n;
}

}  // namespace soundgen
