/*
 * Checks how a Graphic is read, written, measured and compared across game versions 0 to 42.
 * makeGraphic fills a graphic with distinct values and encode lays it out by hand, so the expected
 * bytes do not come from the code under test. The round-trip tests feed those bytes to the reader
 * and compare the result with the source. Other tests pin what a write changes in the object
 * itself: angle sounds resized to AngleCount, the two durations reconciled, and a wide SLP cut to
 * 16 bits in version 0.
 */
#include <cmath>
#include <limits>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "deps/tamberutils/src/dat/Graphic.h"
#include "tests/tamber/RecordBytes.h"

namespace {

using tamber::Graphic;
using tamber::GraphicAngleSound;
using tamber::GraphicDelta;
using tambertest::Bytes;
using tambertest::V;

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }
// Names take their characters plus 4 bytes each in these versions. In 0-7, 16-23 and from 41 on
// they fill fixed widths instead, so the two ranges must stay apart.
bool graphicDebugNames(int v) { return in(v, 8, 15) || in(v, 24, 40); }
bool wwise(int v) { return in(v, 26, 40); }

// Every field the version carries holds its own value; the others keep their defaults.
Graphic makeGraphic(int v)
{
    Graphic g;
    g.Name = "graphic-name";
    g.FileName = "sprite";
    // Set only where the version stores it: a value the bytes cannot carry would be missing after
    // the read, and the comparison with the source would fail.
    if (in(v, 28, 40))
        g.ParticleEffectName = "sparks";
    if (in(v, 10, 15))
        g.FirstFrame = 7;
    // Version 0 stores 16 bits, so its value must fit them. The larger one needs more than 16 bits
    // and would expose a reader that takes too few.
    g.SLP = v == 0 ? -12345 : 1234567;
    g.IsLoaded = 1;
    g.OldColorFlag = 2;
    g.Layer = 3;
    g.PlayerColor = 4;
    g.Rainbow = 5;
    g.TransparentSelection = 6;
    g.Coordinates[0] = 11, g.Coordinates[1] = 12, g.Coordinates[2] = 13, g.Coordinates[3] = 14;
    g.SoundID = 15;
    if (wwise(v))
        g.WwiseSoundID = 0xA1B2C3D4u;
    g.AngleSoundsUsed = 1;
    g.FrameCount = 8;
    // Must equal the number of angle sounds pushed below, because a write resizes the list to this
    // count.
    g.AngleCount = 2;
    g.SpeedMultiplier = 1.5f;
    g.FrameDuration = 0.25f;
    // Equals FrameCount times FrameDuration, 8 * 0.25. The bytes hold no animation duration, so a
    // read can restore this value only by that product.
    g.AnimationDuration = 2.0f;
    g.ReplayDelay = 3.5f;
    g.SequenceType = 16;
    g.ID = 17;
    g.MirroringMode = 18;
    if (v >= 18)
        g.EditorFlag = 19;
    // The step of 10 keeps the two entries apart: entry 0 holds 100-106 and 200-205, entry 1 holds
    // 110-116 and 210-215, so swapped fields or entries show up.
    for (int i = 0; i < 2; ++i) {
        GraphicDelta d;
        d.GraphicID = static_cast<int16_t>(100 + 10 * i), d.Padding1 = static_cast<int16_t>(101 + 10 * i);
        d.SpritePtr = 102 + 10 * i, d.OffsetX = static_cast<int16_t>(103 + 10 * i);
        d.OffsetY = static_cast<int16_t>(104 + 10 * i), d.DisplayAngle = static_cast<int16_t>(105 + 10 * i);
        d.Padding2 = static_cast<int16_t>(106 + 10 * i);
        g.Deltas.push_back(d);
        GraphicAngleSound s;
        s.FrameNum = static_cast<int16_t>(200 + 10 * i), s.SoundID = static_cast<int16_t>(201 + 10 * i);
        s.FrameNum2 = static_cast<int16_t>(202 + 10 * i), s.SoundID2 = static_cast<int16_t>(203 + 10 * i);
        s.FrameNum3 = static_cast<int16_t>(204 + 10 * i), s.SoundID3 = static_cast<int16_t>(205 + 10 * i);
        if (wwise(v)) {
            s.WwiseSoundID = 0x11110000u + i;
            s.WwiseSoundID2 = 0x22220000u + i;
            s.WwiseSoundID3 = 0x33330000u + i;
        }
        g.AngleSounds.push_back(s);
    }
    return g;
}

