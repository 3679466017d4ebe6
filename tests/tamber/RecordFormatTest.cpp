/*
 * Checks player colours, sounds with their items, and terrain restrictions against byte layouts
 * stated here by version number. Length helpers give the expected size, fixtures give filled
 * records, and expectFormatConsistent sizes, writes, reads and rewrites a record against that
 * length. Further tests cut the input short, pin single fields and their narrowing, and match
 * comparison messages. The terrain count is static state shared by all restrictions: it must be
 * set before one is built or read, and the tests that change it put it back to 0.
 */
#include "tests/tamber/Support.h"
#include "tests/tamber/RecordBytes.h"

#include "deps/tamberutils/src/dat/PlayerColour.h"
#include "deps/tamberutils/src/dat/Sound.h"
#include "deps/tamberutils/src/dat/SoundItem.h"
#include "deps/tamberutils/src/dat/TerrainRestriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <regex>

using namespace tamber_test;
using tamber::PlayerColour;
using tamber::Sound;
using tamber::SoundItem;
using tamber::TerrainRestriction;

namespace {

using tambertest::kVersions;

using tambertest::V;

// Byte lengths as the formats' summaries state them, by version number.
size_t soundHeadBytes(int v) { return v == 0 ? 6 : (v == 15 || (v >= 34 && v <= 40)) ? 12 : 10; }
// The name's length counts only in versions 8 to 15 and 24 to 40; elsewhere the name has a fixed
// field and the argument is ignored. A nine-character name makes 19 bytes in version 10, but any
// name makes 23 in version 19.
size_t soundItemBytes(int v, size_t nameLength) {
    if (v == 0) return 17;
    if (v <= 7) return 19;
    if (v <= 15) return 10 + nameLength;
    if (v <= 23) return 23;
    if (v <= 40) return 14 + nameLength;
    return 37;
}
// The short form is one 4-byte multiplier for each terrain; the long form adds four 4-byte pass
// graphic values, 4 + 16 = 20. For 32 terrains that is 128 or 640 bytes.
size_t restrictionBytes(int v, size_t terrains) { return (v <= 10 || v == 16) ? 4 * terrains : 20 * terrains; }

// The numbers fit the early layout, which keeps the id in 16 bits and PaletteBase in one byte; 200
// fits that byte only when it is read as unsigned.
PlayerColour colourFixture() {
    PlayerColour c;
    c.ID = 7;
    c.PaletteBase = 200;
    c.PlayerColorBase = 3;
    c.UnitOutlineColor = 4;
    c.UnitSelectionColor1 = 5;
    c.UnitSelectionColor2 = 6;
    c.MinimapColor2 = 8;
    c.MinimapColor3 = 9;
    c.StatisticsText = 10;
    c.Name = "Crimson";
    c.ResourceID = 321;
    c.Type = 2;
    return c;
}

// The name lengths 9, 13 and 1 are summed by hand in the size test, so a changed name needs a
// changed sum there. The second name fills a 13-byte field exactly and leaves no room for a NUL.
Sound soundFixture() {
    Sound s;
    s.ID = 12;
    s.PlayDelay = 3;
    s.CacheTime = 123456;
    s.TotalProbability = 77;
    const char* names[] = {"shout.wav", "thirteen_char", "x"};
    for (int i = 0; i < 3; ++i) {
        SoundItem item;
        item.FileName = names[i];
        item.ResourceID = 5000 + i;
        item.Probability = static_cast<int16_t>(30 + i);
        item.Civilization = static_cast<int16_t>(i);
        item.IconSet = static_cast<int16_t>(-i);
        s.Items.push_back(item);
    }
    return s;
}

// The count is set before the record is built because the loop indexes arrays whose length comes
// from it. It stays set on return, and callers rely on that when they build a second record to
// read into.
TerrainRestriction restrictionFixture(uint16_t terrains) {
    TerrainRestriction::setTerrainCount(terrains);
    TerrainRestriction r;
    for (uint16_t i = 0; i < terrains; ++i) {
        r.PassableBuildableDmgMultiplier[i] = 0.25f * i;
        r.TerrainPassGraphics[i].ExitTileSpriteID = 100 + i;
        r.TerrainPassGraphics[i].OtherTileSpriteID = 200 + i;
        r.TerrainPassGraphics[i].WalkTileSpriteID = 300 + i;
        r.TerrainPassGraphics[i].WalkSpriteRate = 400 + i;
    }
    return r;
}

// Size computed, bytes written and bytes read agree with the stated length, and the bytes read
// write back the same.
template <typename R> void expectFormatConsistent(R record, int v, size_t want, const char* what) {
    SCOPED_TRACE(testing::Message() << what << " in version " << v);
    // The version comes first because the size depends on it. The record is a copy, so values
    // narrowed by the write do not reach the caller's fixture.
    record.setGameVersion(V(v));
    EXPECT_EQ(record.objectSize(), want);
    const std::string bytes = written(record, V(v));
    EXPECT_EQ(bytes.size(), want);
    // A restriction built here takes its length from the terrain count in force, which therefore
    // has to match the record that was written.
    R back;
    EXPECT_EQ(readFrom(back, bytes, V(v)), want);
    EXPECT_EQ(written(back, V(v)), bytes);
}

TEST(RecordFormats, SizeWriteAndReadAgreeInEveryVersion) {
    const size_t debugLengths = 9 + 13 + 1; // the three item names
    for (int v = 0; v < kVersions; ++v) {
        // The length is 36 in every version: nine int32 values in the later layout, 30 + 2 + 2 + 1
        // + 1 in the early one.
        expectFormatConsistent(colourFixture(), v, 36, "player colour");
        // These ranges must match the branches of soundItemBytes that add the name's length.
        const bool debug = (v >= 8 && v <= 15) || (v >= 24 && v <= 40);
        // The names differ in length, so the items are sized with an empty name and the 23
        // characters are added once. Version 15 gives 12 + 3 * 10 + 23 = 65 bytes, version 19
        // gives 10 + 3 * 23 = 79.
        const size_t items = debug ? 3 * soundItemBytes(v, 0) + debugLengths : 3 * soundItemBytes(v, 0);
        expectFormatConsistent(soundFixture(), v, soundHeadBytes(v) + items, "sound with three items");
        expectFormatConsistent(Sound(), v, soundHeadBytes(v), "sound with no items");
        for (uint16_t terrains : {0, 1, 32}) {
            const TerrainRestriction r = restrictionFixture(terrains);
            expectFormatConsistent(r, v, restrictionBytes(v, terrains), "terrain restriction");
        }
    }
    TerrainRestriction::setTerrainCount(0);
}

TEST(RecordFormats, InputCutAtEveryOffsetFailsCleanly) {
    for (int v = 0; v < kVersions; ++v) {
        Framed<Sound> sound;
        sound.record = soundFixture();
        Framed<PlayerColour> colour;
        colour.record = colourFixture();
        Framed<TerrainRestriction> restriction;
        // The fixture leaves the terrain count at 4, which the restrictions built inside the sweep
        // need.
        restriction.record = restrictionFixture(4);
        auto sweep = [v](auto& framed) {
            const std::string bytes = written(framed, V(v));
            // Prefixes run from empty up to two bytes short of the whole, so a 10-byte record is
            // tried with 0 to 8 bytes.
            for (size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
                // The parameter deduces to a reference, and decay_t strips it so that each cut
                // starts with a new object instead of one partly filled by the last.
                std::decay_t<decltype(framed)> back;
                bool failed = false;
                try {
                    readFrom(back, bytes.substr(0, cut), V(v));
                } catch (const std::ios_base::failure& e) {
                    const std::string text = e.what();
                    // The text must equal one of these two messages; an ios_base failure with
                    // other wording leaves the flag false, and other exception types end the test.
                    failed = text == "Premature end of input" || text == "Short read of string";
                }
                EXPECT_TRUE(failed) << "version " << v << ", cut at " << cut << " of " << bytes.size();
            }
        };
        sweep(sound);
        sweep(colour);
        sweep(restriction);
    }
    TerrainRestriction::setTerrainCount(0);
}

TEST(RecordFormats, PlayerColourLayouts) {
    // Version 19: nine int32 values, PaletteBase sixth; the early-only members stay untouched.
    PlayerColour c = colourFixture();
    const std::string later = written(c, GameVersion::Classic);
    std::string want;
    // The sequence is the file order, in which PaletteBase (200) comes after the selection colours
    // although it is the second member the fixture sets.
    for (int32_t x : {7, 3, 4, 5, 6, 200, 8, 9, 10}) want += le<int32_t>(x);
    EXPECT_EQ(later, want);
    PlayerColour fresh;
    readFrom(fresh, later, GameVersion::Classic);
    EXPECT_EQ(fresh.Name, "");
    EXPECT_EQ(fresh.ResourceID, 0);
    EXPECT_EQ(fresh.Type, 1);

    // Version 10: name, narrowed id and palette byte.
    const std::string early = std::string("Blue") + std::string(26, '\0') + le<uint16_t>(0xFFFF) +
                              le<int16_t>(9) + "\xFF" + "\x03";
    // The two fields filled with ones show how each is widened: the 16-bit id is signed and gives
    // -1, the palette byte is unsigned and gives 255.
    PlayerColour e;
    readFrom(e, early, GameVersion::Trial3);
    EXPECT_EQ(e.Name, "Blue");
    EXPECT_EQ(e.ID, -1);
    EXPECT_EQ(e.PaletteBase, 255);
    EXPECT_EQ(e.ResourceID, 9);
    EXPECT_EQ(e.Type, 3);

    PlayerColour wide;
    // Only the low 16 bits fit, 70000 - 65536 = 4464. The write also stores the narrowed value in
    // the record, so the ID in memory changes with it.
    wide.ID = 70000;
    // One character more than the field holds: the write cuts it at 30 and leaves no NUL, so the
    // reader has to stop at the end of the field.
    wide.Name = std::string(31, 'n');
    const std::string narrow = written(wide, GameVersion::Trial3);
    EXPECT_EQ(narrow.substr(0, 30), std::string(30, 'n'));
    EXPECT_EQ(narrow.substr(30, 2), le<int16_t>(4464));
    EXPECT_EQ(wide.ID, 4464);
    PlayerColour named;
    readFrom(named, narrow, GameVersion::Trial3);
    EXPECT_EQ(named.Name, std::string(30, 'n'));
}

TEST(RecordFormats, SoundFieldsByVersion) {
    // TotalProbability only in 15 and 34 to 40; CacheTime from version 1 on.
    for (int v = 0; v < kVersions; ++v) {
        Sound s;
        s.TotalProbability = 0x1234;
        const std::string bytes = written(s, V(v));
        const bool hasTotal = v == 15 || (v >= 34 && v <= 40);
        // The total adds two bytes behind the ten-byte head, so a length of 12 without items means
        // it was written; in version 0 the head is only 6.
        EXPECT_EQ(bytes.size() == 12, hasTotal) << v;
        if (hasTotal) {
            EXPECT_EQ(bytes.substr(10, 2), le<int16_t>(0x1234)) << v;
        }
    }
    // Version 19: 13-byte names, a 13-character one without NUL, a 14-character one cut.
    Sound s;
    s.Items.resize(2);
    s.Items[0].FileName = "abcdefghijklm";
    s.Items[1].FileName = "abcdefghijklmn";
    const std::string bytes = written(s, GameVersion::Classic);
    EXPECT_EQ(bytes.size(), 10u + 2 * 23);
    EXPECT_EQ(bytes.substr(10, 13), "abcdefghijklm");
    Sound back;
    readFrom(back, bytes, GameVersion::Classic);
    EXPECT_EQ(back.Items[0].FileName, "abcdefghijklm");
    EXPECT_EQ(back.Items[1].FileName, "abcdefghijklm");
    EXPECT_EQ(back.Items[0].getFileNameSize(), 13u);
    // Setting the version on the sound has to reach its items, whose name field grows from 13 to
    // 27 bytes.
    back.setGameVersion(GameVersion::SpinOff);
    EXPECT_EQ(back.Items[0].getFileNameSize(), 27u);

    // Version 0: a 16-bit resource id, sign-extended; 70000 is kept as 4464.
    SoundItem item;
    // The input is a 13-byte name, the 16-bit id and a 16-bit value, 17 bytes in all.
    readFrom(item, std::string(13, '\0') + le<uint16_t>(0xFFFF) + le<int16_t>(5), GameVersion::None);
    EXPECT_EQ(item.ResourceID, -1);
    item.ResourceID = 70000;
    EXPECT_EQ(written(item, GameVersion::None).substr(13, 2), le<int16_t>(4464));
    EXPECT_EQ(item.ResourceID, 4464);

    // Reading no items into a sound that held some empties it; items a read appends are defaults.
    Sound held = soundFixture();
    // The assignment inside the call empties s and hands it on as a named object, so the input is
    // a sound with a count of zero; the three held items must go.
    readFrom(held, written(s = Sound(), GameVersion::Classic), GameVersion::Classic);
    EXPECT_TRUE(held.Items.empty());
}

TEST(RecordFormats, SoundWithTooManyItemsIsCutToItsCount) {
    Sound s;
    // The count field has 16 bits, so 65537 is stored as 1. The write warns on stderr and shortens
    // the vector itself, which keeps the count and the items in step.
    s.Items.resize(65537);
    testing::internal::CaptureStderr();
    const std::string bytes = written(s, GameVersion::Classic);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning!: vector size differs size!65537 1\n");
    EXPECT_EQ(s.Items.size(), 1u);
    EXPECT_EQ(bytes.substr(4, 2), le<uint16_t>(1));
    EXPECT_EQ(bytes.size(), 10u + 23);
}

TEST(RecordFormats, TerrainRestrictionsFollowTheTerrainCount) {
    TerrainRestriction r = restrictionFixture(32);
    EXPECT_EQ(written(r, GameVersion::Classic).size(), 640u);
    EXPECT_EQ(written(r, GameVersion::ClassicPreview).size(), 128u);

    // Version 16 reads no pass graphics: they keep their values and their length.
    TerrainRestriction::setTerrainCount(3);
    TerrainRestriction other = restrictionFixture(3);
    TerrainRestriction::setTerrainCount(5);
    // Twenty bytes are five multipliers of four bytes, so the read follows the new count although
    // the record was built for three terrains.
    readFrom(other, std::string(20, '\0'), GameVersion::ClassicPreview);
    EXPECT_EQ(other.PassableBuildableDmgMultiplier.size(), 5u);
    ASSERT_EQ(other.TerrainPassGraphics.size(), 3u);
    EXPECT_EQ(other.TerrainPassGraphics[2].WalkSpriteRate, 402);
    // A version with pass graphics needs 5 * 20 = 100 bytes, and this read brings the second list
    // to the current count as well.
    readFrom(other, std::string(100, '\0'), GameVersion::Classic);
    EXPECT_EQ(other.TerrainPassGraphics.size(), 5u);

    // Version 41 keeps a float's bit pattern in the int32 rate and writes the same bytes back.
    TerrainRestriction::setTerrainCount(1);
    const float one = 1.0f;
    const std::string file = le<float>(0.5f) + le<int32_t>(1) + le<int32_t>(2) + le<int32_t>(3) + le<float>(one);
    TerrainRestriction f;
    readFrom(f, file, GameVersion::SpinOff);
    int32_t bits;
    // Copying the bytes gives the float's bit pattern as an integer without reading it through a
    // pointer of another type.
    std::memcpy(&bits, &one, 4);
    EXPECT_EQ(f.TerrainPassGraphics[0].WalkSpriteRate, bits);
    EXPECT_EQ(written(f, GameVersion::SpinOff), file);

    // OtherTileSpriteID is not compared.
    TerrainRestriction g = f;
    g.TerrainPassGraphics[0].OtherTileSpriteID = 99;
    EXPECT_TRUE(f.compareTo(g));
    TerrainRestriction::setTerrainCount(0);
    EXPECT_EQ(TerrainRestriction().objectSize(), 0u);
}

// Line of `needle` in a library source, for the compareTo messages.
int sourceLine(const char* file, const std::string& needle) {
    std::ifstream in(std::string(FM_SOURCE_DIR) + "/deps/tamberutils/src/dat/" + file);
    std::string line;
    // Counting starts at 1 to match the numbers in the messages, and the first match wins. Looking
    // the line up at run time lets the expected text follow the source when code moves.
    for (int n = 1; std::getline(in, line); ++n)
        if (line.find(needle) != std::string::npos) return n;
    // Also reached when the source cannot be opened; the expected message then holds -1 and the
    // case fails.
    return -1;
}

TEST(RecordFormats, ComparisonMessages) {
    struct Case { std::function<bool()> compare; std::string want; };
    const std::string src = "../deps/tamberutils/src/dat/";
    // A nested difference prints the inner line first, so an item's FileName line precedes the
    // Items line of its sound. Type is printed as a character, so the default 1 appears as the
    // byte \x01.
    const Case cases[] = {
        {[] { Sound a, b; b.PlayDelay = 4; return a.compareTo(b); },
         "PlayDelay differs in " + src + "Sound:" + std::to_string(sourceLine("Sound.cpp", "TAMBER_COMPARE(PlayDelay)")) +
             " (0 vs. other 4)\n"},
        {[] { Sound a, b; b.Items.resize(2); return a.compareTo(b); },
         "Items size differs, this 0 vs 2 at " + src + "Sound:" +
             std::to_string(sourceLine("Sound.cpp", "TAMBER_COMPARE_VECTOR(Items)")) + "\n"},
        {[] { Sound a, b; a.Items.resize(1); b.Items.resize(1); b.Items[0].FileName = "z"; return a.compareTo(b); },
         "FileName differs in " + src + "SoundItem:" +
             std::to_string(sourceLine("SoundItem.cpp", "TAMBER_COMPARE(FileName)")) + " ( vs. other z)\n" +
             "Items vector differs in " + src + "Sound:" +
             std::to_string(sourceLine("Sound.cpp", "TAMBER_COMPARE_VECTOR(Items)")) + "\n"},
        {[] { PlayerColour a, b; b.Type = 'A'; return a.compareTo(b); },
         "Type differs in " + src + "PlayerColour:" + std::to_string(sourceLine("PlayerColour.cpp", "TAMBER_COMPARE(Type)")) +
             " (\x01 vs. other A)\n"},
        {[] {
             TerrainRestriction::setTerrainCount(2);
             TerrainRestriction a, b;
             // NaN is not equal to itself, so two restrictions holding the same NaN must still be
             // reported as different.
             a.PassableBuildableDmgMultiplier[1] = b.PassableBuildableDmgMultiplier[1] = std::nanf("");
             // Both records got their length when they were built, so the shared count can go back
             // to 0 before they are compared.
             TerrainRestriction::setTerrainCount(0);
             return a.compareTo(b);
         },
         "PassableBuildableDmgMultiplier vector differs in " + src + "TerrainRestriction:" +
             std::to_string(sourceLine("TerrainRestriction.cpp", "TAMBER_COMPARE_VECTOR(PassableBuildableDmgMultiplier)")) +
             "\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.compare());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.want);
    }
    const Sound a = soundFixture();
    EXPECT_TRUE(a.compareTo(soundFixture()));
    EXPECT_TRUE(colourFixture().compareTo(colourFixture()));
}

} // namespace
