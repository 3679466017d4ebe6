// The mixer called directly, and the voice rules: which voice a new sound takes, its gains, the effects
// volume. No device is open: the record is driven as the main thread and the callback would drive it.
#include "platform/Audio.h"
#include "tests/platform/AudioFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using HAL::Audio::Clip;
using HAL::Audio::g_device;
using HAL::Audio::kVoices;

// The mixer and the voice rules work on one global device record, so the fixture resets it around
// the tests, and its helpers fill that record directly instead of opening a device.
class AudioMix : public ::testing::Test {
protected:
    void SetUp() override { fm_test::ResetDevice(); }
    // This runs before the fixture's members are destroyed, so no voice is left pointing at one_.
    void TearDown() override { fm_test::ResetDevice(); }

    // One callback of frames stereo frames; the samples written.
    static std::vector<int16_t> MixFrames(int frames) {
        std::vector<int16_t> out(size_t(frames) * 2, 12345);  // stale bytes must all be overwritten
        // Mix takes its length in bytes: a stereo frame of 16-bit samples is 4 bytes, so 4 frames
        // ask for 16 bytes and fill 8 samples.
        HAL::Audio::Mix(nullptr, reinterpret_cast<Uint8*>(out.data()), frames * 4);
        return out;
    }

    // A stream already in the device format holding samples.
    static SDL_AudioStream* StreamOf(const std::vector<int16_t>& samples) {
        // Input and output formats are the same, so samples come out with the values put in and
        // the expected sums can be written as plain numbers.
        SDL_AudioStream* s = SDL_NewAudioStream(AUDIO_S16LSB, 2, 44100, AUDIO_S16LSB, 2, 44100);
        EXPECT_NE(s, nullptr) << SDL_GetError();
        // The put length is in bytes, two per sample. An empty vector leaves a stream that exists
        // but has nothing to give, which the dry-channel cases need.
        if (s && !samples.empty()) SDL_AudioStreamPut(s, samples.data(), int(samples.size() * 2));
        return s;
    }

    // Occupies a voice without going through Start, so a test can set gains that the voice rules
    // would not have given it. The voice only points at clip, which must outlive its use there.
    // The sound ids 1000 + voice differ from one another, so a replaced voice can be told from an
    // untouched one.
    static void Busy(int voice, int left, int right, const Clip* clip) {
        g_device.voices[voice] = {clip, 0, left, right, 1000 + voice};
    }

    // Two stereo frames, enough for Start to accept the clip. The tests that use it never run the
    // mixer, so their voices stay busy.
    Clip one_{{1, 1, 1, 1}};
};

// Volume is clamped to 0..1 and pan to -1..1. The side the sound is panned towards keeps the full
// gain, the other is scaled by 1 - |pan|, and fractions are dropped. Volume 0.3 at pan -0.75 gives
// left 76.8, stored as 76, and right 76.8 * 0.25 = 19.2, stored as 19.
TEST_F(AudioMix, PanLawAndVolumeGiveTheGains) {
    struct Case {
        float volume, pan;
        int left, right;
    } cases[] = {
        {1.0f, 0.0f, 256, 256},   {1.0f, 0.5f, 128, 256},  {1.0f, -0.5f, 256, 128}, {1.0f, -2.0f, 256, 0},
        {1.0f, 2.0f, 0, 256},     {1.0f, 1.0f, 0, 256},    {1.0f, -1.0f, 256, 0},   {0.5f, 0.0f, 128, 128},
        {0.75f, 0.25f, 144, 192}, {0.5f, 1.0f, 0, 128},    {1.5f, 0.0f, 256, 256},  {1.5f, 0.5f, 128, 256},
        {-0.1f, 0.0f, 0, 0},      {-0.1f, -0.5f, 0, 0},    {0.3f, -0.75f, 76, 19},
    };
    for (const Case& c : cases) {
        // No case expects -1, so an output that Gains left unwritten would fail the comparison.
        int left = -1, right = -1;
        HAL::Audio::Gains(c.volume, c.pan, left, right);
        EXPECT_EQ(left, c.left) << "volume " << c.volume << " pan " << c.pan;
        EXPECT_EQ(right, c.right) << "volume " << c.volume << " pan " << c.pan;
    }
}