// The graphic's layout, field by field.
std::string encode(const Graphic& g, int v)
{
    Bytes b;
    if (graphicDebugNames(v)) {
        b.debug(g.Name).debug(g.FileName);
    } else {
        // The fixed names take 21 + 13 = 34 bytes up to version 23, and 25 + 25 = 50 from 41 on,
        // which is the whole difference between head lengths 78 and 94.
        const std::size_t wide = v > 40 ? 25 : 21;
        b.fixed(g.Name, wide).fixed(g.FileName, v > 40 ? 25 : 13);
    }
    if (in(v, 28, 40))
        b.debug(g.ParticleEffectName);
    if (in(v, 10, 15))
        b.u16(g.FirstFrame);
    if (v == 0)
        b.i16(g.SLP);
    else
        b.i32(g.SLP);
    b.i8(g.IsLoaded).i8(g.OldColorFlag).i8(g.Layer).i8(g.PlayerColor).i8(g.Rainbow).i8(g.TransparentSelection);
    for (int16_t c : g.Coordinates)
        b.i16(c);
    // The delta count sits here in the head, well ahead of the deltas, with SoundID between it and
    // the angle fields.
    b.u16(static_cast<int>(g.Deltas.size())).i16(g.SoundID);
    if (wwise(v))
        b.u32(g.WwiseSoundID);
    b.i8(g.AngleSoundsUsed).u16(g.FrameCount).u16(g.AngleCount);
    // AnimationDuration is left out on purpose, since the format has no place for it.
    b.f32(g.SpeedMultiplier).f32(g.FrameDuration).f32(g.ReplayDelay);
    b.u8(g.SequenceType).i16(g.ID).i8(g.MirroringMode);
    if (v >= 18)
        b.i8(g.EditorFlag);
    for (const GraphicDelta& d : g.Deltas)
        b.i16(d.GraphicID).i16(d.Padding1).i32(d.SpritePtr).i16(d.OffsetX).i16(d.OffsetY).i16(d.DisplayAngle).i16(d.Padding2);
    // Writes the whole list without consulting AngleCount, so a caller that sets AngleSoundsUsed
    // must keep the two equal or the bytes will not match their own count.
    if (g.AngleSoundsUsed)
        for (const GraphicAngleSound& s : g.AngleSounds) {
            // The order is uneven: the first Wwise id follows its SoundID, while the second and
            // third come before theirs. An entry takes 24 bytes here and 12 in the other versions.
            if (wwise(v))
                b.i16(s.FrameNum).i16(s.SoundID).u32(s.WwiseSoundID).i16(s.FrameNum2).u32(s.WwiseSoundID2)
                    .i16(s.SoundID2).i16(s.FrameNum3).u32(s.WwiseSoundID3).i16(s.SoundID3);
            else
                b.i16(s.FrameNum).i16(s.SoundID).i16(s.FrameNum2).i16(s.SoundID2).i16(s.FrameNum3).i16(s.SoundID3);
        }
    return b.data;
}

TEST(Graphic, RoundTripsEveryVersionWithEachFieldInPlace)
{
    for (int v = 0; v <= 42; ++v) {
        const Graphic expected = makeGraphic(v);
        const std::string bytes = encode(expected, v);
        Graphic read;
        tambertest::expectRoundTrip(read, v, bytes);
        EXPECT_TRUE(tambertest::same(read, expected)) << "version " << v;
    }
}

TEST(Graphic, HeadLengthsByVersion)
{
    // Fixed names: 75 (0), 77 (1-7, 16, 17), 78 (18-23), 94 (41, 42). Debug names: their characters
    // plus 51 (8, 9), 53 (10-15), 52 (24, 25), 56 (26, 27), 60 (28-40).
    for (int v = 0; v <= 42; ++v) {
        Graphic g;
        // The two names give the 5 characters in the sums below. The third adds 1 more, counted
        // only in versions 28-40, where the effect name is stored.
        g.Name = "ab", g.FileName = "cde", g.ParticleEffectName = "f";
        std::size_t expected = 0;
        if (v == 0) expected = 75;
        else if (in(v, 1, 7) || in(v, 16, 17)) expected = 77;
        else if (in(v, 18, 23)) expected = 78;
        else if (v >= 41) expected = 94;
        else if (in(v, 8, 9)) expected = 5 + 51;
        else if (in(v, 10, 15)) expected = 5 + 53;
        else if (in(v, 24, 25)) expected = 5 + 52;
        else if (in(v, 26, 27)) expected = 5 + 56;
        else expected = 6 + 60;
        g.setGameVersion(V(v));
        EXPECT_EQ(g.objectSize(), expected) << "version " << v;
        EXPECT_EQ(tambertest::written(g).size(), expected) << "version " << v;
    }
}

