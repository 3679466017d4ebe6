// MP3: the frame search as hostile input, the decoding against ffmpeg's decoding of the same files,
// whole-file clips, and the streamed channels with their loop and end rules. The MP3 files are encoded
// by ffmpeg when the tests start.
#include "platform/Audio.h"
#include "platform/Mp3.h"
#include "tests/platform/AudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using fm_test::Bytes;
using HAL::Audio::g_device;

// Every frame of a file decoded one call at a time; frames of another format than the first dropped.
struct Decoded {
    // Interleaved values, so the size is sample frames times channels: a second of 44.1 kHz stereo
    // is 88200 entries.
    std::vector<int16_t> pcm;
    // Both stay 0 until a call returns samples, so 0 channels afterwards means that nothing was
    // decoded.
    int channels = 0, rate = 0;
    int frames = 0;           // calls that stepped over something
    uint64_t stopped_at = 0;  // where the search found nothing more
};

// One Decoder serves the whole walk, so what a frame leaves behind for the next one is kept. A
// step without samples is counted and moves on all the same; frame_bytes == 0 is what ends the
// walk before the last byte, and stopped_at then stays in front of the bytes that gave no frame.
Decoded DecodeAll(const Bytes& file) {
    Decoded out;
    HAL::Mp3::Decoder decoder;
    HAL::Mp3::Reset(decoder);
    uint64_t at = 0;
    while (at < file.size()) {
        const HAL::Mp3::Frame f = HAL::Mp3::DecodeFrame(decoder, file.data() + at, file.size() - at);
        if (f.frame_bytes == 0) break;
        // A step past the end would claim bytes the decoder was not given. The loop condition ends
        // the walk after it, so the subtraction in the next call cannot wrap.
        EXPECT_LE(at + f.frame_bytes, file.size());
        at += f.frame_bytes;
        ++out.frames;
        if (f.samples == 0) continue;
        // samples counts per channel while pcm holds all channels: a stereo frame of 1152 samples
        // must leave 2304 values, and no rest of an earlier frame.
        EXPECT_EQ(decoder.pcm.size(), size_t(f.samples) * size_t(f.channels));
        if (out.channels == 0) out.channels = f.channels, out.rate = f.rate;
        if (f.channels == out.channels && f.rate == out.rate) out.pcm.insert(out.pcm.end(), decoder.pcm.begin(), decoder.pcm.end());
    }
    out.stopped_at = at;
    return out;
}

// The byte ranges of the frames of a file without tags, by walking the headers.
std::vector<std::pair<size_t, size_t>> FramesOf(const Bytes& file) {
    std::vector<std::pair<size_t, size_t>> frames;
    HAL::Mp3::FrameHeader h;
    // A header is four bytes, hence the check before ParseHeader reads. The walk trusts h.bytes
    // alone: it ends at the first four bytes that are no header, and a last frame that is cut
    // short would still be listed at its full length.
    for (size_t at = 0; at + 4 <= file.size() && HAL::Mp3::ParseHeader(file.data() + at, h); at += size_t(h.bytes))
        frames.push_back({at, size_t(h.bytes)});
    return frames;
}