// The 0.999 row tells truncation from rounding: 0.999 * 256 = 255.74 must give 255.
TEST_F(AudioMix, SetVolumeClampsAndTruncates) {
    const struct {
        float volume;
        int effects;
    } cases[] = {{1.5f, 256}, {-0.1f, 0}, {0.75f, 192}, {0.0f, 0}, {1.0f, 256}, {0.999f, 255}, {0.5f, 128}};
    for (const auto& c : cases) {
        HAL::Audio::SetVolume(c.volume);
        EXPECT_EQ(g_device.effects_volume, c.effects) << c.volume;
    }
}

TEST_F(AudioMix, TwentyFiveSoundsAtOnceTakeTwentyFourVoices) {
    for (int i = 0; i < kVoices; ++i) {
        ASSERT_TRUE(HAL::Audio::Start(&one_, 50 + i, 1.0f, 0.0f)) << i;
        // Idle voices are handed out from the lowest index up, so sound 50 + i lands in voice i.
        EXPECT_EQ(g_device.voices[i].sound, 50 + i);
    }
    // The extra sound is exactly as loud as the ones playing, and equal loudness does not take a
    // voice over.
    EXPECT_FALSE(HAL::Audio::Start(&one_, 99, 1.0f, 0.0f));
    for (int i = 0; i < kVoices; ++i) EXPECT_EQ(g_device.voices[i].sound, 50 + i);
}

// Loudness is the left gain plus the right gain. A sound takes the lowest idle voice; with none
// idle it takes the quietest one, and only if it is strictly louder. Against a voice at 100 + 100
// = 200, a sound of 12 + 128 = 140 is dropped and one of 128 + 128 = 256 gets in.
TEST_F(AudioMix, ABusyVoiceIsTakenOnlyByALouderSound) {
    // Every voice busy at the given gains except where a row says otherwise.
    struct Case {
        const char* what;
        int left, right;              // of every voice
        std::vector<int> idle;        // voices left idle
        std::vector<int> quiet;       // voices at 100 / 100
        float volume, pan;
        int taken;                    // -1: the sound is dropped
    } cases[] = {
        {"an idle voice is taken first", 256, 256, {9, 4}, {}, 0.1f, 0.0f, 4},
        {"all at full gain", 256, 256, {}, {}, 1.0f, 0.0f, -1},
        {"all at half gain, a full sound", 128, 128, {}, {}, 1.0f, 0.0f, 0},
        {"all at half gain, a half sound", 128, 128, {}, {}, 0.5f, 0.0f, -1},
        {"the quietest, lowest index among equals", 256, 256, {}, {7, 3, 12}, 1.0f, 0.0f, 3},
        {"as loud as the quietest is not louder", 256, 256, {}, {7}, 100.0f / 256.0f, 0.0f, -1},
        {"a panned sound counts both sides: 12 + 128", 256, 256, {}, {7}, 0.5f, 0.9f, -1},
        {"the same sound centred is louder: 128 + 128", 256, 256, {}, {7}, 0.5f, 0.0f, 7},
    };
    for (const Case& c : cases) {
        fm_test::ResetDevice();
        for (int i = 0; i < kVoices; ++i) Busy(i, c.left, c.right, &one_);
        // The idle and quiet rows overwrite voices filled just above, so they have to come after
        // that loop.
        for (int i : c.idle) g_device.voices[i] = {};
        for (int i : c.quiet) Busy(i, 100, 100, &one_);
        // A copy taken before Start, to show that voices other than the chosen one keep their
        // sound and left gain.
        const auto before = g_device.voices;
        const bool started = HAL::Audio::Start(&one_, 7777, c.volume, c.pan);
        EXPECT_EQ(started, c.taken >= 0) << c.what;
        for (int i = 0; i < kVoices; ++i) {
            // A taken of -1 matches no index, so for a dropped sound the loop checks that all
            // voices are unchanged.
            if (i == c.taken) {
                EXPECT_EQ(g_device.voices[i].sound, 7777) << c.what;
                EXPECT_EQ(g_device.voices[i].position, 0u) << c.what;
                int left = 0, right = 0;
                HAL::Audio::Gains(c.volume, c.pan, left, right);
                EXPECT_EQ(g_device.voices[i].left, left) << c.what;
                EXPECT_EQ(g_device.voices[i].right, right) << c.what;
            } else {
                EXPECT_EQ(g_device.voices[i].sound, before[i].sound) << c.what << ", voice " << i;
                EXPECT_EQ(g_device.voices[i].left, before[i].left) << c.what << ", voice " << i;
            }
        }
    }
}

