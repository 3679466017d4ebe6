/*
 * Pins the byte format of a random map section by building the bytes by hand and comparing them
 * with what RandomMaps reads, sizes and writes. The encode helpers put the headers of all maps
 * first and their data forms after them. A map answers one call in header form and the next in
 * data form, with HeaderDone telling which is due, so the number and order of calls matter.
 * Further tests cover copies that differ, the early opaque blocks, impossible counts and the
 * comparison messages.
 */
#include <ios>
#include <sstream>

#include <gtest/gtest.h>

#include "deps/tamberutils/src/dat/RandomMap.h"
#include "tests/tamber/RecordBytes.h"

namespace {

using tamber::MapInfo;
using tamber::RandomMaps;
using tambertest::Bytes;
using tambertest::V;

// A map whose every field and list entry holds its own value, derived from `seed`.
MapInfo makeMap(int seed)
{
    // Seeds set the maps 1000 apart, so makeMap(1) has MapID 1001 and makeMap(2) has 2001, and
    // data read into the wrong map shows up.
    const int k = 1000 * seed;
    MapInfo m;
    m.MapID = k + 1, m.BorderSouthWest = k + 2, m.BorderNorthWest = k + 3, m.BorderNorthEast = k + 4;
    m.BorderSouthEast = k + 5, m.BorderUsage = k + 6, m.WaterShape = k + 7, m.BaseTerrain = k + 8;
    m.LandCoverage = k + 9, m.UnusedID = k + 10, m.MapLandsPtr = k + 11, m.MapTerrainsPtr = k + 12;
    m.MapUnitsPtr = k + 13, m.MapElevationsPtr = k + 14;
    for (int i = 0; i < 2; ++i) {
        // Entries start 20 apart, more than the 15 offsets (0 to 14) a land uses, so the two lands
        // of seed 1 cover 1100 to 1114 and 1120 to 1134.
        const int b = k + 100 + 20 * i;
        tamber::MapLand l;
        l.LandID = b, l.Terrain = b + 1, l.LandSpacing = b + 2, l.BaseSize = b + 3;
        // The int8_t fields cannot hold b, which is at least 1100 for the seeds used here, so they
        // take small numbers that still differ between the two entries.
        l.Zone = static_cast<int8_t>(4 + i), l.PlacementType = static_cast<int8_t>(5 + i);
        l.Padding1 = static_cast<int16_t>(b + 6), l.BaseX = b + 7, l.BaseY = b + 8;
        l.LandProportion = static_cast<int8_t>(9 + i), l.ByPlayerFlag = static_cast<int8_t>(10 + i);
        l.Padding2 = static_cast<int16_t>(b + 11), l.StartAreaRadius = b + 12, l.TerrainEdgeFade = b + 13;
        l.Clumpiness = b + 14;
        m.MapLands.push_back(l);
        tamber::MapUnit u;
        u.Unit = b + 200, u.HostTerrain = b + 201, u.GroupPlacing = static_cast<int8_t>(2 + i);
        u.ScaleFlag = static_cast<int8_t>(3 + i), u.Padding1 = static_cast<int16_t>(b + 204);
        u.ObjectsPerGroup = b + 205, u.Fluctuation = b + 206, u.GroupsPerPlayer = b + 207, u.GroupArea = b + 208;
        u.PlayerID = b + 209, u.SetPlaceForAllPlayers = b + 210, u.MinDistanceToPlayers = b + 211;
        u.MaxDistanceToPlayers = b + 212;
        m.MapUnits.push_back(u);
    }
    // One terrain and one elevation against two lands and two units makes the counts 2, 1, 2, 1,
    // so a count paired with the neighbouring list is noticed.
    tamber::MapTerrain t;
    t.Proportion = k + 300, t.Terrain = k + 301, t.ClumpCount = k + 302, t.EdgeSpacing = k + 303;
    t.PlacementTerrain = k + 304, t.Clumpiness = k + 305;
    m.MapTerrains.push_back(t);
    tamber::MapElevation e;
    e.Proportion = k + 400, e.Terrain = k + 401, e.ClumpCount = k + 402, e.BaseTerrain = k + 403;
    e.BaseElevation = k + 404, e.TileSpacing = k + 405;
    m.MapElevations.push_back(e);
    return m;
}

// Nine int32 values, 36 bytes, that both forms of a map share. MapID is left out because only the
// header form carries it, so the data pass has to keep the MapID already read.
void encodeHeadValues(Bytes& b, const MapInfo& m)
{
    b.i32(m.BorderSouthWest).i32(m.BorderNorthWest).i32(m.BorderNorthEast).i32(m.BorderSouthEast);
    b.i32(m.BorderUsage).i32(m.WaterShape).i32(m.BaseTerrain).i32(m.LandCoverage).i32(m.UnusedID);
}

// The fixed length is 4 + 36 + 4 * 8 = 72 bytes. Lists appear here only as counts, never as
// entries, which lets a test write a header whose count disagrees with the data form.
void encodeHeader(Bytes& b, const MapInfo& m)
{
    b.i32(m.MapID);
    encodeHeadValues(b, m);
    b.u32(static_cast<uint32_t>(m.MapLands.size())).i32(m.MapLandsPtr);
    b.u32(static_cast<uint32_t>(m.MapTerrains.size())).i32(m.MapTerrainsPtr);
    b.u32(static_cast<uint32_t>(m.MapUnits.size())).i32(m.MapUnitsPtr);
    b.u32(static_cast<uint32_t>(m.MapElevations.size())).i32(m.MapElevationsPtr);
}

// Without MapID the fixed part is 36 + 32 = 68 bytes. The entries follow their own count and
// pointer directly, whatever number the pointer holds: 44 bytes for a land or a unit, 24 for a
// terrain or an elevation.
void encodeData(Bytes& b, const MapInfo& m)
{
    encodeHeadValues(b, m);
    b.u32(static_cast<uint32_t>(m.MapLands.size())).i32(m.MapLandsPtr);
    for (const tamber::MapLand& l : m.MapLands)
        b.i32(l.LandID).i32(l.Terrain).i32(l.LandSpacing).i32(l.BaseSize).i8(l.Zone).i8(l.PlacementType)
            .i16(l.Padding1).i32(l.BaseX).i32(l.BaseY).i8(l.LandProportion).i8(l.ByPlayerFlag).i16(l.Padding2)
            .i32(l.StartAreaRadius).i32(l.TerrainEdgeFade).i32(l.Clumpiness);
    b.u32(static_cast<uint32_t>(m.MapTerrains.size())).i32(m.MapTerrainsPtr);
    for (const tamber::MapTerrain& t : m.MapTerrains)
        b.i32(t.Proportion).i32(t.Terrain).i32(t.ClumpCount).i32(t.EdgeSpacing).i32(t.PlacementTerrain).i32(t.Clumpiness);
    b.u32(static_cast<uint32_t>(m.MapUnits.size())).i32(m.MapUnitsPtr);
    for (const tamber::MapUnit& u : m.MapUnits)
        b.i32(u.Unit).i32(u.HostTerrain).i8(u.GroupPlacing).i8(u.ScaleFlag).i16(u.Padding1).i32(u.ObjectsPerGroup)
            .i32(u.Fluctuation).i32(u.GroupsPerPlayer).i32(u.GroupArea).i32(u.PlayerID).i32(u.SetPlaceForAllPlayers)
            .i32(u.MinDistanceToPlayers).i32(u.MaxDistanceToPlayers);
    b.u32(static_cast<uint32_t>(m.MapElevations.size())).i32(m.MapElevationsPtr);
    for (const tamber::MapElevation& e : m.MapElevations)
        b.i32(e.Proportion).i32(e.Terrain).i32(e.ClumpCount).i32(e.BaseTerrain).i32(e.BaseElevation).i32(e.TileSpacing);
}

std::string encodeSection(const RandomMaps& s)
{
    Bytes b;
    b.u32(static_cast<uint32_t>(s.Maps.size())).i32(s.RandomMapsPtr);
    for (const MapInfo& m : s.Maps)
        encodeHeader(b, m);
    // This must stay a second loop: two maps are laid out as header 1, header 2, data 1, data 2,
    // and merging the loops would interleave them.
    for (const MapInfo& m : s.Maps)
        encodeData(b, m);
    return b.data;
}

// True when no map is halfway between its two forms, and also for a section without maps. A map
// with HeaderDone set would start the next operation with its data form.
bool allHeadersNext(const RandomMaps& s)
{
    for (const MapInfo& m : s.Maps)
        if (m.HeaderDone)
            return false;
    return true;
}

TEST(RandomMaps, RoundTripsInTwoPassesWithEachFieldInPlace)
{
    RandomMaps expected;
    expected.RandomMapsPtr = 4242;
    expected.Maps = {makeMap(1), makeMap(2)};
    const std::string bytes = encodeSection(expected);
    // The three versions are held against the same byte string, so the layout may not vary between
    // them.
    for (int v : {5, 19, 42}) {
        RandomMaps read;
        tambertest::readAll(read, v, bytes);
        // Reading, sizing and writing each pass over every map twice, so the flags have to be back
        // at the header form before the next operation starts.
        EXPECT_TRUE(allHeadersNext(read));
        EXPECT_TRUE(tambertest::same(read, expected)) << "version " << v;
        EXPECT_EQ(read.objectSize(), bytes.size());
        EXPECT_TRUE(allHeadersNext(read));
        EXPECT_EQ(tambertest::written(read), bytes);
        EXPECT_TRUE(allHeadersNext(read));
    }
}

TEST(RandomMaps, SizesOfEmptyMaps)
{
    MapInfo alone;
    alone.setGameVersion(tamber::GameVersion::Classic);
    // The repeated call is deliberate: each one sizes a single form and flips HeaderDone, so
    // adding or dropping a call would shift the results that follow.
    EXPECT_EQ(alone.objectSize(), 72u);  // header form
    EXPECT_EQ(alone.objectSize(), 68u);  // then the data form
    EXPECT_FALSE(alone.HeaderDone);

    MapInfo full = makeMap(1);
    full.setGameVersion(tamber::GameVersion::Classic);
    EXPECT_EQ(full.objectSize(), 72u);
    // Two lands, one terrain, two units and one elevation bring the data form to 292 bytes, while
    // the header form stays at 72.
    EXPECT_EQ(full.objectSize(), 68u + 2 * 44 + 24 + 2 * 44 + 24);

    RandomMaps section;
    section.Maps.resize(1);
    section.setGameVersion(tamber::GameVersion::Classic);
    // The section sizes both forms of its one map in a single call: 8 bytes of count and pointer,
    // then 72 + 68.
    EXPECT_EQ(section.objectSize(), 148u);
    EXPECT_EQ(tambertest::written(section).size(), 148u);
}

TEST(RandomMaps, DataCopyWinsWhenTheTwoCopiesDiffer)
{
    RandomMaps source;
    source.Maps = {makeMap(1)};
    MapInfo header = source.Maps[0];
    // The data copy holds 1006 here, so the value read back tells which copy was kept.
    header.BorderUsage = -77;
    header.MapLands.resize(5);  // the header copy's count says 5, the data copy's 2
    Bytes b;
    b.u32(1).i32(source.RandomMapsPtr);
    encodeHeader(b, header);
    encodeData(b, source.Maps[0]);

    RandomMaps read;
    // A reader that went by the header's count would look for five lands where two follow, and
    // would run into the bytes of the next lists.
    tambertest::readAll(read, 19, b.data);
    EXPECT_TRUE(tambertest::same(read, source));
    EXPECT_EQ(tambertest::written(read), encodeSection(source));  // both copies from the data form
}

TEST(RandomMaps, EarlyVersionsKeepOpaqueBlocks)
{
    Bytes b;
    b.u32(2);
    std::string blocks(2 * RandomMaps::kOldMapSize, '\0');
    // The pattern changes from byte to byte so that a shift shows; the cast keeps the low eight
    // bits, so index 36 gives 255 and index 37 gives 262, kept as 6.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<char>(i * 7 + 3);
    b.raw(blocks);

    RandomMaps read;
    // The early layout has no pointer after the count, so the 9 set here must survive the read.
    read.RandomMapsPtr = 9;
    tambertest::expectRoundTrip(read, 4, b.data);
    EXPECT_TRUE(read.Maps.empty());
    EXPECT_EQ(read.RandomMapsPtr, 9);
    ASSERT_EQ(read.OldMaps.size(), 2u);
    // The first byte of the second block shows that the split falls exactly at kOldMapSize.
    EXPECT_EQ(read.OldMaps[1][0], static_cast<int8_t>(blocks[RandomMaps::kOldMapSize]));

    // Version 5 is the first with the two-pass layout.
    RandomMaps five;
    five.Maps.resize(1);
    five.setGameVersion(tamber::GameVersion::FirstBeta);
    EXPECT_EQ(five.objectSize(), 148u);
}

// The lists have to grow as entries arrive. Allocating for the claimed count up front would
// exhaust memory or throw another exception type, and only the end-of-input failure is accepted
// here.
TEST(RandomMaps, HostileCountsFailAtTheEndOfInput)
{
    // An early section that claims four billion blocks and holds one.
    RandomMaps early;
    early.setGameVersion(tamber::GameVersion::EarlyC);
    // The temporary Bytes lives until the end of this declaration, and the stream takes its own
    // copy of the data, so the chained call leaves nothing dangling.
    std::istringstream oldIn(Bytes{}.u32(0xFFFFFFFFu).raw(std::string(RandomMaps::kOldMapSize, 'x')).data);
    EXPECT_THROW(early.readObject(oldIn), std::ios_base::failure);
    EXPECT_LE(early.OldMaps.size(), 2u);  // the block that arrived and the one cut short

    // A map whose data form claims four billion lands.
    MapInfo m;
    Bytes b;
    b.u32(1).i32(0);
    encodeHeader(b, m);
    encodeHeadValues(b, m);
    // One whole 44-byte land follows the count, so the first land can be read and the second meets
    // the end of input, which gives the limit of two below.
    b.u32(0xFFFFFFFFu).i32(0).raw(std::string(44, '\1'));
    RandomMaps section;
    section.setGameVersion(tamber::GameVersion::Classic);
    std::istringstream in(b.data);
    EXPECT_THROW(section.readObject(in), std::ios_base::failure);
    // The header pass had already finished, so the map itself stays in the section after the
    // failure.
    ASSERT_EQ(section.Maps.size(), 1u);
    EXPECT_LE(section.Maps[0].MapLands.size(), 2u);
}

TEST(RandomMaps, CompareNamesTheFirstDifference)
{
    RandomMaps a;
    a.Maps = {makeMap(1)};
    RandomMaps b = a;
    // The second unit of seed 1 starts from 1120, so its GroupArea is 1120 + 208 = 1328, the
    // number the message must show.
    b.Maps[0].MapUnits[1].GroupArea = 5;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.compareTo(b));
    // The expected text stops at the colon because a source line number follows it. Messages run
    // from the inside out: the field, then the MapUnits vector, then the Maps vector.
    const std::string expected = "GroupArea differs in ../deps/tamberutils/src/dat/RandomMap:";
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    EXPECT_NE(out.find("(1328 vs. other 5)\nMapUnits vector differs in ../deps/tamberutils/src/dat/RandomMap:"),
              std::string::npos) << out;
    EXPECT_NE(out.find("\nMaps vector differs in "), std::string::npos) << out;
}

} // namespace