// The tests share g_device, so it is reset on both sides of each one; a channel left open by a
// failed assertion does not reach the next test.
class Mp3 : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so the test body is not run, while gtest still calls
        // TearDown.
        if (!fm_test::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
        fm_test::ResetDevice();
    }
    void TearDown() override { fm_test::ResetDevice(); }

    // The test file of that name, encoded on first use (each test runs in a process of its own).
    static std::string Path(const std::string& name) {
        // Sample rate, channels, seconds and further encoder options. The rates cover MPEG-1 (32,
        // 44.1 and 48 kHz), MPEG-2 (22.05 kHz) and MPEG-2.5 (8 kHz), as a frame has 1152 samples
        // in the first and 576 in the other two.
        static const std::map<std::string, std::tuple<int, int, double, const char*>> specs = {
            {"cbr44.mp3", {44100, 2, 1.0, "-b:a 128k"}},
            {"mono22.mp3", {22050, 1, 1.0, "-b:a 64k"}},
            {"vbr48.mp3", {48000, 2, 0.7, "-q:a 5"}},
            {"low8.mp3", {8000, 1, 0.5, "-b:a 16k"}},
            {"cbr32.mp3", {32000, 2, 0.6, "-b:a 96k"}},
            // No tags, no information frame and no bit reservoir: every frame stands alone.
            {"plain44.mp3", {44100, 2, 1.0, "-b:a 128k -write_xing 0 -id3v2_version 0 -reservoir 0"}},
            {"plain22.mp3", {22050, 1, 0.5, "-b:a 64k -write_xing 0 -id3v2_version 0"}},
        };
        // A path is stored even when its encoding failed, so the failure is reported once and
        // later uses go on with the same path.
        static std::map<std::string, std::string> made;
        if (auto it = made.find(name); it != made.end()) return it->second;
        // at() throws for a name that has no row, so a misspelt file name cannot turn into an
        // encoding with zero values.
        const auto& [rate, channels, seconds, extra] = specs.at(name);
        const std::string path = fm_test::AudioFolder() + name;
        EXPECT_TRUE(fm_test::MakeMp3(path, rate, channels, seconds, extra)) << "ffmpeg could not encode " << name;
        return made[name] = path;
    }
    static Bytes File(const std::string& name) { return fm_test::ReadBytes(Path(name)); }
    static std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = fm_test::AudioFolder() + name;
        fm_test::WriteBytes(path, bytes);
        return path;
    }
};

TEST(Mp3Headers, FrameHeadersGiveTheFrameLength) {
    struct Case {
        const char* what;
        uint8_t b[4];
        bool ok;
        // version is a whole number, so MPEG-2.5 is written as 25. bytes includes the four header
        // bytes, which is what lets FramesOf jump from one header to the next.
        int version, layer, rate, channels, bytes;
    } cases[] = {
        {"MPEG-1 layer III 128k 44.1k", {0xFF, 0xFB, 0x90, 0x00}, true, 1, 3, 44100, 2, 417},
        {"the same, padded", {0xFF, 0xFB, 0x92, 0x00}, true, 1, 3, 44100, 2, 418},
        {"mono", {0xFF, 0xFB, 0x90, 0xC0}, true, 1, 3, 44100, 1, 417},
        {"MPEG-2 layer III 64k 22.05k", {0xFF, 0xF3, 0x80, 0x00}, true, 2, 3, 22050, 2, 208},
        {"MPEG-2.5 layer III 16k 8k", {0xFF, 0xE3, 0x28, 0xC0}, true, 25, 3, 8000, 1, 144},
        {"MPEG-1 layer II 192k 48k", {0xFF, 0xFD, 0xA4, 0x00}, true, 1, 2, 48000, 2, 576},
        {"MPEG-1 layer I 384k 44.1k", {0xFF, 0xFF, 0xC0, 0x00}, true, 1, 1, 44100, 2, 416},
        {"no sync", {0xFF, 0x7B, 0x90, 0x00}, false, 0, 0, 0, 0, 0},
        {"reserved version", {0xFF, 0xEB, 0x90, 0x00}, false, 0, 0, 0, 0, 0},
        {"reserved layer", {0xFF, 0xF9, 0x90, 0x00}, false, 0, 0, 0, 0, 0},
        {"free format", {0xFF, 0xFB, 0x00, 0x00}, false, 0, 0, 0, 0, 0},
        {"bad bit rate", {0xFF, 0xFB, 0xF0, 0x00}, false, 0, 0, 0, 0, 0},
        {"reserved rate", {0xFF, 0xFB, 0x9C, 0x00}, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        HAL::Mp3::FrameHeader h;
        EXPECT_EQ(HAL::Mp3::ParseHeader(c.b, h), c.ok) << c.what;
        // What h holds after a refusal is not part of the contract; the zeros in those rows are
        // never compared.
        if (!c.ok) continue;
        EXPECT_EQ(h.version, c.version) << c.what;
        EXPECT_EQ(h.layer, c.layer) << c.what;
        EXPECT_EQ(h.rate, c.rate) << c.what;
        EXPECT_EQ(h.channels, c.channels) << c.what;
        EXPECT_EQ(h.bytes, c.bytes) << c.what;
    }
}

// Aligns the two decodings first and compares them second, so a delay that is handled differently
// is told apart from wrong samples. A difference of 2 steps of the 16-bit range is allowed, since
// decoders may round differently.
TEST_F(Mp3, FramesDecodeAsFfmpegDecodesThem) {
    for (const char* name : {"cbr44.mp3", "mono22.mp3", "vbr48.mp3", "low8.mp3", "cbr32.mp3", "plain44.mp3"}) {
        const Decoded got = DecodeAll(File(name));
        const std::vector<int16_t> want = fm_test::FfmpegDecode(Path(name));
        // An empty reference would pass everything below: worst would stay 0 and compared >= 0
        // would hold.
        ASSERT_FALSE(want.empty()) << name;
        ASSERT_GT(got.channels, 0) << name;
        // The best alignment within two frames either way, in whole sample frames.
        const int ch = got.channels;
        long best = 0;
        size_t best_bad = SIZE_MAX;
        // 2304 is two frames of 1152 samples, which makes 4609 shifts. On a tie the earlier, more
        // negative shift stays, so a best of 0 also says that no shift before it did equally well.
        for (long shift = -2304; shift <= 2304; ++shift) {
            size_t bad = 0, compared = 0;
            // One value in 97 is enough to rank the shifts and keeps the search short. As 97 is
            // odd, the picked values alternate between left and right in a stereo file.
            for (size_t i = 0; i < want.size(); i += 97) {
                // shift counts sample frames, so it is multiplied by the channels: a shift of 3
                // moves 6 values in stereo and left stays against left.
                const long j = long(i) + shift * ch;
                if (j < 0 || size_t(j) >= got.pcm.size()) continue;
                ++compared;
                bad += std::abs(got.pcm[size_t(j)] - want[i]) > 2;
            }
            // A full overlap compares about size / 97 values, so asking for more than size / 200
            // demands roughly half of it. Otherwise a far shift with a handful of compared values
            // could win by having few chances to differ.
            if (compared > want.size() / 200 && bad < best_bad) best_bad = bad, best = shift;
        }
        EXPECT_EQ(best, 0) << name << ": both decoders drop the encoder's delay the same way";
        size_t compared = 0;
        int worst = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            const long j = long(i) + best * ch;
            if (j < 0 || size_t(j) >= got.pcm.size()) continue;
            ++compared;
            worst = std::max(worst, std::abs(got.pcm[size_t(j)] - want[i]));
        }
        EXPECT_LE(worst, 2) << name;
        // worst says nothing about values that had no partner, so the overlap is checked as well:
        // of 88200 wanted values at least 87318 must have been compared.
        EXPECT_GE(compared, want.size() * 99 / 100) << name << ": " << got.pcm.size() << " samples against " << want.size();
        EXPECT_EQ(got.stopped_at, File(name).size()) << name << ": every byte was stepped over";
    }
}