TEST_F(AudioMix, NoClipOrAnEmptyClipTakesNoVoice) {
    const Clip empty;
    EXPECT_FALSE(HAL::Audio::Start(nullptr, 1, 1.0f, 0.0f));
    EXPECT_FALSE(HAL::Audio::Start(&empty, 1, 1.0f, 0.0f));
    // A null clip is what marks a voice as idle.
    for (const auto& v : g_device.voices) EXPECT_EQ(v.clip, nullptr);
    EXPECT_FALSE(HAL::Audio::Play(1));  // the device is closed
}

// In the first row 1000 at gains 256 and 128 becomes 1000 and 500, and effects volume 192 of 256
// makes that 750 and 375. In the truncation row -1001 ends at -375.4, which must give -375;
// rounding down would give -376.
TEST_F(AudioMix, VoicesAreSummedScaledTruncatedAndClamped) {
    struct Case {
        const char* what;
        std::vector<std::vector<int16_t>> clips;  // one frame each: left, right
        std::vector<std::pair<int, int>> gains;
        int effects;
        int16_t left, right;
    } cases[] = {
        {"gains, then the effects volume", {{1000, 1000}}, {{256, 128}}, 192, 750, 375},
        {"truncation toward zero", {{-1001, 1001}}, {{128, 128}}, 192, -375, 375},
        {"two voices add", {{1000, -2000}, {3000, 500}}, {{256, 256}, {256, 256}}, 256, 4000, -1500},
        {"the sum clamps high", {{30000, -30000}, {30000, -30000}}, {{256, 256}, {256, 256}}, 256, 32767, -32768},
        {"effects volume 0 is silence", {{30000, -30000}}, {{256, 256}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        fm_test::ResetDevice();
        std::vector<Clip> clips;
        for (const auto& s : c.clips) clips.push_back(Clip{s});
        // Voices hold pointers into clips, so this waits until the vector is complete: a later
        // push_back could move the elements.
        for (size_t i = 0; i < clips.size(); ++i) Busy(int(i), c.gains[i].first, c.gains[i].second, &clips[i]);
        g_device.effects_volume = c.effects;
        const std::vector<int16_t> out = MixFrames(4);
        EXPECT_EQ(out[0], c.left) << c.what;
        EXPECT_EQ(out[1], c.right) << c.what;
        for (size_t i = 2; i < out.size(); ++i) EXPECT_EQ(out[i], 0) << c.what << ": after the clip, sample " << i;
        for (const auto& v : g_device.voices) EXPECT_EQ(v.clip, nullptr) << c.what << ": the one-frame clips ended";
        // Drops any voice still pointing into clips before the vector goes out of scope.
        fm_test::ResetDevice();
    }
}

// The buffer is 8 frames, or 16 samples, and position counts samples, not frames. With 18 samples
// one frame is left, so the voice stays busy at position 16; with 17 only half a frame is left, so
// the voice ends.
TEST_F(AudioMix, AVoiceEndsWithTheBufferItsClipEndsIn) {
    struct Case {
        const char* what;
        size_t samples;
        bool idle_after_first;
        uint64_t position;
    } cases[] = {
        {"ends exactly with the buffer", 16, true, 0},
        {"one frame more", 18, false, 16},
        {"an odd last sample is never played", 17, true, 0},
        {"shorter than the buffer", 6, true, 0},
    };
    for (const Case& c : cases) {
        fm_test::ResetDevice();
        Clip clip;
        for (size_t i = 0; i < c.samples; ++i) clip.samples.push_back(int16_t(100 + i));
        Busy(0, 256, 256, &clip);
        g_device.effects_volume = 256;
        std::vector<int16_t> out = MixFrames(8);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], 2 * (i / 2) + 1 < c.samples ? int16_t(100 + i) : 0)
                << c.what << ", sample " << i;
        EXPECT_EQ(g_device.voices[0].clip == nullptr, c.idle_after_first) << c.what;
        if (c.idle_after_first) {
            // An ended voice loses its sound id and gains too, not just its clip.
            EXPECT_EQ(g_device.voices[0].sound, -1) << c.what;
            EXPECT_EQ(g_device.voices[0].left + g_device.voices[0].right, 0) << c.what;
            continue;
        }
        EXPECT_EQ(g_device.voices[0].position, c.position) << c.what;
        // The second buffer resumes at sample 16, plays the last frame as 116 and 117, then goes
        // silent and frees the voice.
        out = MixFrames(8);
        EXPECT_EQ(out[0], 116) << c.what;
        EXPECT_EQ(out[1], 117) << c.what;
        EXPECT_EQ(out[2], 0) << c.what;
        EXPECT_EQ(g_device.voices[0].clip, nullptr) << c.what;
    }
}

