// The terrain block of the rules file: map geometry, 19 tile sizes, the terrain types, 16 terrain borders,
// block scalars and two trailing arrays. Pointer-named slots are carried as stored, never interpreted.
#pragma once

#include <cstdint>
#include <vector>

#include "deps/tamberutils/src/dat/Terrain.h"
#include "deps/tamberutils/src/dat/TerrainBorder.h"

namespace tamber {

// One tile size: width, height and (from version 6) the vertical offset; 4 or 6 bytes.
class TileSize : public ISerializable {
public:
    int16_t Width = 0;
    int16_t Height = 0;
    int16_t DeltaY = 0;

    void serializeObject() override;
    bool compareTo(const TileSize& other) const;  // Width, Height, DeltaY
};

class TerrainBlock : public ISerializable {
public:
    static constexpr std::size_t kRsgAlphaCount = 15104;  // int16 values of versions 0 to 4

    int32_t VirtualFunctionPtr = 0;
    int32_t MapPointer = 0;
    int32_t MapWidth = 0;
    int32_t MapHeight = 0;
    int32_t WorldWidth = 0;
    int32_t WorldHeight = 0;
    int16_t PaddingTS = 0;
    TileSize TileSizes[19]{};
    std::vector<Terrain> Terrains;
    std::vector<int16_t> RsgAlphaUnknown;  // versions 0 to 4 only
    TerrainBorder TerrainBorders[16]{};
    int32_t MapRowOffset = 0;
    float MapMinX = 0;
    float MapMinY = 0;
    float MapMaxX = 0;
    float MapMaxY = 0;
    float MapMaxXplus1 = 0;
    float MapMaxYplus1 = 0;
    uint16_t TerrainsUsed2 = 0;
    uint16_t RemovedBlocksUsed = 0;
    uint16_t BordersUsed = 0;
    int16_t MaxTerrain = 0;
    int16_t TileWidth = 0;
    int16_t TileHeight = 0;
    int16_t TileHalfHeight = 0;
    int16_t TileHalfWidth = 0;
    int16_t ElevHeight = 0;
    int16_t CurRow = 0;
    int16_t CurCol = 0;
    int16_t BlockBegRow = 0;
    int16_t BlockEndRow = 0;
    int16_t BlockBegCol = 0;
    int16_t BlockEndCol = 0;
    int32_t SearchMapPtr = 0;
    int32_t SearchMapRowsPtr = 0;
    int8_t AnyFrameChange = 0;  // an int32 in the file up to version 15 (low byte kept on reading)
    int8_t MapVisibleFlag = 0;
    int8_t FogFlag = 0;
    std::vector<int8_t> SomeBytes;
    std::vector<int32_t> SomeInt32;

    // Length of SomeBytes in the block's version: 0 (0-4), 2 (5-15), 17 (16), 21 (17-40), 25 (above 40).
    std::size_t getBytesSize() const;
    // Length of SomeInt32: 65 (0-4), 5 (5-15), 6 (16, 17), 84 (18), 157 (19 and later).
    std::size_t getSomethingSize() const;

    // Stores v; sizes Terrains to Terrain::getTerrainCount(v) and hands v to every terrain (which sizes its
    // borders) and border; sizes the two trailing arrays. TileSizes and RsgAlphaUnknown are left alone.
    void setGameVersion(GameVersion v) override;
    // A wrong number of terrains is reported and written at the version's count. Trailing arrays shorter
    // than the version's length (RsgAlphaUnknown before its first read) are written padded with zeros.
    void serializeObject() override;
    bool compareTo(const TerrainBlock& other) const;  // every member, whatever the version
};

} // namespace tamber