TEST_F(Mp3, TheFrameSearchSkipsJunkTagsAndCutFrames) {
    const Bytes plain = File("plain44.mp3");
    const auto frames = FramesOf(plain);
    // A second holds about 38 frames of 1152 samples. A much smaller count would mean that the
    // header walk broke off early.
    ASSERT_GT(frames.size(), 30u);
    const Decoded whole = DecodeAll(plain);
    // The expected steps below come from FramesOf, so both ways of counting must agree on the
    // undamaged file first.
    ASSERT_EQ(whole.frames, int(frames.size()));

    // Junk with a false header in it, before the first frame.
    Bytes junk(300, 0x11);
    // A valid header at offset 50 that promises 417 bytes. Its frame would end at 467, inside the
    // first real frame, which starts at 300; in the junk alone it would run past the end. The
    // search must pass over it in both cases.
    junk[50] = 0xFF, junk[51] = 0xFB, junk[52] = 0x90, junk[53] = 0x00;
    Bytes led = junk;
    led.insert(led.end(), plain.begin(), plain.end());
    // An ID3v2 tag whose body is full of frame headers.
    Bytes tagged = {'I', 'D', '3', 4, 0, 0, 0, 0, 1, 0};  // body 128 bytes
    for (int i = 0; i < 32; ++i) tagged.insert(tagged.end(), {0xFF, 0xFB, 0x90, 0x00});
    tagged.insert(tagged.end(), plain.begin(), plain.end());
    // A trailing ID3v1 tag.
    Bytes trailed = plain;
    // An ID3v1 tag is 128 bytes: these three and 125 more. No frame is found in it, so the walk
    // stops at plain.size() and not at the end of the file.
    trailed.insert(trailed.end(), {'T', 'A', 'G'});
    trailed.insert(trailed.end(), 125, ' ');
    // The last frame cut short.
    const Bytes cut(plain.begin(), plain.end() - 10);

    struct Case {
        const char* what;
        Bytes bytes;
        // Skipped bytes and the frame behind them are one step, hence 300 or 138 plus the first
        // frame's length.
        uint64_t first_step;   // bytes the first call steps over
        size_t samples;        // of the whole decoding
        // Stays 0 when the first call already finds nothing. In the oversized tag, four bytes of
        // 0x7F announce a body of 268435455 bytes in a file of 12, and the 0xFF, 0xFB behind them
        // must not be taken for a frame.
        uint64_t stopped_at;
    } cases[] = {
        {"junk before", led, 300 + frames[0].second, whole.pcm.size(), led.size()},
        {"an ID3v2 tag with headers in it", tagged, 138 + frames[0].second, whole.pcm.size(), tagged.size()},
        {"a trailing tag", trailed, frames[0].second, whole.pcm.size(), plain.size()},
        {"the last frame cut", cut, frames[0].second, whole.pcm.size() - 1152 * 2, frames.back().first},
        {"junk only", junk, 0, 0, 0},
        {"an ID3v2 tag longer than the file", Bytes{'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F, 0xFF, 0xFB}, 0, 0, 0},
        {"nothing", Bytes{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        HAL::Mp3::Decoder decoder;
        // For the empty case data() may be null, so a size of 0 has to be enough for the answer.
        const HAL::Mp3::Frame first = HAL::Mp3::DecodeFrame(decoder, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(first.frame_bytes, c.first_step) << c.what;
        const Decoded all = DecodeAll(c.bytes);
        EXPECT_EQ(all.pcm.size(), c.samples) << c.what;
        EXPECT_EQ(all.stopped_at, c.stopped_at) << c.what;
        if (c.samples == whole.pcm.size()) {
            EXPECT_EQ(all.pcm, whole.pcm) << c.what;
        }
    }
}

TEST_F(Mp3, AWholeFileBecomesOneClipInTheDeviceFormat) {
    const HAL::Audio::Clip* stereo = HAL::Audio::LoadMp3(Path("plain44.mp3"));
    // This clip is read again below, after other files were loaded, so loading more must not move
    // or free it.
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->samples, DecodeAll(File("plain44.mp3")).pcm) << "44.1 kHz stereo passes unchanged";
    EXPECT_EQ(HAL::Audio::LoadMp3(Path("plain44.mp3")), stereo) << "cached";

    const HAL::Audio::Clip* mono = HAL::Audio::LoadMp3(Path("mono22.mp3"));
    ASSERT_NE(mono, nullptr);
    // From 22050 Hz mono to 44100 Hz stereo each value becomes four: two in time, each on both
    // sides.
    EXPECT_EQ(mono->samples.size(), DecodeAll(File("mono22.mp3")).pcm.size() * 4) << "twice the rate, two sides";

    // A file that changes format part way: the frames of the second format are dropped.
    Bytes joined = File("plain44.mp3");
    const Bytes second = File("plain22.mp3");
    joined.insert(joined.end(), second.begin(), second.end());
    const HAL::Audio::Clip* both = HAL::Audio::LoadMp3(Write("joined.mp3", joined));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->samples, stereo->samples);
    Bytes reversed = second;
    // joined ends with second, so leaving off that many bytes gives the 44.1 kHz part alone, now
    // placed behind the 22.05 kHz one.
    reversed.insert(reversed.end(), joined.begin(), joined.end() - long(second.size()));
    const HAL::Audio::Clip* back = HAL::Audio::LoadMp3(Write("reversed.mp3", reversed));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->samples.size(), DecodeAll(second).pcm.size() * 4) << "the first frame decides";

    // Three failing calls must give exactly two lines: the second try of the junk file returns
    // null again but says nothing more.
    testing::internal::CaptureStderr();
    const std::string junk = Write("junk.mp3", Bytes(5000, 0x5A));
    EXPECT_EQ(HAL::Audio::LoadMp3(junk), nullptr);
    EXPECT_EQ(HAL::Audio::LoadMp3(junk), nullptr);
    EXPECT_EQ(HAL::Audio::LoadMp3(fm_test::AudioFolder() + "missing.mp3"), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "[Audio] MP3 " + junk + ": no frame could be decoded\n[Audio] MP3 " + fm_test::AudioFolder() +
                        "missing.mp3: cannot open the file\n");
}

TEST_F(Mp3, AChannelStreamsItsFileAndEndsWhenTheMixerHasDrainedIt) {
    // Mix is given no channel and works on the device, so the test has to use the device's own
    // channel and not a local one.
    HAL::Audio::MusicChannel& music = g_device.music;
    EXPECT_FALSE(HAL::Audio::StartChannel(music, fm_test::AudioFolder() + "missing.mp3", false));
    EXPECT_FALSE(HAL::Audio::StartChannel(music, Write("junk2.mp3", Bytes(3000, 0x33)), false));
    EXPECT_FALSE(music.audible);
    EXPECT_EQ(music.stream, nullptr);

    const std::vector<int16_t> whole = DecodeAll(File("plain44.mp3")).pcm;
    ASSERT_TRUE(HAL::Audio::StartChannel(music, Path("plain44.mp3"), false));
    EXPECT_TRUE(music.audible);
    EXPECT_TRUE(music.decoding);
    // Half a second in bytes: 22050 sample frames of two 16-bit values, 88200 in all. StartChannel
    // fills at least this much and overshoots by less than one decoded frame of 4608 bytes.
    const int half = 44100 / 2 * 4;
    EXPECT_GE(SDL_AudioStreamAvailable(music.stream), half);
    EXPECT_LT(SDL_AudioStreamAvailable(music.stream), half + 1152 * 4) << "decoded no further than asked";

    // The mixer takes the music at full volume; the shell keeps it a second ahead.
    std::vector<int16_t> heard;
    std::vector<int16_t> out(2048);
    // Each round takes 1024 sample frames, so about 44 rounds play the one-second track. The limit
    // of 100 keeps a track that never ends from hanging the test.
    for (int round = 0; round < 100 && music.audible; ++round) {
        // Decoding comes before mixing in each round, so that the stream holds the samples Mix is
        // about to take. decoding turns false once the file has no more to give; audible stays
        // true until the stream is drained too.
        HAL::Audio::DecodeAhead(music, 1.0f);
        HAL::Audio::Mix(nullptr, reinterpret_cast<Uint8*>(out.data()), int(out.size() * 2));
        heard.insert(heard.end(), out.begin(), out.end());
    }
    EXPECT_FALSE(music.audible) << "the track ended";
    EXPECT_FALSE(music.decoding);
    // Must hold before the next line, which reads whole.size() values from heard without a check
    // of its own.
    ASSERT_GE(heard.size(), whole.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), heard.begin())) << "every sample in order";
    // out is not cleared between rounds, so zeros behind the track show that Mix writes silence
    // itself and does not leave old samples in the buffer.
    EXPECT_TRUE(std::all_of(heard.begin() + long(whole.size()), heard.end(), [](int16_t s) { return s == 0; }));

    HAL::Audio::StopChannel(music);
    EXPECT_EQ(music.stream, nullptr);
    EXPECT_TRUE(music.file.empty());
}