TEST_F(AudioMix, ChannelsAndTheMovieAreMixedAtTheirOwnVolumes) {
    // Voice 1000, music 2000 at volume 128, narration 400, movie 300; effects volume 0 silences the voice
    // and the narration only.
    Clip voice{std::vector<int16_t>(16, 1000)};
    // The clip holds 8 frames, enough for both 4-frame callbacks below.
    Busy(0, 256, 256, &voice);
    g_device.music.stream = StreamOf(std::vector<int16_t>(16, 2000));
    g_device.music.audible = true;
    g_device.music.volume = 128;
    g_device.narration.stream = StreamOf(std::vector<int16_t>(4, 400));  // half a buffer only
    g_device.narration.audible = true;
    g_device.movie_stream = StreamOf(std::vector<int16_t>(16, 300));

    g_device.effects_volume = 256;
    std::vector<int16_t> out = MixFrames(4);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(out[i], 1000 + 1000 + (i < 4 ? 400 : 0) + 300) << i;
    // movie_played counts samples over both sides, so 4 stereo frames add 8.
    EXPECT_EQ(g_device.movie_played, 8u);

    g_device.effects_volume = 0;
    out = MixFrames(4);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(out[i], 1000 + 300) << "effects volume 0, sample " << i;
    EXPECT_EQ(g_device.movie_played, 16u);
    EXPECT_FALSE(g_device.narration.audible) << "the narration stream ran dry with no decoding";
    // Both callbacks together took all 16 music samples, yet the flag stays set, because the last
    // one still got samples.
    EXPECT_TRUE(g_device.music.audible) << "the music gave samples in this buffer";
}

// An empty stream ends a channel only when decoding is over; while decoding goes on, the gap is
// played as silence and the channel stays audible. Without a stream the mixer leaves the flag
// alone.
TEST_F(AudioMix, AChannelStaysAudibleWhileItsFileIsStillDecoding) {
    struct Case {
        const char* what;
        bool decoding, audible, has_stream;
        bool audible_after;
    } cases[] = {
        {"dry, decoding over: the track ended", false, true, true, false},
        {"dry, still decoding: waits for more", true, true, true, true},
        {"not audible: the stream is not read", false, false, true, false},
        {"no stream: nothing to clear", false, true, false, true},
    };
    for (const Case& c : cases) {
        fm_test::ResetDevice();
        g_device.music.stream = c.has_stream ? StreamOf({}) : nullptr;
        g_device.music.decoding = c.decoding;
        g_device.music.audible = c.audible;
        const std::vector<int16_t> out = MixFrames(4);
        for (int16_t s : out) EXPECT_EQ(s, 0) << c.what;
        EXPECT_EQ(g_device.music.audible, c.audible_after) << c.what;
    }
}

TEST_F(AudioMix, APausedMovieIsNotTakenFrom) {
    g_device.movie_stream = StreamOf(std::vector<int16_t>(8, 300));
    g_device.movie_paused = true;
    std::vector<int16_t> out = MixFrames(4);
    for (int16_t s : out) EXPECT_EQ(s, 0);
    EXPECT_EQ(g_device.movie_played, 0u);
    // All 8 samples, 16 bytes, are still queued, so after the pause the movie goes on from where
    // it stopped.
    EXPECT_EQ(SDL_AudioStreamAvailable(g_device.movie_stream), 16);
    g_device.movie_paused = false;
    out = MixFrames(4);
    for (int16_t s : out) EXPECT_EQ(s, 300);
    EXPECT_EQ(g_device.movie_played, 8u);
}

} // namespace
