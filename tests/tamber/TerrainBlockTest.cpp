/*
 * Checks the terrain block and its border records against bytes assembled independently of the
 * library's own writer. makeBlock fills a block with recognisable values and encodeBlock lays them
 * out field by field, so a swapped, missing or misplaced field shows up when the library reads
 * those bytes. The version number decides which fields exist, how wide they are and where they
 * stand, and both helpers must apply the same conditions. Other tests cover lists that were never
 * sized or hold too many entries, and the exact lengths of single versions.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "deps/tamberutils/src/dat/TerrainBlock.h"
#include "tests/tamber/TerrainBytes.h"

namespace {

using tamber::TerrainBlock;
using tamber::TerrainBorder;
using tambertest::Bytes;
using tambertest::V;
using tambertest::within;

// Versions 32 to 40 lack more than the terrain borders: MapRowOffset and both trailing arrays are
// absent as well.
bool noBorders(int v) { return within(v, 32, 40); }

// A block of version v with a distinct value in every field the version carries.
TerrainBlock makeBlock(int v)
{
    TerrainBlock b;
    // Comes first because it sizes Terrains and the two trailing arrays, and the loops below fill
    // whatever length they find.
    b.setGameVersion(V(v));
    b.VirtualFunctionPtr = 101, b.MapPointer = 102, b.MapWidth = 103, b.MapHeight = 104;
    b.WorldWidth = 105, b.WorldHeight = 106;
    for (int i = 0; i < 19; ++i) {
        // Three consecutive values per tile size keep all of them apart: tile 0 gets 200, 201, 202
        // and tile 18 gets 254, 255, 256.
        b.TileSizes[i].Width = static_cast<int16_t>(200 + 3 * i);
        b.TileSizes[i].Height = static_cast<int16_t>(201 + 3 * i);
        if (v >= 6)
            b.TileSizes[i].DeltaY = static_cast<int16_t>(202 + 3 * i);
    }
    if (v >= 6)
        b.PaddingTS = 107;
    for (std::size_t i = 0; i < b.Terrains.size(); ++i)
        b.Terrains[i] = tambertest::makeTerrain(v, static_cast<int>(i));
    if (v <= 4) {
        // Setting the version does not size this list, so it is done by hand for the versions that
        // store it.
        b.RsgAlphaUnknown.resize(TerrainBlock::kRsgAlphaCount);
        for (std::size_t i = 0; i < b.RsgAlphaUnknown.size(); ++i)
            b.RsgAlphaUnknown[i] = static_cast<int16_t>(i * 3 + 1);
    }
    // Version 21 leaves out the border records too, but unlike versions 32 to 40 it keeps
    // MapRowOffset and the trailing arrays.
    if (v != 21 && !noBorders(v))
        for (int i = 0; i < 16; ++i)
            b.TerrainBorders[i] = tambertest::makeBorder(v, i);
    if (!noBorders(v))
        b.MapRowOffset = 108;
    if (v >= 17)
        b.MapMinX = 1.5f, b.MapMinY = 2.5f, b.MapMaxX = 3.5f, b.MapMaxY = 4.5f;
    if (v >= 19)
        b.MapMaxXplus1 = 5.5f, b.MapMaxYplus1 = 6.5f;
    b.TerrainsUsed2 = 109;
    if (v <= 4)
        b.RemovedBlocksUsed = 110;
    b.BordersUsed = 111;
    int16_t next = 112;
    // The twelve fields receive 112 to 123 in file order. encodeBlock has to list them in the same
    // order.
    for (int16_t* f : {&b.MaxTerrain, &b.TileWidth, &b.TileHeight, &b.TileHalfHeight, &b.TileHalfWidth,
                       &b.ElevHeight, &b.CurRow, &b.CurCol, &b.BlockBegRow, &b.BlockEndRow, &b.BlockBegCol,
                       &b.BlockEndCol})
        *f = next++;
    b.SearchMapPtr = 130, b.SearchMapRowsPtr = 131;
    // 32 is 0x20, the byte the frame-change test looks for in the encoded block.
    b.AnyFrameChange = 32, b.MapVisibleFlag = 33, b.FogFlag = 34;
    if (!noBorders(v)) {
        for (std::size_t i = 0; i < b.SomeBytes.size(); ++i)
            b.SomeBytes[i] = static_cast<int8_t>(40 + i);
        // Values from 90000 up do not fit in 16 bits, so an entry read too narrowly would not
        // match.
        for (std::size_t i = 0; i < b.SomeInt32.size(); ++i)
            b.SomeInt32[i] = static_cast<int32_t>(90000 + i);
    }
    return b;
}

// Does not pad or trim any list: the block must already hold the lengths of its version, as one
// from makeBlock does.
std::string encodeBlock(const TerrainBlock& b, int v)
{
    Bytes o;
    o.i32(b.VirtualFunctionPtr).i32(b.MapPointer).i32(b.MapWidth).i32(b.MapHeight).i32(b.WorldWidth).i32(b.WorldHeight);
    for (const tamber::TileSize& t : b.TileSizes) {
        o.i16(t.Width).i16(t.Height);
        if (v >= 6)
            o.i16(t.DeltaY);
    }
    if (v >= 6)
        o.i16(b.PaddingTS);
    for (const tamber::Terrain& t : b.Terrains)
        o.raw(tambertest::encodeTerrain(t, v));
    if (v <= 4)
        for (int16_t x : b.RsgAlphaUnknown)
            o.i16(x);
    if (v != 21 && !noBorders(v))
        for (const TerrainBorder& t : b.TerrainBorders)
            o.raw(tambertest::encodeBorder(t, v));
    if (!noBorders(v))
        o.i32(b.MapRowOffset);
    if (v >= 17)
        o.f32(b.MapMinX).f32(b.MapMinY).f32(b.MapMaxX).f32(b.MapMaxY);
    if (v >= 19)
        o.f32(b.MapMaxXplus1).f32(b.MapMaxYplus1);
    o.u16(b.TerrainsUsed2);
    if (v <= 4)
        o.u16(b.RemovedBlocksUsed);
    o.u16(b.BordersUsed);
    for (int16_t f : {b.MaxTerrain, b.TileWidth, b.TileHeight, b.TileHalfHeight, b.TileHalfWidth, b.ElevHeight,
                      b.CurRow, b.CurCol, b.BlockBegRow, b.BlockEndRow, b.BlockBegCol, b.BlockEndCol})
        o.i16(f);
    // Up to version 15 the flag is a 32-bit value before the two pointers; from 16 on it is one
    // byte after them. The cast to an unsigned byte keeps a negative flag from spreading into the
    // upper three bytes.
    if (v <= 15)
        o.i32(static_cast<uint8_t>(b.AnyFrameChange)).i32(b.SearchMapPtr).i32(b.SearchMapRowsPtr);
    else
        o.i32(b.SearchMapPtr).i32(b.SearchMapRowsPtr).i8(b.AnyFrameChange);
    o.i8(b.MapVisibleFlag).i8(b.FogFlag);
    if (!noBorders(v)) {
        for (int8_t x : b.SomeBytes)
            o.i8(x);
        for (int32_t x : b.SomeInt32)
            o.i32(x);
    }
    return o.data;
}

TEST(TerrainBorder, RoundTripsTheVersionsItDistinguishes)
{
    // Chosen around the format's changes: version 2 has 13 records per run and no BorderStyle, and
    // SLP first appears in version 5.
    for (int v : {0, 2, 4, 5, 19, 41}) {
        const TerrainBorder expected = tambertest::makeBorder(v, 2);
        TerrainBorder read;
        tambertest::expectRoundTrip(read, v, tambertest::encodeBorder(expected, v));
        EXPECT_TRUE(tambertest::same(read, expected)) << "version " << v;
    }
}

TEST(TerrainBorder, SizesOfVersions19And2)
{
    // Head 66 bytes (62 without SLP), 19 runs of 12 (13) frame records of 6 bytes, 6 (4) bytes of tail.
    TerrainBorder classic = tambertest::makeBorder(19);
    EXPECT_EQ(classic.objectSize(), 66u + 19 * 12 * 6 + 6);
    EXPECT_EQ(classic.objectSize(), 1440u);
    TerrainBorder early = tambertest::makeBorder(2);
    // 62 + 1482 + 4 = 1548 bytes. The missing BorderStyle accounts for the shorter tail.
    EXPECT_EQ(early.objectSize(), 62u + 19 * 13 * 6 + 4);
}

TEST(TerrainBorder, RunsAreWrittenAtTheirFixedLength)
{
    // Never read: the runs are empty, and both the size and the write count twelve records per run.
    TerrainBorder fresh;
    fresh.setGameVersion(tamber::GameVersion::Classic);
    EXPECT_EQ(fresh.objectSize(), 1440u);
    const std::string bytes = tambertest::written(fresh);
    EXPECT_EQ(bytes.size(), 1440u);
    TerrainBorder back;
    tambertest::expectRoundTrip(back, 19, bytes);

    TerrainBorder tooMany = tambertest::makeBorder(19);
    tooMany.Borders[3].resize(13);
    // The size goes by the version's twelve records per run, so the surplus record does not count.
    EXPECT_EQ(tooMany.objectSize(), 1440u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(tambertest::written(tooMany).size(), 1440u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Too many borders (13), max: 12");
    // Writing changes the object: the run is cut to twelve records, not merely skipped over in the
    // output.
    EXPECT_EQ(tooMany.Borders[3].size(), 12u);
}

TEST(TerrainBlock, RoundTripsEveryVersionWithEachFieldInPlace)
{
    for (int v = 0; v <= 42; ++v) {
        const TerrainBlock expected = makeBlock(v);
        TerrainBlock read;
        tambertest::expectRoundTrip(read, v, encodeBlock(expected, v));
        EXPECT_TRUE(tambertest::same(read, expected)) << "version " << v;
    }
}

TEST(TerrainBlock, AFreshBlockOfAnyVersionReadsBack)
{
    // Nothing read yet: terrain borders of version 21, RsgAlphaUnknown of versions 0 to 4 and the border
    // frame runs were never sized.
    for (int v = 0; v <= 42; ++v) {
        TerrainBlock fresh;
        fresh.setGameVersion(V(v));
        // Taken before the write, so it must already count lists that are still empty.
        const uint64_t size = fresh.objectSize();
        testing::internal::CaptureStderr();
        const std::string bytes = tambertest::written(fresh);
        // Messages about unsized lists are drained and ignored here; only the lengths and the data
        // matter.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(bytes.size(), size) << "version " << v;
        TerrainBlock back;
        tambertest::expectRoundTrip(back, v, bytes);
        EXPECT_TRUE(tambertest::same(back, fresh)) << "version " << v;
    }
}

TEST(TerrainBlock, Version19Layout)
{
    TerrainBlock b = makeBlock(19);
    EXPECT_EQ(b.Terrains.size(), 32u);
    EXPECT_EQ(b.getBytesSize(), 21u);
    EXPECT_EQ(b.getSomethingSize(), 157u);
    // Six int32, 19 tile sizes, padding, 32 terrains, 16 borders, row offset, six bounds, two uint16,
    // twelve int16, two pointers and three flags, then the trailing arrays.
    const uint64_t expected = 24 + 19 * 6 + 2 + 32 * 416 + 16 * 1440 + 4 + 24 + 4 + 24 + 8 + 3 + 21 + 157 * 4;
    EXPECT_EQ(b.objectSize(), expected);
    EXPECT_EQ(tambertest::written(b).size(), expected);
}

TEST(TerrainBlock, LengthsByVersion)
{
    // The versions sit on both sides of each change, such as 4 and 5 or 40 and 41. Version 40
    // still sizes the arrays to 21 and 157 although its file holds neither of them.
    const struct {
        int version;
        std::size_t bytes, ints;
    } cases[] = {{0, 0, 65}, {4, 0, 65}, {5, 2, 5}, {15, 2, 5}, {16, 17, 6}, {17, 21, 6},
                 {18, 21, 84}, {19, 21, 157}, {40, 21, 157}, {41, 25, 157}, {42, 25, 157}};
    for (const auto& c : cases) {
        TerrainBlock b;
        b.setGameVersion(V(c.version));
        EXPECT_EQ(b.getBytesSize(), c.bytes) << c.version;
        EXPECT_EQ(b.getSomethingSize(), c.ints) << c.version;
        EXPECT_EQ(b.SomeBytes.size(), c.bytes) << c.version;
        EXPECT_EQ(b.SomeInt32.size(), c.ints) << c.version;
    }
}

TEST(TerrainBlock, EarlyFrameChangeIsAnInt32)
{
    TerrainBlock source = makeBlock(12);
    std::string bytes = encodeBlock(source, 12);
    // AnyFrameChange sits 4 + 4 + 4 + 2 + 2 bytes (two pointers, trailing arrays) before the end.
    const std::size_t at = bytes.size() - (2 + 5 * 4) - 2 - 8 - 4;
    // Confirms the offset before patching: makeBlock stored 32 there.
    ASSERT_EQ(bytes.substr(at, 4), std::string("\x20\0\0\0", 4));
    // The new value is 0x0101, or 257. Only its low byte is kept, hence the 1 expected below.
    bytes.replace(at, 4, std::string("\x01\x01\0\0", 4));
    TerrainBlock read;
    tambertest::readAll(read, 12, bytes);
    EXPECT_EQ(read.AnyFrameChange, 1);
    // The pointer after the flag still reads as 130, so all four bytes of the flag were consumed.
    EXPECT_EQ(read.SearchMapPtr, 130);
}

TEST(TerrainBlock, WrongTerrainCountIsWrittenAtTheVersionCount)
{
    TerrainBlock b = makeBlock(19);
    // The extra terrain carries seed 99, unlike the others, so its bytes would be noticed if they
    // were written.
    b.Terrains.push_back(tambertest::makeTerrain(19, 99));
    testing::internal::CaptureStderr();
    const std::string bytes = tambertest::written(b);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unexpected terrain count, 33 for this game type 32 is expected\n"
              "Warning!: vector size differs size!33 32\n");
    EXPECT_EQ(b.Terrains.size(), 32u);
    // Dropping the 33rd terrain must leave exactly the bytes of a regular block.
    EXPECT_EQ(bytes, encodeBlock(makeBlock(19), 19));
}

} // namespace