TEST(Graphic, Version19SizeGrowsWithDeltasAndAngleSounds)
{
    Graphic g;
    g.setGameVersion(tamber::GameVersion::Classic);
    EXPECT_EQ(g.objectSize(), 78u);
    g.Deltas.resize(3);
    // A delta takes 16 bytes: six 16-bit fields and the 32-bit SpritePtr.
    EXPECT_EQ(g.objectSize(), 78u + 3 * 16);
    g.AngleSoundsUsed = 1;
    g.AngleCount = 8;
    g.AngleSounds.resize(8);
    EXPECT_EQ(g.objectSize(), 78u + 3 * 16 + 96);
    EXPECT_EQ(tambertest::written(g).size(), 78u + 3 * 16 + 96);
}

TEST(Graphic, UnusedAngleSoundsAreNeitherReadNorWritten)
{
    Graphic source = makeGraphic(19);
    source.AngleSoundsUsed = 0;
    // A count of 8 with the flag at 0 shows that the flag alone decides; a reader going by the
    // count would run past the end of the bytes.
    source.AngleCount = 8;
    const std::string bytes = encode(source, 19);  // no angle sounds after the deltas
    Graphic read;
    // Entries from before the read must survive it, because an unused list is left alone and not
    // cleared.
    read.AngleSounds.resize(3);
    read.AngleSounds[2].SoundID = 77;
    tambertest::expectRoundTrip(read, 19, bytes);
    ASSERT_EQ(read.AngleSounds.size(), 3u);
    EXPECT_EQ(read.AngleSounds[2].SoundID, 77);
}

// What a write stores for FrameDuration, and both members afterwards.
struct DurationCase {
    const char* what;
    uint16_t frameCount;
    float frameDuration;
    float animationDuration;
    float written;
};

// The target is AnimationDuration divided by FrameCount, or zero without frames. The stored frame
// duration stays if it is close enough to the target: 0.1000001 against 0.1 is kept, 0.1001 is
// replaced. With 10 frames and an animation duration edited to 2.0, the write stores 0.2.
TEST(Graphic, FrameDurationOnWrite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const DurationCase cases[] = {
        {"consistent pair kept", 10, 0.1f, 1.0f, 0.1f},
        {"edited animation duration wins", 10, 0.1f, 2.0f, 0.2f},
        {"within the relative tolerance", 10, 0.1000001f, 1.0f, 0.1000001f},
        {"just outside the tolerance", 10, 0.1001f, 1.0f, 0.1f},
        {"no frames: zero", 0, 0.5f, 3.0f, 0.0f},
        {"NaN replaced by the target", 4, nan, 2.0f, 0.5f},
        {"zero with zero target kept", 5, 0.0f, 0.0f, 0.0f},
    };
    for (const DurationCase& c : cases) {
        Graphic g;
        g.setGameVersion(tamber::GameVersion::Classic);
        g.FrameCount = c.frameCount;
        g.FrameDuration = c.frameDuration;
        g.AnimationDuration = c.animationDuration;
        const std::string bytes = tambertest::written(g);
        float stored;
        // FrameDuration starts at byte 65 in this version: 34 for names, 4 for SLP, 6 single
        // bytes, 8 for coordinates, 4 for delta count and SoundID, 5 for the angle and frame
        // fields, 4 for SpeedMultiplier. Fixed-width names keep the offset steady even when empty.
        std::memcpy(&stored, bytes.data() + 65, 4);
        EXPECT_EQ(stored, c.written) << c.what;
        EXPECT_EQ(g.FrameDuration, c.written) << c.what;
        // The write recomputes this from the stored value, so without frames the 3.0 becomes 0.
        EXPECT_EQ(g.AnimationDuration, static_cast<float>(c.frameCount) * c.written) << c.what;
    }
}

TEST(Graphic, ReadDerivesAnimationDuration)
{
    Graphic source;
    source.FrameCount = 10;
    source.FrameDuration = 0.1f;
    source.AnimationDuration = 1.0f;
    Graphic read;
    // A stale value that the read has to replace with 10 * 0.1.
    read.AnimationDuration = 99.0f;
    tambertest::readAll(read, 19, encode(source, 19));
    EXPECT_EQ(read.AnimationDuration, 10.0f * 0.1f);
    EXPECT_EQ(read.AnimationDuration, 1.0f);
}

