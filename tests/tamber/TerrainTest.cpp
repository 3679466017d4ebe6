/*
 * Checks single terrain records: their round trip, their version-dependent sizes, narrowed fields,
 * border lists of the wrong length, full-width names and comparison messages. Expected bytes come
 * from the helpers in TerrainBytes.h, which do not use the library's writer. The number of
 * terrains is shared state held by the Terrain class, so the test that overrides it must put it
 * back before other tests run.
 */
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "deps/tamberutils/src/dat/Terrain.h"
#include "tests/tamber/TerrainBytes.h"

namespace {

using tamber::Terrain;
using tambertest::Bytes;
using tambertest::V;

TEST(Terrain, RoundTripsEveryVersionWithEachFieldInPlace)
{
    for (int v = 0; v <= 42; ++v) {
        // A seed other than 0 moves the values away from the plain constants of the helper.
        const Terrain expected = tambertest::makeTerrain(v, 3);
        const std::string bytes = tambertest::encodeTerrain(expected, v);
        Terrain read;
        tambertest::expectRoundTrip(read, v, bytes);
        EXPECT_TRUE(tambertest::same(read, expected)) << "version " << v;
    }
}

TEST(Terrain, CountsAndSizesByVersion)
{
    // Rows stand on both sides of the changes in count. Version 21 is the exception where the two
    // numbers part: 252 terrains but 42 borders.
    const struct {
        int version;
        uint16_t terrains;
        uint16_t borders;
    } cases[] = {{0, 32, 32}, {8, 32, 32}, {9, 96, 96}, {15, 96, 96}, {16, 32, 32}, {19, 32, 32}, {20, 42, 42},
                 {21, 252, 42}, {22, 42, 42}, {23, 100, 100}, {24, 110, 110}, {30, 110, 110}, {31, 200, 200},
                 {40, 200, 200}, {41, 55, 55}, {42, 55, 55}};
    for (const auto& c : cases) {
        EXPECT_EQ(Terrain::getTerrainCount(V(c.version)), c.terrains) << c.version;
        EXPECT_EQ(Terrain::getBorderCount(V(c.version)), c.borders) << c.version;
    }

    Terrain classic;
    classic.setGameVersion(tamber::GameVersion::Classic);
    EXPECT_EQ(classic.Borders.size(), 32u);
    EXPECT_EQ(classic.objectSize(), 416u);
    EXPECT_EQ(tambertest::written(classic).size(), 416u);
    Terrain expansion;
    expansion.setGameVersion(tamber::GameVersion::Expansion);
    // Ten borders more than Classic, 42 against 32, at 2 bytes each: 416 + 20 = 436.
    EXPECT_EQ(expansion.objectSize(), 436u);
    EXPECT_EQ(classic.getNameSize(), 13u);
    Terrain spinOff;
    spinOff.setGameVersion(tamber::GameVersion::SpinOff);
    EXPECT_EQ(spinOff.getNameSize(), 17u);
}

TEST(Terrain, OverriddenTerrainCount)
{
    // The override is static and applies to later calls for other records as well, not just to one
    // object.
    Terrain::setTerrainCount(5);
    EXPECT_EQ(Terrain::getTerrainCount(tamber::GameVersion::Classic), 5);
    EXPECT_EQ(Terrain::getBorderCount(tamber::GameVersion::Classic), 5);
    // This version has a fixed border count that the override does not reach.
    EXPECT_EQ(Terrain::getBorderCount(tamber::GameVersion::ExpansionTerrainPatch), 42);
    Terrain t;
    t.setGameVersion(tamber::GameVersion::Classic);
    // Five border ids instead of 32 save 27 * 2 = 54 bytes, which leaves 362.
    EXPECT_EQ(t.objectSize(), 416u - 27 * 2);
    // Zero ends the override. Without this line, tests run later in the same process would still
    // see 5 terrains.
    Terrain::setTerrainCount(0);
}

TEST(Terrain, TrialVersionsNarrowBlendFields)
{
    Terrain source = tambertest::makeTerrain(12);
    std::string bytes = tambertest::encodeTerrain(source, 12);
    bytes[8] = '\xFF', bytes[9] = '\xFF';  // BlendPriority: 2 flags, IsWater, HideInEditor, StringID first
    Terrain read;
    tambertest::readAll(read, 12, bytes);
    // The two bytes FF FF are read as a signed 16-bit value and widened, giving -1 and not 65535.
    EXPECT_EQ(read.BlendPriority, -1);

    read.BlendPriority = 70000;
    const std::string out = tambertest::written(read);
    // Writing narrows the field in the object too: 70000 - 65536 = 4464, which is 0x1170 and
    // appears as the bytes 70 11.
    EXPECT_EQ(read.BlendPriority, 4464);
    EXPECT_EQ(out.substr(8, 2), std::string("\x70\x11", 2));
}

TEST(Terrain, Version21BordersAreNotSizedByTheVersion)
{
    Terrain t;
    t.Borders.resize(7);
    // In other versions this call sizes the list; here the seven entries must survive it.
    t.setGameVersion(tamber::GameVersion::ExpansionTerrainPatch);
    EXPECT_EQ(t.Borders.size(), 7u);

    // Reading takes 42 entries although the version has 252 terrains.
    const Terrain expected = [] {
        Terrain e = tambertest::makeTerrain(21);
        for (int i = 0; i < 42; ++i)
            e.Borders[i] = static_cast<int16_t>(600 + i);
        return e;
    }();
    Terrain read;
    testing::internal::CaptureStderr();
    tambertest::expectRoundTrip(read, 21, tambertest::encodeTerrain(expected, 21));
    // A list of 42 is the regular case for this version, so neither reading nor writing it may
    // report anything.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(tambertest::same(read, expected));
}

TEST(Terrain, UnsizedBordersAreWrittenSoTheyReadBack)
{
    // A fresh version-21 terrain holds no border ids at all.
    Terrain fresh;
    fresh.setGameVersion(tamber::GameVersion::ExpansionTerrainPatch);
    ASSERT_TRUE(fresh.Borders.empty());
    // Taken while the list is still empty, so the size must already include the 42 ids that the
    // write will pad in.
    const uint64_t size = fresh.objectSize();
    testing::internal::CaptureStderr();
    const std::string bytes = tambertest::written(fresh);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid number of borders, expected 42 but have 0\n");
    EXPECT_EQ(bytes.size(), size);
    Terrain back;
    tambertest::expectRoundTrip(back, 21, bytes);
    EXPECT_EQ(back.Borders, std::vector<int16_t>(42, 0));

    // A version-19 terrain one border short: reported, padded with 0, and the rest still in place.
    Terrain shortOne = tambertest::makeTerrain(19);
    shortOne.Borders.pop_back();
    testing::internal::CaptureStderr();
    const std::string out = tambertest::written(shortOne);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid number of borders, expected 32 but have 31\n");
    EXPECT_EQ(out.size(), 416u);
    Terrain again;
    tambertest::readAll(again, 19, out);
    EXPECT_EQ(again.Borders.back(), 0);
    // The last real entry keeps its place: 5000 + 30 with seed 0.
    EXPECT_EQ(again.Borders[30], 5030);
    // Phantom is the final field of the record, so its value shows that the padding kept
    // everything after the list aligned.
    EXPECT_EQ(again.Phantom, 34);
}

TEST(Terrain, NameOfTheFullWidthHasNoTerminator)
{
    Terrain t;
    t.setGameVersion(tamber::GameVersion::Classic);
    t.Name = "thirteen-char";
    const std::string bytes = tambertest::written(t);
    // The name starts after the two flag bytes and uses all 13 bytes of its field, so the read has
    // to stop at the width and cannot wait for a NUL.
    EXPECT_EQ(bytes.substr(2, 13), "thirteen-char");
    Terrain back;
    tambertest::readAll(back, 19, bytes);
    EXPECT_EQ(back.Name, "thirteen-char");
}

TEST(Terrain, CompareMessages)
{
    const Terrain a = tambertest::makeTerrain(19);
    Terrain b = a;
    // The fixture's value is 17, printed as the character \x11, because these fields are shown as
    // characters and not as numbers.
    b.CliffColors.second = 'B';
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.compareTo(b));
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::MatchesRegex("CliffColors differs in \\.\\./deps/tamberutils/src/dat/Terrain:[0-9]+ "
                                      "\\(this second \x11 vs\\. other B\\)\n"));
    b = a;
    // The old value is 1002 + 3 * 4 = 1014. The element reports its own field first, then the
    // terrain names the vector that holds it.
    b.ElevationGraphics[4].ShapeID = 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.compareTo(b));
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::MatchesRegex("ShapeID differs in \\.\\./deps/tamberutils/src/dat/TerrainCommon:[0-9]+ "
                                      "\\(1014 vs\\. other 1\\)\nElevationGraphics vector differs in "
                                      "\\.\\./deps/tamberutils/src/dat/Terrain:[0-9]+\n"));
    b = a;
    // Lists of different length are reported by size alone, with no message about single entries.
    b.Borders.resize(3);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.compareTo(b));
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::MatchesRegex("Borders size differs, this 32 vs 3 at \\.\\./deps/tamberutils/src/dat/"
                                      "Terrain:[0-9]+\n"));
}

} // namespace
