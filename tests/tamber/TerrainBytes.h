// Terrain and border records with a distinct value in every field a version carries, and their bytes
// laid out field by field from the formats, for the terrain and terrain-block tests.
#pragma once

#include <string>

#include "deps/tamberutils/src/dat/Terrain.h"
#include "deps/tamberutils/src/dat/TerrainBorder.h"
#include "tests/tamber/RecordBytes.h"

namespace tambertest {

// Both ends are included, so within(v, 9, 15) holds for 9 and for 15.
inline bool within(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Values derive from `seed`, so that the terrains of one block differ from each other too.
inline tamber::Terrain makeTerrain(int v, int seed = 0)
{
    tamber::Terrain t;
    t.setGameVersion(V(v));  // the border list a fresh record holds in this version
    if (v == 21)
        t.Borders.resize(42);  // the version leaves the list alone; the file holds 42
    // Byte fields wrap once the sum leaves their range: seed 31 gives 217, and Flag1 becomes 218,
    // stored as -38. Since 7 is odd, seeds 0 to 255 still give 256 different values for the same
    // field.
    const int k = seed * 7;
    t.Flag1 = static_cast<int8_t>(1 + k), t.Flag2 = static_cast<int8_t>(2 + k);
    // A field that the version does not store keeps its default. A value set here would not
    // survive the file, and the comparison with a read record would fail.
    if (within(v, 9, 15) || within(v, 31, 40)) {
        t.IsWater = static_cast<int8_t>(3 + k), t.HideInEditor = static_cast<int8_t>(4 + k);
        t.StringID = 100005 + seed;
    }
    if (within(v, 9, 15) || v >= 18) {
        // Versions 9 to 15 store both blend fields in 16 bits, so the values stay within -32768 to
        // 32767. From 18 on they take 32 bits, and 700006 would be damaged by a 16-bit read.
        // Versions 16 and 17 have neither field.
        t.BlendPriority = within(v, 9, 15) ? -30006 + seed : 700006 + seed;
        t.BlendType = within(v, 9, 15) ? 30007 - seed : 700007 + seed;
    }
    // Short enough for the 13-byte name field even with a three-digit seed: "land-251" has 8
    // characters.
    t.Name = "land-" + std::to_string(seed);
    t.Name2 = "art-" + std::to_string(seed);
    if (v >= 5)
        t.SLP = 15008 + seed;
    t.Spare1 = 9 + seed, t.SoundID = 10 + seed;
    // Above the largest signed 32-bit value, so the sound ids exercise the top bit of their
    // unsigned fields.
    if (within(v, 34, 40))
        t.WwiseSoundID = 0xC0000011u + seed;
    if (within(v, 29, 40))
        t.WwiseSoundStopID = 0xD0000012u + seed;
    if (within(v, 25, 40))
        t.OverlayMaskName = "mask" + std::to_string(seed);
    t.MinimapColors[0] = static_cast<uint8_t>(13 + k), t.MinimapColors[1] = static_cast<uint8_t>(14 + k);
    t.MinimapColors[2] = static_cast<uint8_t>(15 + k);
    t.CliffColors = {static_cast<int8_t>(16 + k), static_cast<int8_t>(17 + k)};
    t.PassableTerrain = static_cast<int8_t>(18 + k), t.ImpassableTerrain = static_cast<int8_t>(19 + k);
    t.IsAnimated = static_cast<int8_t>(20 + k);
    t.AnimationFrames = static_cast<int16_t>(21 + seed), t.PauseFrames = static_cast<int16_t>(22 + seed);
    t.Interval = 23.5f + seed, t.Pause = 24.25f + seed;
    t.Spare2 = static_cast<int16_t>(25 + seed), t.Spare3 = static_cast<int16_t>(26 + seed);
    t.Spare4 = 27.75f + seed;
    t.Spare5 = static_cast<int8_t>(28 + k), t.Spare6 = static_cast<int8_t>(29 + k);
    for (int i = 0; i < 19; ++i) {
        // Values of neighbouring seeds overlap, since seed 3 starts where tile 1 of seed 0 does,
        // but the same position differs from one seed to the next.
        t.ElevationGraphics[i].FrameCount = static_cast<int16_t>(1000 + 3 * i + seed);
        t.ElevationGraphics[i].AngleCount = static_cast<int16_t>(1001 + 3 * i + seed);
        t.ElevationGraphics[i].ShapeID = static_cast<int16_t>(1002 + 3 * i + seed);
    }
    t.TerrainToDraw = static_cast<int16_t>(30 + seed);
    t.TerrainDimensions = {static_cast<int16_t>(31 + seed), static_cast<int16_t>(32 + seed)};
    for (int i = 0; i < 30; ++i) {
        if (within(v, 31, 40))
            t.TerrainUnitMaskedDensity[i] = static_cast<int16_t>(2000 + i + seed);
        t.TerrainUnitID[i] = static_cast<int16_t>(3000 + i + seed);
        t.TerrainUnitDensity[i] = static_cast<int16_t>(4000 + i + seed);
        t.TerrainUnitCentering[i] = static_cast<int8_t>(i + seed);
    }
    // Versions 31 to 40 hold the masked densities in place of this list. The loop takes its length
    // from the record, so the list must have been sized above.
    if (!within(v, 31, 40))
        for (std::size_t i = 0; i < t.Borders.size(); ++i)
            t.Borders[i] = static_cast<int16_t>(5000 + i + seed);
    t.NumberOfTerrainUnitsUsed = static_cast<int16_t>(33 + seed);
    if (v <= 40)
        t.Phantom = static_cast<int16_t>(34 + seed);
    return t;
}

// Written out separately from the library's writer so that the two can be checked against each
// other. A version 19 terrain comes to 416 bytes, 64 of them border ids.
inline std::string encodeTerrain(const tamber::Terrain& t, int v)
{
    Bytes b;
    b.i8(t.Flag1).i8(t.Flag2);
    if (within(v, 9, 15) || within(v, 31, 40))
        b.i8(t.IsWater).i8(t.HideInEditor).i32(t.StringID);
    // The early blend fields stand before the names in 16 bits; the later ones follow the sound
    // ids in 32 bits. No version has both.
    if (within(v, 9, 15))
        b.i16(t.BlendPriority).i16(t.BlendType);
    // Names have a fixed width of 13 bytes, or 17 from version 41, in these versions. Versions 8
    // to 15 and 24 to 40 use strings of variable length instead, so the record's size then depends
    // on the text.
    if (v <= 7 || within(v, 16, 23) || v >= 41) {
        const std::size_t n = v > 40 ? 17 : 13;
        b.fixed(t.Name, n).fixed(t.Name2, n);
    } else {
        b.debug(t.Name).debug(t.Name2);
    }
    if (v >= 5)
        b.i32(t.SLP);
    b.i32(t.Spare1).i32(t.SoundID);
    if (within(v, 34, 40))
        b.u32(t.WwiseSoundID);
    if (within(v, 29, 40))
        b.u32(t.WwiseSoundStopID);
    if (v >= 18)
        b.i32(t.BlendPriority).i32(t.BlendType);
    if (within(v, 25, 40))
        b.debug(t.OverlayMaskName);
    b.u8(t.MinimapColors[0]).u8(t.MinimapColors[1]).u8(t.MinimapColors[2]);
    b.i8(t.CliffColors.first).i8(t.CliffColors.second).i8(t.PassableTerrain).i8(t.ImpassableTerrain);
    b.i8(t.IsAnimated).i16(t.AnimationFrames).i16(t.PauseFrames).f32(t.Interval).f32(t.Pause);
    b.i16(t.Spare2).i16(t.Spare3).f32(t.Spare4).i8(t.Spare5).i8(t.Spare6);
    for (const tamber::FrameData& f : t.ElevationGraphics)
        b.i16(f.FrameCount).i16(f.AngleCount).i16(f.ShapeID);
    b.i16(t.TerrainToDraw).i16(t.TerrainDimensions.first).i16(t.TerrainDimensions.second);
    // One list or the other is present, never both. Borders is written at whatever length it has,
    // so a record with an unsized list would yield too few bytes.
    if (within(v, 31, 40))
        for (int16_t d : t.TerrainUnitMaskedDensity)
            b.i16(d);
    else
        for (int16_t id : t.Borders)
            b.i16(id);
    for (int16_t id : t.TerrainUnitID)
        b.i16(id);
    for (int16_t d : t.TerrainUnitDensity)
        b.i16(d);
    for (int8_t c : t.TerrainUnitCentering)
        b.i8(c);
    b.i16(t.NumberOfTerrainUnitsUsed);
    if (v <= 40)
        b.i16(t.Phantom);
    return b.data;
}

// A border of version v: frame runs of the version's length, distinct values throughout.
inline tamber::TerrainBorder makeBorder(int v, int seed = 0)
{
    tamber::TerrainBorder t;
    t.setGameVersion(V(v));
    const int k = seed * 5;
    t.Flag1 = static_cast<int8_t>(1 + k), t.Flag2 = static_cast<int8_t>(2 + k);
    t.Name = "edge-" + std::to_string(seed), t.Name2 = "edgeart-" + std::to_string(seed);
    if (v >= 5)
        t.SLP = 6003 + seed;
    t.Spare1 = 4 + seed, t.SoundID = 5 + seed;
    t.MinimapColors[0] = static_cast<uint8_t>(6 + k), t.MinimapColors[1] = static_cast<uint8_t>(7 + k);
    t.MinimapColors[2] = static_cast<uint8_t>(8 + k);
    t.IsAnimated = static_cast<int8_t>(9 + k);
    t.AnimationFrames = static_cast<int16_t>(10 + seed), t.PauseFrames = static_cast<int16_t>(11 + seed);
    t.Interval = 12.5f + seed, t.Pause = 13.5f + seed;
    t.Spare2 = static_cast<int16_t>(14 + seed), t.Spare3 = static_cast<int16_t>(15 + seed);
    t.Spare4 = 16.5f + seed, t.Spare5 = static_cast<int8_t>(17 + k), t.Spare6 = static_cast<int8_t>(18 + k);
    // Version 2 is the only one with 13 records per run.
    const int frames = v == 2 ? 13 : 12;
    for (int run = 0; run < 19; ++run) {
        // Setting the version leaves the runs empty, so they are sized here before they are
        // filled.
        t.Borders[run].resize(frames);
        for (int i = 0; i < frames; ++i) {
            tamber::FrameData& f = t.Borders[run][i];
            // Runs start 100 apart. With 13 records and seed 15 the highest offset is 36 + 15 + 2
            // = 53, so the values of two runs do not meet.
            const int base = 100 * run + 3 * i + seed;
            f.FrameCount = static_cast<int16_t>(base), f.AngleCount = static_cast<int16_t>(base + 1);
            f.ShapeID = static_cast<int16_t>(base + 2);
        }
    }
    t.DrawTerrain = static_cast<int16_t>(19 + seed), t.UnderlayTerrain = static_cast<int16_t>(20 + seed);
    // Version 2 has no such field, so it stays at its default and matches what a read leaves
    // there.
    if (v != 2)
        t.BorderStyle = static_cast<int16_t>(21 + seed);
    return t;
}

// Expects full runs, as makeBorder provides them: a run is written at its current length, and an
// empty one would add nothing.
inline std::string encodeBorder(const tamber::TerrainBorder& t, int v)
{
    Bytes b;
    // Border names are always 13 bytes wide, also in versions where terrain names have a variable
    // length.
    b.i8(t.Flag1).i8(t.Flag2).fixed(t.Name, 13).fixed(t.Name2, 13);
    if (v >= 5)
        b.i32(t.SLP);
    b.i32(t.Spare1).i32(t.SoundID).u8(t.MinimapColors[0]).u8(t.MinimapColors[1]).u8(t.MinimapColors[2]);
    b.i8(t.IsAnimated).i16(t.AnimationFrames).i16(t.PauseFrames).f32(t.Interval).f32(t.Pause);
    b.i16(t.Spare2).i16(t.Spare3).f32(t.Spare4).i8(t.Spare5).i8(t.Spare6);
    for (const auto& run : t.Borders)
        for (const tamber::FrameData& f : run)
            b.i16(f.FrameCount).i16(f.AngleCount).i16(f.ShapeID);
    b.i16(t.DrawTerrain).i16(t.UnderlayTerrain);
    if (v != 2)
        b.i16(t.BorderStyle);
    return b.data;
}

} // namespace tambertest