TEST(Graphic, AngleSoundCountFollowsAngleCountOnWrite)
{
    Graphic g = makeGraphic(19);
    g.setGameVersion(tamber::GameVersion::Classic);
    g.AngleCount = 3;
    g.AngleSounds.resize(5);
    // The size must follow AngleCount, not the list's length: 78 + 32 + 36 = 146 although five
    // sounds are still held.
    EXPECT_EQ(g.objectSize(), 78u + 2 * 16 + 3 * 12);  // what the write below produces
    testing::internal::CaptureStderr();
    const std::string bytes = tambertest::written(g);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: Size mismatch between angle sounds and angles!\n");
    EXPECT_EQ(bytes.size(), 78u + 2 * 16 + 3 * 12);
    ASSERT_EQ(g.AngleSounds.size(), 3u);
    // Shrinking keeps the leading entries, so entry 1 still has its 200 + 10.
    EXPECT_EQ(g.AngleSounds[1].FrameNum, 210);

    g.AngleCount = 5;  // growth copies the first entry
    testing::internal::CaptureStderr();
    tambertest::written(g);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(g.AngleSounds.size(), 5u);
    EXPECT_EQ(g.AngleSounds[4].FrameNum, 200);
}

TEST(Graphic, GrowingAnEmptyAngleSoundListGivesDefaults)
{
    Graphic g;
    g.setGameVersion(tamber::GameVersion::Classic);
    g.AngleSoundsUsed = 1;
    g.AngleCount = 2;
    EXPECT_EQ(g.objectSize(), 78u + 2 * 12);
    testing::internal::CaptureStderr();
    const std::string bytes = tambertest::written(g);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(g.AngleSounds.size(), 2u);
    // With no first entry to copy, the new ones are default sounds, whose SoundID is -1.
    EXPECT_EQ(g.AngleSounds[1].SoundID, -1);
    Graphic back;
    tambertest::expectRoundTrip(back, 19, bytes);
    EXPECT_EQ(back.AngleSounds.size(), 2u);
}

TEST(Graphic, NamesFillTheirFixedWidth)
{
    Graphic g;
    g.setGameVersion(tamber::GameVersion::Classic);
    // Names as long as their fields leave no room for a terminator, so the reader must stop at the
    // width.
    g.Name = std::string(21, 'n');
    g.FileName = std::string(13, 'f');
    Graphic back;
    tambertest::readAll(back, 19, tambertest::written(g));
    EXPECT_EQ(back.Name, g.Name);
    EXPECT_EQ(back.FileName, g.FileName);

    g.Name = std::string(22, 'n');
    tambertest::readAll(back, 19, tambertest::written(g));
    EXPECT_EQ(back.Name, std::string(21, 'n'));
}

TEST(Graphic, Version0SlpIsSixteenBits)
{
    Graphic g;
    g.setGameVersion(V(0));
    g.SLP = 70000;  // low 16 bits 4464
    const std::string bytes = tambertest::written(g);
    // The write also narrows the object: 70000 - 65536 = 4464, so memory and file agree
    // afterwards.
    EXPECT_EQ(g.SLP, 4464);
    EXPECT_EQ(bytes.size(), 75u);
    Graphic back;
    // Replaces the two SLP bytes, which follow the 34 bytes of names, to show that a negative
    // value keeps its sign when widened.
    tambertest::readAll(back, 0, Bytes{}.raw(bytes.substr(0, 34)).i16(-2).raw(bytes.substr(36)).data);
    EXPECT_EQ(back.SLP, -2);
}

TEST(Graphic, CompareNamesTheFirstDifference)
{
    Graphic a = makeGraphic(19), b = makeGraphic(19);
    b.SLP = 5;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.compareTo(b));
    // The pattern accepts any line number, so edits to the compared sources do not break the test.
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::MatchesRegex("SLP differs in \\.\\./deps/tamberutils/src/dat/Graphic:[0-9]+ "
                                      "\\(1234567 vs\\. other 5\\)\n"));

    b = a;
    b.Deltas[1].OffsetY = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.compareTo(b));
    // The element reports first, its OffsetY being 104 + 10 = 114, and then the list that contains
    // it.
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::MatchesRegex("OffsetY differs in \\.\\./deps/tamberutils/src/dat/GraphicDelta:[0-9]+ "
                                      "\\(114 vs\\. other 0\\)\nDeltas vector differs in "
                                      "\\.\\./deps/tamberutils/src/dat/Graphic:[0-9]+\n"));

    a.FrameDuration = b.FrameDuration = std::numeric_limits<float>::quiet_NaN();
    testing::internal::CaptureStdout();
    // NaN is unequal to itself, so even a graphic compared with itself differs.
    EXPECT_FALSE(a.compareTo(a));
    testing::internal::GetCapturedStdout();
}

} // namespace
