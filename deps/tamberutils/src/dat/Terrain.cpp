/*
 * Reads, writes and compares one terrain type, whose byte layout is chosen from the stored game
 * version. setGameVersion has to come first: it stores the version that decides which fields
 * serializeObject visits, and it sizes the border list. The terrain count, which also gives the
 * border count outside version 21, comes from a table by version unless a program-wide override is
 * set. Fields the version lacks are skipped and keep their value in memory.
 */
#include "deps/tamberutils/src/dat/Terrain.h"

#include <iostream>

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/Terrain";

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }
}

// Shared by all terrains; changing it later leaves existing Borders at their old length until the
// next setGameVersion or a write that includes them.
uint16_t Terrain::terrain_count_ = 0;

void Terrain::setTerrainCount(uint16_t count) { terrain_count_ = count; }

uint16_t Terrain::getTerrainCount(GameVersion version)
{
    if (terrain_count_ != 0)
        return terrain_count_;
    const int v = static_cast<int>(version);
    // The tests run upwards with 20 to 23 singled out, so 24 passes them all and takes 110 from
    // the v <= 30 test.
    if (v <= 8) return 32;
    if (v <= 15) return 96;
    if (v <= 19) return 32;
    if (v == 20 || v == 22) return 42;
    if (v == 21) return 252;
    if (v == 23) return 100;
    if (v <= 30) return 110;
    if (v <= 40) return 200;
    return 55;
}

uint16_t Terrain::getBorderCount(GameVersion version)
{
    // Version 21 is fixed at 42 even when the override is set.
    return static_cast<int>(version) == 21 ? 42 : getTerrainCount(version);
}

std::size_t Terrain::getNameSize() { return static_cast<int>(gameVersion) > 40 ? 17 : 13; }

void Terrain::setGameVersion(GameVersion version)
{
    ISerializable::setGameVersion(version);
    // In version 21 the list keeps its present length here, and a write brings it to 42.
    if (static_cast<int>(version) != 21)
        Borders.resize(getBorderCount(version), 0);
}

void Terrain::serializeObject()
{
    const int v = static_cast<int>(gameVersion);
    const bool trial = in(v, 9, 15);
    const bool late = in(v, 31, 40);

    serialize<int8_t>(Flag1);
    serialize<int8_t>(Flag2);
    if (trial || late) {
        serialize<int8_t>(IsWater);
        serialize<int8_t>(HideInEditor);
        serialize<int32_t>(StringID);
    }
    // A value beyond 16 bits wraps: 70000 becomes 4464, in the file and in BlendPriority itself.
    if (trial) {
        // Narrow in the file; the member holds the narrowed value after any operation.
        int16_t priority = static_cast<int16_t>(BlendPriority);
        serialize<int16_t>(priority);
        BlendPriority = priority;
        int16_t type = static_cast<int16_t>(BlendType);
        serialize<int16_t>(type);
        BlendType = type;
    }
    if (v <= 7 || in(v, 16, 23) || v >= 41) {
        serialize<std::string>(Name, getNameSize());
        serialize<std::string>(Name2, getNameSize());
    } else {
        serializeDebugString(Name);
        serializeDebugString(Name2);
    }
    if (v >= 5)
        serialize<int32_t>(SLP);
    serialize<int32_t>(Spare1);
    serialize<int32_t>(SoundID);
    if (in(v, 34, 40))
        serialize<uint32_t>(WwiseSoundID);
    if (in(v, 29, 40))
        serialize<uint32_t>(WwiseSoundStopID);
    // The full-width pair comes after the names and sounds, unlike the 16-bit pair above; versions
    // 0 to 8, 16 and 17 store neither.
    if (v >= 18) {
        serialize<int32_t>(BlendPriority);
        serialize<int32_t>(BlendType);
    }
    if (in(v, 25, 40))
        serializeDebugString(OverlayMaskName);
    for (uint8_t& colour : MinimapColors)
        serialize<uint8_t>(colour);
    serialize<int8_t>(CliffColors.first);
    serialize<int8_t>(CliffColors.second);
    serialize<int8_t>(PassableTerrain);
    serialize<int8_t>(ImpassableTerrain);
    serialize<int8_t>(IsAnimated);
    serialize<int16_t>(AnimationFrames);
    serialize<int16_t>(PauseFrames);
    serialize<float>(Interval);
    serialize<float>(Pause);
    serialize<int16_t>(Spare2);
    serialize<int16_t>(Spare3);
    serialize<float>(Spare4);
    serialize<int8_t>(Spare5);
    serialize<int8_t>(Spare6);
    for (FrameData& graphic : ElevationGraphics)
        serialize<FrameData>(graphic);
    serialize<int16_t>(TerrainToDraw);
    serialize<int16_t>(TerrainDimensions.first);
    serialize<int16_t>(TerrainDimensions.second);
    // Versions 31 to 40 store the masked densities in the place of the border ids, so Borders is
    // neither read nor checked.
    if (late) {
        serialize<int16_t>(TerrainUnitMaskedDensity);
    } else {
        const uint16_t expected = getBorderCount(gameVersion);
        // The message comes before the resize so that it shows the old length. The object itself
        // changes: in version 41 without an override, 60 entries lose their last five and 40 gain
        // fifteen zeros.
        if (isOperation(OpWrite) && Borders.size() != expected) {
            std::cerr << "Invalid number of borders, expected " << expected << " but have " << Borders.size()
                      << std::endl;
            // Written at the length a reader takes; any other length would misalign the rest of the file.
            Borders.resize(expected, 0);
        }
        serialize<int16_t>(Borders, expected);
    }
    serialize<int16_t>(TerrainUnitID);
    serialize<int16_t>(TerrainUnitDensity);
    serialize<int8_t>(TerrainUnitCentering);
    serialize<int16_t>(NumberOfTerrainUnitsUsed);
    if (v <= 40)
        serialize<int16_t>(Phantom);
}

// Fields absent from the version's file still count, so two version 41 terrains that differ in
// Phantom alone are unequal.
bool Terrain::compareTo(const Terrain& other) const
{
    TAMBER_COMPARE(NumberOfTerrainUnitsUsed);
    TAMBER_COMPARE(Phantom);
    TAMBER_COMPARE(TerrainToDraw);
    TAMBER_COMPARE(BlendPriority);
    TAMBER_COMPARE(BlendType);
    TAMBER_COMPARE(StringID);
    TAMBER_COMPARE(HideInEditor);
    TAMBER_COMPARE(ImpassableTerrain);
    TAMBER_COMPARE(IsWater);
    TAMBER_COMPARE(PassableTerrain);
    TAMBER_COMPARE_ARRAY(ElevationGraphics);
    TAMBER_COMPARE_ARRAY(TerrainUnitDensity);
    TAMBER_COMPARE_ARRAY(TerrainUnitID);
    TAMBER_COMPARE_ARRAY(TerrainUnitMaskedDensity);
    TAMBER_COMPARE_ARRAY(TerrainUnitCentering);
    TAMBER_COMPARE_PART(TerrainDimensions, first, first);
    TAMBER_COMPARE_PART(TerrainDimensions, second, second);
    TAMBER_COMPARE_PART(CliffColors, first, first);
    TAMBER_COMPARE_PART(CliffColors, second, second);
    TAMBER_COMPARE(OverlayMaskName);
    TAMBER_COMPARE_VECTOR(Borders);
    TAMBER_COMPARE(WwiseSoundID);
    TAMBER_COMPARE(WwiseSoundStopID);
    return true;
}

} // namespace tamber
