/*
 * Checks how loud a sound source is, how its playback advances and what reaches the backend, with
 * a headless backend in place of a sound device. The tests write small WAV files into a temporary
 * asset folder and put sources at chosen distances from a listener at the origin. Gains can be
 * read right after play(), but the backend's voices are read after the world has run a frame,
 * since that is when they are passed on. The later tests limit how many voices are heard and
 * follow seeks, clips read ahead and a lost device.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/media/audio.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

using namespace vk;
namespace fs = std::filesystem;

namespace {

// Builds a WAV file in memory with little-endian numbers. 4000 frames of 16-bit mono make 8000
// bytes, half a second at 8000 Hz. Without withData the header still announces that size but no
// samples follow, as in a file that was cut off.
std::vector<uint8_t> wavBytes(int sampleRate, int channels, int bits, uint32_t frames, bool withData = true) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(v & 0xff); b.push_back(static_cast<uint8_t>(v >> 8)); };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    uint32_t block = static_cast<uint32_t>(channels * bits / 8);
    uint32_t dataBytes = frames * block;
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("LIST");  // an unrelated chunk first, as many tools write
    u32(3);
    // The chunk gives its length as 3 but takes up 4 bytes. A reader that does not round up to an
    // even length would look for the next chunk one byte too early.
    b.insert(b.end(), {'a', 'b', 'c', 0});  // odd length, padded
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(sampleRate));
    u32(static_cast<uint32_t>(sampleRate) * block);
    u16(static_cast<uint16_t>(block));
    u16(static_cast<uint16_t>(bits));
    tag("data");
    u32(dataBytes);
    if (withData) b.resize(b.size() + dataBytes, 0);
    return b;
}

// The process id keeps test programs that run at the same time apart. Fixtures within one process
// share the folder.
struct TempAssets {
    fs::path root = fs::temp_directory_path() / ("velkira_audio_" + std::to_string(::getpid()));
    TempAssets() { fs::create_directories(root / "sounds"); }
    ~TempAssets() {
        // With an error code remove_all does not throw for a file system error, which matters in a
        // destructor. A folder that is already gone is no error either.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The stream does not create folders, so rel has to lie in the root or in "sounds".
    void write(const std::string& rel, const std::vector<uint8_t>& bytes) {
        std::ofstream out(root / rel, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// The order of the members matters: the folder has to exist before the world gets its path, and
// the audio system needs the world and the backend. The listener stays at the origin, so a
// source's z is its distance.
struct AudioFixture {
    TempAssets assets;
    World world{WorldOptions{.frameDelta = 1.0f / 60.0f, .seed = 1, .assetsRoot = assets.root, .dataDir = {}}};
    std::shared_ptr<HeadlessAudio> backend = std::make_shared<HeadlessAudio>();
    AudioSystem& audio = installAudio(world, backend);
    AudioListener& listener = world.create("Main Camera").addComponent<AudioListener>();

    AudioFixture() {
        assets.write("sounds/half.wav", wavBytes(8000, 1, 16, 4000));  // 0.5 s
    }
    // Automatic playing is turned off so that each test picks the moment of play(). With distances
    // 1 and 100 the linear roll-off falls from 1 to 0 over 99 units.
    AudioSource& source(const Vec3& at, float blend = 1, AudioRolloff r = AudioRolloff::Linear) {
        auto& s = world.create("source").addComponent<AudioSource>();
        s.playOnAwake = false;
        s.clip = {"sounds/half.wav"};
        s.spatialBlend = blend;
        s.rolloffMode = r;
        s.minDistance = 1;
        s.maxDistance = 100;
        s.transform().setPosition(at);
        return s;
    }
};

}  // namespace

TEST(Audio, LinearRollOffAtTheEndsOfItsRange) {
    struct Case {
        float distance, gain;
    };
    // Between the limits the gain is (100 - distance) / 99: at 50.5 that is 49.5 / 99 = 0.5, and
    // at 99 it is 1 / 99. Nearer than 1 it stays at 1, beyond 100 at 0.
    const Case cases[] = {{0, 1}, {1, 1}, {50.5f, 0.5f}, {99, 1 / 99.0f}, {100, 0}, {150, 0}};
    for (const Case& c : cases) {
        AudioFixture f;
        AudioSource& s = f.source({0, 0, c.distance});
        s.play();
        EXPECT_NEAR(s.gain(), c.gain, 1e-5f) << "at " << c.distance;
    }
}

// The gain is the minimum distance divided by the distance, with the distance held between the two
// limits. 4 gives 1 / 4, while 10 and 1000 both give 1 / 10, so the sound does not fade out
// completely.
TEST(Audio, LogarithmicRollOffLevelsOffAtMaxDistance) {
    EXPECT_FLOAT_EQ(distanceGain(AudioRolloff::Logarithmic, 1, 10, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(distanceGain(AudioRolloff::Logarithmic, 1, 10, 4), 0.25f);
    EXPECT_FLOAT_EQ(distanceGain(AudioRolloff::Logarithmic, 1, 10, 10), 0.1f);
    EXPECT_FLOAT_EQ(distanceGain(AudioRolloff::Logarithmic, 1, 10, 1000), 0.1f);
    EXPECT_FLOAT_EQ(distanceGain(AudioRolloff::Linear, 5, 5, 6), 0.0f);  // an empty range is a hard edge
}

TEST(Audio, TwoDimensionalSoundIgnoresDistanceAndBlendMixes) {
    AudioFixture f;
    AudioSource& flat = f.source({0, 0, 1000}, 0);
    // At the maximum distance the 3D share is silent, so a blend of 0.5 leaves half of the full 2D
    // gain.
    AudioSource& half = f.source({0, 0, 100}, 0.5f);
    flat.play();
    half.play();
    EXPECT_FLOAT_EQ(flat.gain(), 1.0f);
    EXPECT_FLOAT_EQ(half.gain(), 0.5f);
    f.listener.transform().setPosition({0, 0, 1000});  // the listener moves to the 2D source
    EXPECT_FLOAT_EQ(flat.gain(), 1.0f);
}

TEST(Audio, MasterVolumeScalesEverythingAndIsClamped) {
    AudioFixture f;
    AudioSource& s = f.source({0, 0, 50.5f});
    s.volume = 0.8f;
    s.play();
    f.audio.setListenerVolume(0.5f);
    // The factors are the source's volume, the listener's volume and the roll-off at 50.5,
    // together 0.2.
    EXPECT_NEAR(s.gain(), 0.8f * 0.5f * 0.5f, 1e-6f);
    f.audio.setListenerVolume(0);
    EXPECT_FLOAT_EQ(s.gain(), 0.0f);
    EXPECT_TRUE(s.isPlaying());  // muted, not stopped
    // A value above the range ends at 1 and is not kept as given.
    f.audio.setListenerVolume(7);
    EXPECT_FLOAT_EQ(f.audio.listenerVolume(), 1.0f);
}

// Each step takes away one condition for being heard. Disabling the source or its object also ends
// the playback, so play() has to be called again after each return.
TEST(Audio, DisabledStoppedOrUnheardSourcesAreSilent) {
    AudioFixture f;
    AudioSource& s = f.source({0, 0, 0});
    EXPECT_FLOAT_EQ(s.gain(), 0.0f);  // not started
    s.play();
    EXPECT_FLOAT_EQ(s.gain(), 1.0f);
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.gain(), 0.0f);
    {
        LogCapture log;
        s.play();
        EXPECT_FALSE(s.isPlaying());
        EXPECT_TRUE(log.contains("cannot play a disabled audio source"));
    }
    s.setEnabled(true);
    s.play();
    s.gameObject().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    s.gameObject().setActive(true);
    s.play();
    f.listener.setEnabled(false);  // nobody listening
    EXPECT_FLOAT_EQ(s.gain(), 0.0f);
}

TEST(Audio, PlayOnAwakeStartsWhenEnabled) {
    AudioFixture f;
    auto& g = f.world.create("loop");
    auto& s = g.addComponent<AudioSource>();  // playOnAwake by default, but no clip yet: nothing plays
    EXPECT_FALSE(s.isPlaying());
    s.clip = {"sounds/half.wav"};
    s.loop = true;
    // Playing on awake happens when the component is enabled, and adding it has already done that
    // without a clip. Switching it off and on gives it a second chance, now with the clip set.
    s.setEnabled(false);
    s.setEnabled(true);
    EXPECT_TRUE(s.isPlaying());
}

TEST(Audio, PlaybackAdvancesWithPitchAndANonLoopingClipStopsAtItsEnd) {
    AudioFixture f;
    AudioSource& s = f.source({0, 0, 0});
    s.pitch = 2;
    s.play();
    ASSERT_FLOAT_EQ(s.clipInfo()->length, 0.5f);
    EXPECT_TRUE(s.clipInfo()->found);
    f.world.runFrames(6);
    EXPECT_NEAR(s.time(), 6 * 2 / 60.0f, 1e-4f);
    f.world.runFrames(8);
    EXPECT_TRUE(s.isPlaying());  // 14 frames × 2/60 s = 0.467 s
    f.world.runFrames(1);        // 15 × 2/60 = 0.5 s: the end
    EXPECT_FALSE(s.isPlaying());
    f.world.runFrames(1);
    EXPECT_EQ(f.backend->voiceOf(&s), nullptr);

    AudioSource& l = f.source({0, 0, 0});
    l.loop = true;
    l.play();
    // The time wraps round at the clip's end instead of stopping there: 0.6 - 0.5 = 0.1.
    f.world.runFrames(36);  // 0.6 s into a 0.5 s loop
    EXPECT_TRUE(l.isPlaying());
    EXPECT_NEAR(l.time(), 0.1f, 1e-4f);
}

TEST(Audio, BackendHearsTheVoicesWithTheirGains) {
    AudioFixture f;
    AudioSource& s = f.source({0, 0, 50.5f});
    s.play();
    f.world.step();
    const AudioVoice* v = f.backend->voiceOf(&s);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->gain, 0.5f);
    EXPECT_EQ(v->clip->path.path, "sounds/half.wav");
    EXPECT_NEAR(v->position.z, 50.5f, 1e-4f);
    uint64_t first = v->id;
    s.play();  // a restart is a new voice
    f.world.step();
    EXPECT_NE(f.backend->voiceOf(&s)->id, first);
    // The voice is passed on before the step moves the source forward, so a restarted sound
    // reaches the backend at its very beginning.
    EXPECT_FLOAT_EQ(f.backend->voiceOf(&s)->time, 0.0f);
}

TEST(Audio, OneShotAtAPointIsThreeDimensionalAndEnds) {
    AudioFixture f;
    f.audio.playClipAtPoint({"sounds/half.wav"}, {0, 0, 4}, 0.5f);
    f.world.step();
    ASSERT_EQ(f.backend->voices().size(), 1u);
    EXPECT_FLOAT_EQ(f.backend->voices()[0].gain, 0.5f * 0.25f);  // logarithmic, min 1: 1/4 at 4 units
    EXPECT_EQ(f.backend->voices()[0].source, nullptr);
    // Together with the step above this makes 31 frames, just past the clip's half second.
    f.world.runFrames(30);
    EXPECT_EQ(f.audio.oneShotCount(), 0u);
}

TEST(Audio, ClipsThatAreMissingBadOrUnsafeGetTheDefaultLength) {
    AudioFixture f;
    // Only the twelve bytes of the RIFF/WAVE header, with no chunk after them.
    f.assets.write("sounds/bad.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    LogCapture log;
    auto missing = f.audio.clip({"sounds/none.wav"});
    EXPECT_FALSE(missing->found);
    EXPECT_FLOAT_EQ(missing->length, AudioClip::kDefaultLength);
    auto bad = f.audio.clip({"sounds/bad.wav"});
    EXPECT_FALSE(bad->found);
    EXPECT_FLOAT_EQ(bad->length, AudioClip::kDefaultLength);
    EXPECT_TRUE(log.contains("sounds/bad.wav"));
    auto unsafe = f.audio.clip({"../outside.wav"});
    // A path that leads out of the asset folder is not resolved to a file at all.
    EXPECT_TRUE(unsafe->file.empty());
    EXPECT_TRUE(log.contains("refused"));
    // The same object comes back, so a failed lookup is remembered too and the disk is not
    // searched again on every play.
    EXPECT_EQ(f.audio.clip({"sounds/none.wav"}), missing);  // read once
}

TEST(Audio, WavHeaders) {
    auto ok = parseWavHeader(wavBytes(44100, 2, 16, 22050));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->channels, 2);
    EXPECT_EQ(ok->frames, 22050u);
    EXPECT_DOUBLE_EQ(ok->seconds, 0.5);
    // Only the header is needed: a streamed or cut file uses the bytes present.
    auto cut = parseWavHeader(wavBytes(8000, 1, 8, 8000, false));
    ASSERT_TRUE(cut);
    // The header announces 8000 frames, but the count follows the bytes that are there, which are
    // none.
    EXPECT_EQ(cut->frames, 0u);

    struct Case {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    auto noRate = wavBytes(8000, 1, 16, 10);
    // The sample rate sits at offset 24 in a plain header. The LIST chunk in front adds 8 bytes of
    // chunk header and 4 of content, which moves it to 36.
    noRate[24 + 12] = noRate[25 + 12] = noRate[26 + 12] = noRate[27 + 12] = 0;  // sample rate field
    std::vector<uint8_t> noFmt = {'R', 'I', 'F', 'F', 12, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0, 0};
    const Case cases[] = {
        {{'R', 'I', 'F'}, "too short"},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF/WAVE"},
        {noFmt, "no format chunk"},
        {noRate, "sample rate"},
    };
    // Each header fails at a different stage of the parsing, and the message has to name that
    // stage.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseWavHeader(c.bytes, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(Audio, EveryShippedClipHasAReadableLength) {
    World world;
    fs::path sounds = world.assetsRoot() / "sounds";
    if (!fs::exists(sounds)) GTEST_SKIP() << "no sounds under " << sounds;
    int count = 0;
    for (auto& entry : fs::recursive_directory_iterator(sounds)) {
        if (entry.path().extension() != ".wav") continue;
        std::string error;
        auto info = readWavInfo(entry.path(), &error);
        ASSERT_TRUE(info) << entry.path() << ": " << error;
        EXPECT_GT(info->seconds, 0.0) << entry.path();
        ++count;
    }
    // Without this a folder that holds no WAV file would pass although nothing had been checked.
    EXPECT_GT(count, 0);
}

// ---- Voice budget, seeks, clips read ahead, a lost device

TEST(AudioBudget, SilentVoicesNeverTakeSourcesAndTheLoudestAreHeard) {
    // The 300 silent sources come first and outnumber the device's 256, so handing out places in
    // order of registration would leave none for the near ones. They loop so that none of them
    // ends during the test.
    AudioFixture f;
    f.backend->setSourceLimit(256);
    EXPECT_EQ(f.audio.voiceBudget(), AudioSystem::kDefaultVoiceBudget);
    std::vector<AudioSource*> far, near;
    for (int i = 0; i < 300; ++i) {  // registered first, all out of range
        AudioSource& s = f.source({0, 0, 1000.0f + i});
        s.loop = true;
        s.play();
        far.push_back(&s);
    }
    for (int i = 0; i < 20; ++i) {
        AudioSource& s = f.source({0, 0, 2.0f + i});
        s.loop = true;
        s.play();
        near.push_back(&s);
    }
    f.world.runFrames(1);
    for (AudioSource* s : near) {
        ASSERT_NE(f.backend->voiceOf(s), nullptr);
        EXPECT_TRUE(f.backend->voiceOf(s)->heard);
    }
    // A silent source keeps its voice in the backend; it is only marked as not heard.
    for (AudioSource* s : far) EXPECT_FALSE(f.backend->voiceOf(s)->heard);

    // Past the budget the quietest give way; equal gains go by priority.
    f.audio.setVoiceBudget(5);
    f.world.runFrames(1);
    int heard = 0;
    for (AudioSource* s : near) heard += f.backend->voiceOf(s)->heard ? 1 : 0;
    // The gains fall with distance, from 98 / 99 for the first source at 2 units to 79 / 99 for
    // the last at 21.
    EXPECT_EQ(heard, 5);
    EXPECT_TRUE(f.backend->voiceOf(near[0])->heard);
    EXPECT_FALSE(f.backend->voiceOf(near[19])->heard);

    AudioFixture g;
    g.audio.setVoiceBudget(2);
    AudioSource& low = g.source({0, 0, 0}, 0);
    AudioSource& high = g.source({0, 0, 0}, 0);
    AudioSource& middle = g.source({0, 0, 0}, 0);
    // A lower number means a higher priority. The gains are equal because the blend is 0, so the
    // source with 200 gives way although it was created first, and the one left at its default is
    // heard.
    low.priority = 200;
    high.priority = 10;
    for (AudioSource* s : {&low, &high, &middle}) {
        s->loop = true;
        s->play();
    }
    g.world.runFrames(1);
    EXPECT_FALSE(g.backend->voiceOf(&low)->heard);
    EXPECT_TRUE(g.backend->voiceOf(&high)->heard);
    EXPECT_TRUE(g.backend->voiceOf(&middle)->heard);

    // The budget stays below what the device can play.
    g.backend->setSourceLimit(16);
    g.audio.setVoiceBudget(64);
    // The 64 asked for is cut to the device's 16 less the sources kept free.
    EXPECT_EQ(g.audio.voiceBudget(), 16 - AudioSystem::kSourcesKeptFree);
}

// The seek mark tells the backend to move a voice that is already sounding. It is set for one
// frame after setTime(); plain playback, the start included, does not set it.
TEST(AudioBudget, ASeekReachesAVoiceAlreadyPlaying) {
    AudioFixture f;
    f.assets.write("sounds/long.wav", wavBytes(8000, 1, 16, 40000));  // 5 s
    AudioSource& s = f.source({0, 0, 0}, 0);
    s.setClip({"sounds/long.wav"});
    s.play();
    f.world.runFrames(2);
    EXPECT_FALSE(f.backend->voiceOf(&s)->seek);
    s.setTime(2.5f);
    f.world.runFrames(1);
    ASSERT_NE(f.backend->voiceOf(&s), nullptr);
    EXPECT_TRUE(f.backend->voiceOf(&s)->seek);
    EXPECT_NEAR(f.backend->voiceOf(&s)->time, 2.5f, 1e-4f);
    f.world.runFrames(1);
    EXPECT_FALSE(f.backend->voiceOf(&s)->seek);
}

TEST(AudioBudget, ClipsAreReadWhenTheirSourceIsEnabledNotOnFirstPlay) {
    AudioFixture f;
    // As a scene loads it: fields first, then enabled.
    auto& g = f.world.create("loaded");
    // While the object is inactive the added source is not enabled, so its fields can be filled in
    // before anything reacts to them.
    g.setActive(false);
    AudioSource& s = g.addComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = {"sounds/half.wav"};
    EXPECT_TRUE(f.backend->prepared().empty());
    g.setActive(true);
    // Enabled without playing: the backend has the clip already.
    EXPECT_EQ(f.backend->prepared(), std::vector<std::string>{"sounds/half.wav"});
    s.play();
    f.world.runFrames(1);
    EXPECT_EQ(f.backend->prepared().size(), 1u);  // read once
    f.assets.write("sounds/other.wav", wavBytes(8000, 1, 16, 800));
    // On an enabled source the new clip is prepared at once, before any frame runs.
    s.setClip({"sounds/other.wav"});
    EXPECT_EQ(f.backend->prepared().back(), "sounds/other.wav");
}

TEST(AudioBudget, ALostDeviceIsLoggedOnceAndLookedForAgain) {
    LogCapture logs;
    // The watch tries again every 2 seconds. The times are passed in, so the test needs no
    // waiting.
    SoundDeviceWatch watch(2.0);
    watch.report(true, 0.0);
    EXPECT_FALSE(watch.lost());
    watch.report(false, 1.0);
    // A repeated report of the same loss neither logs again nor puts off the retry. Counted from
    // 1.5 it would be due at 3.5, but it is due at 3.0.
    watch.report(false, 1.5);
    EXPECT_TRUE(watch.lost());
    EXPECT_EQ(logs.count(LogLevel::Warning), 1u);
    EXPECT_FALSE(watch.shouldRetry(2.9));
    EXPECT_TRUE(watch.shouldRetry(3.0));
    // A failed attempt starts the wait afresh, so the next one is due at 3 + 2 = 5.
    watch.reopened(false, 3.0);
    EXPECT_FALSE(watch.shouldRetry(4.9));
    EXPECT_TRUE(watch.shouldRetry(5.0));
    watch.reopened(true, 5.0);
    EXPECT_FALSE(watch.lost());
    EXPECT_TRUE(logs.contains("sound device back"));
    watch.report(false, 9.0);
    // A loss after a recovery counts as a new one and brings its own warning.
    EXPECT_EQ(watch.losses(), 2);
    EXPECT_EQ(logs.count(LogLevel::Warning), 2u);
}