TEST_F(Mp3, ALoopLoopsHoweverShortItsTrack) {
    const Bytes plain = File("plain44.mp3");
    const auto frames = FramesOf(plain);
    ASSERT_GT(frames.size(), 10u);
    // One frame from the middle (the file keeps no bit reservoir, so it decodes alone): 26 ms of sound.
    const Bytes one(plain.begin() + long(frames[10].first), plain.begin() + long(frames[10].first + frames[10].second));
    const std::string path = Write("one.mp3", one);
    const std::vector<int16_t> pass = DecodeAll(one).pcm;
    const int frame_bytes = 1152 * 4;
    // pass counts 16-bit values and the stream counts bytes, hence the factor 2: 2304 values are
    // 4608 bytes.
    ASSERT_EQ(pass.size() * 2, size_t(frame_bytes));

    HAL::Audio::MusicChannel& music = g_device.music;
    ASSERT_TRUE(HAL::Audio::StartChannel(music, path, false));
    EXPECT_EQ(SDL_AudioStreamAvailable(music.stream), frame_bytes);
    // Without a loop the single frame is all there is, so decoding is over within StartChannel
    // although the stream still holds sound to play.
    EXPECT_FALSE(music.decoding);

    ASSERT_TRUE(HAL::Audio::StartChannel(music, path, true));
    const int half = 44100 / 2 * 4;
    // 88200 bytes need 20 passes of 4608, which is 92160 and below the bound of 92808. A loop that
    // went round once per call would leave 4608.
    EXPECT_GE(SDL_AudioStreamAvailable(music.stream), half) << "the half second is filled";
    EXPECT_LT(SDL_AudioStreamAvailable(music.stream), half + frame_bytes);
    EXPECT_TRUE(music.decoding);

    // Three seconds through the mixer, kept a second ahead: the frame over and over, sample for sample.
    std::vector<int16_t> heard;
    std::vector<int16_t> out(2048);
    // 130 rounds of 1024 sample frames are 133120, about three seconds and more than 115 passes of
    // the frame.
    for (int round = 0; round < 130; ++round) {
        HAL::Audio::DecodeAhead(music, 1.0f);
        HAL::Audio::Mix(nullptr, reinterpret_cast<Uint8*>(out.data()), int(out.size() * 2));
        heard.insert(heard.end(), out.begin(), out.end());
    }
    EXPECT_TRUE(music.audible);
    EXPECT_TRUE(music.decoding);
    // Value 2304 must be pass[0] again; one value lost or added at a seam would shift everything
    // after it. pass comes from a fresh decoder, so the end of one round of the loop must not
    // colour the start of the next. ASSERT stops at the first difference.
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], pass[i % pass.size()]) << "sample " << i << ", pass " << i / pass.size();

    // A longer looping file fills what is asked and starts again within the call.
    ASSERT_TRUE(HAL::Audio::StartChannel(music, Path("plain44.mp3"), true));
    HAL::Audio::DecodeAhead(music, 2.5f);
    EXPECT_TRUE(music.decoding);
    // 2.5 seconds are 441000 bytes, more than two passes of a one-second file, so a single call
    // has to go back to the start more than once.
    EXPECT_GE(SDL_AudioStreamAvailable(music.stream), int(44100 * 2.5) * 4);
    EXPECT_LT(music.offset, plain.size()) << "it started again within this call";
}

