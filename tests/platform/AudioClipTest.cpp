// WAV sounds as hostile input, their conversion to the device format, and the clip cache by sound id.
#include "platform/Audio.h"
#include "tests/platform/AudioFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fm_test::Bytes;
using HAL::Audio::g_device;

// WAV images built byte by byte in memory go through the stages a game sound passes: ReadWav finds
// the format and the sample bytes or gives a reason, Convert turns such bytes into 16-bit stereo
// at 44100 Hz, and Load looks an id up in the archives and hands out a cached clip. The first
// tests call the first two stages directly. The last one fills g_device.archives itself and goes
// through Load and Start. All of it works on the one global g_device, so the fixture resets it
// before and after each test.
class AudioClips : public ::testing::Test {
protected:
    void SetUp() override { fm_test::ResetDevice(); }
    void TearDown() override { fm_test::ResetDevice(); }
};

// An extensible format chunk (40 bytes) with the given sub-format tag, 16-bit stereo at 44100 Hz.
Bytes ExtensibleWav(uint16_t sub, const Bytes& data) {
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 48 for the format chunk with its
    // header and 8 for the data header make 60. With 8 bytes of samples the field holds 68.
    fm_test::PutU32(b, uint32_t(60 + data.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    fm_test::PutU32(b, 40);
    // This tag says only that the real one is in the extension, so a reader has to go on to the
    // sub-format below.
    fm_test::PutU16(b, 0xFFFE);
    fm_test::PutU16(b, 2);
    fm_test::PutU32(b, 44100);
    fm_test::PutU32(b, 44100 * 4);
    fm_test::PutU16(b, 4);
    fm_test::PutU16(b, 16);
    // The extension is 22 bytes: 2 for the valid bits, 4 for the speaker mask and 16 for the
    // sub-format GUID. With the 16 plain bytes and this length field that gives the 40 declared
    // above.
    fm_test::PutU16(b, 22);
    fm_test::PutU16(b, 16);
    fm_test::PutU32(b, 3);
    fm_test::PutU16(b, sub);
    // The tag is the first two bytes of the GUID and the other 14 stay zero, so the accepted PCM
    // case holds only for a reader that goes by the tag and not by the whole GUID.
    b.insert(b.end(), 14, 0);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    fm_test::PutU32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST_F(AudioClips, WaveFilesAreReadOrRefusedWithAReason) {
    const Bytes four = fm_test::S16({1, 2, 3, 4});
    Bytes listed = fm_test::WavOf(1, 2, 44100, 16, four);
    // A LIST chunk of odd length (padded) between the header and the format chunk.
    listed.insert(listed.begin() + 12, {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
    Bytes no_fmt = fm_test::WavOf(1, 2, 44100, 16, four);
    // Byte 12 is the first letter of the "fmt " id, right after the 12-byte RIFF header. The chunk
    // becomes an unknown one that is stepped over.
    no_fmt[12] = 'j';
    Bytes huge_chunk = fm_test::WavOf(1, 2, 44100, 16, four);
    // The length is the largest 32-bit value. Added to the chunk's data offset of 20 in 32 bits it
    // would wrap to 19 and lead back into bytes already read.
    huge_chunk.insert(huge_chunk.begin() + 12, {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF});
    Bytes no_data = fm_test::WavOf(1, 2, 44100, 16, {});
    // An empty data chunk is just its 8-byte header, so cutting 8 bytes removes the chunk
    // altogether. This is not the same as the accepted case of a data chunk with length 0.
    no_data.resize(no_data.size() - 8);
    Bytes short_fmt = fm_test::WavOf(1, 2, 44100, 16, four);
    // Byte 16 is the low byte of the format chunk's length. 14 is less than the 16 bytes that a
    // plain format takes.
    short_fmt[16] = 14;

    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
        uint16_t format;
        int channels, rate;
        // The size after widening and after cutting to whole frames. Six bytes of 24-bit mono are
        // two samples, so 8 bytes come out; five 16-bit stereo samples are 10 bytes, of which two
        // whole frames, 8 bytes, remain.
        uint32_t bytes_out;
        std::string reason;
    } cases[] = {
        {"16-bit stereo", fm_test::WavOf(1, 2, 22050, 16, four), true, AUDIO_S16LSB, 2, 22050, 8, ""},
        {"8-bit mono", fm_test::WavOf(1, 1, 11025, 8, {1, 2, 3}), true, AUDIO_U8, 1, 11025, 3, ""},
        {"32-bit float", fm_test::WavOf(3, 1, 48000, 32, Bytes(8, 0)), true, AUDIO_F32LSB, 1, 48000, 8, ""},
        {"32-bit integer", fm_test::WavOf(1, 2, 8000, 32, Bytes(8, 0)), true, AUDIO_S32LSB, 2, 8000, 8, ""},
        {"24-bit, widened", fm_test::WavOf(1, 1, 44100, 24, {1, 2, 3, 4, 5, 6}), true, AUDIO_S32LSB, 1, 44100, 8, ""},
        {"extensible PCM", ExtensibleWav(1, four), true, AUDIO_S16LSB, 2, 44100, 8, ""},
        {"a LIST chunk first", listed, true, AUDIO_S16LSB, 2, 44100, 8, ""},
        {"data cut short plays whole frames there", fm_test::WavOf(1, 2, 44100, 16, fm_test::S16({1, 2, 3, 4, 5}), 4000), true,
         AUDIO_S16LSB, 2, 44100, 8, ""},
        {"no data at all", fm_test::WavOf(1, 2, 44100, 16, {}), true, AUDIO_S16LSB, 2, 44100, 0, ""},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, 0, 0, 0, "not a wave file"},
        {"too short", Bytes{'R', 'I', 'F', 'F', 0, 0, 0}, false, 0, 0, 0, 0, "not a wave file"},
        {"no format chunk", no_fmt, false, 0, 0, 0, 0, "no format chunk"},
        {"format chunk too short", short_fmt, false, 0, 0, 0, 0, "no format chunk"},
        {"a chunk longer than the file hides the rest", huge_chunk, false, 0, 0, 0, 0, "no format chunk"},
        {"no data chunk", no_data, false, 0, 0, 0, 0, "no data chunk"},
        {"ADPCM", fm_test::WavOf(2, 1, 22050, 4, four), false, 0, 0, 0, 0, "unsupported sample format"},
        {"12 bits", fm_test::WavOf(1, 1, 22050, 12, four), false, 0, 0, 0, 0, "unsupported sample format"},
        {"64-bit float", fm_test::WavOf(3, 1, 22050, 64, Bytes(16, 0)), false, 0, 0, 0, 0, "unsupported sample format"},
        {"extensible ADPCM", ExtensibleWav(2, four), false, 0, 0, 0, 0, "unsupported sample format"},
        {"no channels", fm_test::WavOf(1, 0, 22050, 16, four), false, 0, 0, 0, 0, "unsupported channel count"},
        {"nine channels", fm_test::WavOf(1, 9, 22050, 16, Bytes(18, 0)), false, 0, 0, 0, 0, "unsupported channel count"},
        {"rate 0", fm_test::WavOf(1, 2, 0, 16, four), false, 0, 0, 0, 0, "unsupported sample rate"},
        {"rate 999", fm_test::WavOf(1, 2, 999, 16, four), false, 0, 0, 0, 0, "unsupported sample rate"},
        {"rate 384001", fm_test::WavOf(1, 2, 384001, 16, four), false, 0, 0, 0, 0, "unsupported sample rate"},
    };
    for (const Case& c : cases) {
        HAL::Audio::WavSound wav;
        std::string reason;
        // A copy of exactly the file's length, so a read past it is seen by the address sanitizer.
        const Bytes exact(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(HAL::Audio::ReadWav(exact.data(), exact.size(), wav, reason), c.ok) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        // A refused file is judged by its result and reason alone, so the zeros in those rows are
        // fillers and not expected values.
        if (!c.ok) continue;
        EXPECT_EQ(wav.format, c.format) << c.what;
        EXPECT_EQ(wav.channels, c.channels) << c.what;
        EXPECT_EQ(wav.rate, c.rate) << c.what;
        EXPECT_EQ(wav.bytes, c.bytes_out) << c.what;
    }
}

TEST_F(AudioClips, TwentyFourBitSamplesKeepTheirTopBytes) {
    // Two little-endian samples, 0x830201 and 0x7CBBAA. The first has its top bit set, so it must
    // come out negative.
    const Bytes wav = fm_test::WavOf(1, 1, 44100, 24, {0x01, 0x02, 0x83, 0xAA, 0xBB, 0x7C});
    HAL::Audio::WavSound out;
    std::string reason;
    ASSERT_TRUE(HAL::Audio::ReadWav(wav.data(), wav.size(), out, reason)) << reason;
    ASSERT_EQ(out.bytes, 8u);
    int32_t s[2];
    std::memcpy(s, out.data, 8);
    // Each sample moves up by 8 bits and the new low byte is zero: 0x830201 becomes 0x83020100.
    // Widening at the bottom instead would lose both the level and the sign.
    EXPECT_EQ(s[0], int32_t(0x83020100u));
    EXPECT_EQ(s[1], 0x7CBBAA00);
}

TEST_F(AudioClips, ConversionReachesTheDeviceFormat) {
    // The device format itself passes unchanged.
    const std::vector<int16_t> stereo = {100, -100, 32767, -32768, 7, 8};
    // One clip serves all the conversions below. The exact sizes checked after each show that a
    // conversion replaces the old samples and does not append to them.
    HAL::Audio::Clip clip;
    const Bytes bytes = fm_test::S16(stereo);
    ASSERT_TRUE(HAL::Audio::Convert(clip, AUDIO_S16LSB, 2, 44100, bytes.data(), int32_t(bytes.size())));
    EXPECT_EQ(clip.samples, stereo);

    // 8-bit mono at half the rate: twice the frames, both sides the same level, 0xC0 -> 0x40 << 8.
    const Bytes level(2000, 0xC0);
    ASSERT_TRUE(HAL::Audio::Convert(clip, AUDIO_U8, 1, 22050, level.data(), int32_t(level.size())));
    // 2000 mono frames become 4000 at twice the rate, and two channels make 8000 values.
    EXPECT_EQ(clip.samples.size(), 2000u * 2 * 2);
    // The resampler's gain is a little below 1 and it rings for a few frames at the two edges; between
    // them the level holds to the end of the clip.
    for (size_t i = 64; i + 64 < clip.samples.size(); ++i) ASSERT_NEAR(clip.samples[i], 16384, 64) << i;
    // A sound shorter than the resampler's window is not lost either.
    const Bytes blip(100, 0x40);
    ASSERT_TRUE(HAL::Audio::Convert(clip, AUDIO_U8, 1, 22050, blip.data(), int32_t(blip.size())));
    ASSERT_EQ(clip.samples.size(), 400u);
    // Unsigned 8-bit silence is 0x80, so 0x40 is -64, and -64 * 256 is -16384. Index 200 is the
    // middle of the 400 values, as far from the ringing at both edges as possible.
    EXPECT_NEAR(clip.samples[200], -16384, 64);

    // A rate that would make a huge clip from a little data is refused before anything is made.
    const HAL::Audio::Clip before = clip;
    // 1 MiB is 524288 mono frames. From 1 Hz to 44100 Hz they would grow to about 23 billion
    // frames, or 92 GB, which no 32-bit size can hold.
    const Bytes little(1 << 20, 0);
    EXPECT_FALSE(HAL::Audio::Convert(clip, AUDIO_S16LSB, 1, 1, little.data(), int32_t(little.size())));
    EXPECT_FALSE(HAL::Audio::Convert(clip, AUDIO_S16LSB, 0, 44100, little.data(), int32_t(little.size())));
    // Both refusals leave the samples of the last good conversion in place.
    EXPECT_EQ(clip.samples, before.samples);
}

TEST_F(AudioClips, ASoundIdIsLoadedFromTheFirstArchiveThatHasItOnce) {
    const std::vector<int16_t> five = {10, 20, 30, 40};
    const std::vector<int16_t> eight = {-5, 5};
    HAL::DrsArchive first = fm_test::ArchiveOf({
        {5, fm_test::WavOf(1, 2, 44100, 16, fm_test::S16(five))},
        {6, Bytes{'n', 'o', 'p', 'e'}},
        {7, fm_test::WavOf(1, 2, 44100, 16, fm_test::S16({1, 2, 3, 4, 5, 6}), 1 << 20)},
        {10, fm_test::WavOf(1, 2, 44100, 16, {})},
    });
    HAL::DrsArchive second = fm_test::ArchiveOf({
        {6, fm_test::WavOf(1, 2, 44100, 16, fm_test::S16(five))},
        {8, fm_test::WavOf(1, 2, 44100, 16, fm_test::S16(eight))},
    });
    // The device holds the addresses of these two archives, in search order. A later assignment to
    // first is therefore seen by Load without setting the list again.
    g_device.archives = {&first, &second};

    const HAL::Audio::Clip* a = HAL::Audio::Load(5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->samples, five);
    // Comparing pointers, not samples, shows that no second clip was made.
    EXPECT_EQ(HAL::Audio::Load(5), a) << "cached";

    const HAL::Audio::Clip* b = HAL::Audio::Load(8);
    ASSERT_NE(b, nullptr) << "the second archive is searched when the first lacks the id";
    EXPECT_EQ(b->samples, eight);

    const HAL::Audio::Clip* cut = HAL::Audio::Load(7);
    ASSERT_NE(cut, nullptr) << "a data chunk that promises more plays what is there";
    EXPECT_EQ(cut->samples, (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));

    // ReadWav accepts a file with an empty data chunk, but there is nothing to play, so Load
    // answers as for a missing sound.
    EXPECT_EQ(HAL::Audio::Load(10), nullptr) << "a WAV without samples";

    // The capture spans both calls, so a message repeated by the second one would show in the
    // comparison. The second archive has a good WAV under id 6, which makes null proof that the
    // search stopped at the first.
    testing::internal::CaptureStderr();
    EXPECT_EQ(HAL::Audio::Load(6), nullptr) << "the first archive with the id decides, even when malformed";
    EXPECT_EQ(HAL::Audio::Load(6), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "[Audio] Sound 6: not a wave file\n") << "said once";

    EXPECT_EQ(HAL::Audio::Load(9), nullptr);
    // Id 9 now exists in the first archive, yet the earlier miss still stands. This also takes id
    // 5 out of the archives, so the Load(5) calls further down can be answered only from the
    // cache.
    first = fm_test::ArchiveOf({{9, fm_test::WavOf(1, 2, 44100, 16, fm_test::S16(five))}});
    EXPECT_EQ(HAL::Audio::Load(9), nullptr) << "a missing id is looked for once";
    EXPECT_EQ(HAL::Audio::Load(-1), nullptr);

    // Every voice that plays a cached clip keeps it while more ids are loaded (the cache never moves them).
    ASSERT_TRUE(HAL::Audio::Start(a, 5, 1.0f, 0.0f));
    // 400 further ids, none of them in an archive, are looked up to make the cache grow while the
    // voice holds its pointer.
    for (int id = 1000; id < 1400; ++id) HAL::Audio::Load(id);
    EXPECT_EQ(g_device.voices[0].clip, HAL::Audio::Load(5));
    // Reading through the voice's own pointer would show a clip that was freed or overwritten,
    // which the address alone might not.
    EXPECT_EQ(g_device.voices[0].clip->samples, five);
}

} // namespace