// No pass over such a file adds a byte to the stream, so the amount asked for would never be
// reached. The channel has to notice the empty pass and end, or StartChannel would not return.
TEST_F(Mp3, ALoopThatHoldsNoSoundEndsWithALine) {
    HAL::Audio::MusicChannel& music = g_device.music;
    for (const Bytes& track : {Bytes{}, Bytes(3000, 0x33)}) {
        SCOPED_TRACE(track.size());
        // The second track overwrites the first under the same name, so StartChannel must read the
        // file anew.
        const std::string path = Write("silent.mp3", track);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(HAL::Audio::StartChannel(music, path, true));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Audio] A looping track holds no sound to play: it ends\n");
        EXPECT_FALSE(music.decoding);
        EXPECT_FALSE(music.audible);
        HAL::Audio::DecodeAhead(music, 1.0f);  // nothing more to do
        EXPECT_FALSE(music.decoding);
    }
}

TEST_F(Mp3, AChannelKeepsTheFormatOfItsFirstFrame) {
    Bytes joined = File("plain44.mp3");
    const Bytes second = File("plain22.mp3");
    joined.insert(joined.end(), second.begin(), second.end());
    HAL::Audio::MusicChannel& narration = g_device.narration;
    ASSERT_TRUE(HAL::Audio::StartChannel(narration, Write("joined2.mp3", joined), false));
    // Ten seconds are more than the whole file holds, so this one call reads through both parts
    // and reaches the end.
    HAL::Audio::DecodeAhead(narration, 10.0f);
    EXPECT_FALSE(narration.decoding);
    EXPECT_EQ(narration.stream_rate, 44100);
    EXPECT_EQ(narration.stream_channels, 2);
    // Two bytes for each value of the first part and nothing more; half a second of the second
    // part, converted, would have added about 88200 bytes.
    EXPECT_EQ(SDL_AudioStreamAvailable(narration.stream), int(DecodeAll(File("plain44.mp3")).pcm.size() * 2));
}

} // namespace
