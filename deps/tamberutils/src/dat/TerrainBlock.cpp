/*
 * Moves the whole terrain block between the file and memory as one fixed sequence of fields, with
 * parts switched on and off by game version. setGameVersion prepares it by sizing the
 * version-dependent lists and handing the version to terrains and borders; serializeObject then
 * walks the layout, taking the terrain count from Terrain and the lengths of the trailing arrays
 * from the two size methods. Writing can pad short arrays in the object itself, and compareTo sees
 * that change.
 */
#include "deps/tamberutils/src/dat/TerrainBlock.h"

#include <iostream>

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/TerrainBlock";

// Starts at 32, one above the version where terrains drop their own border ids, so version 31
// still has the border records, the row offset and the trailing arrays.
bool noBorders(int v) { return v >= 32 && v <= 40; }

// A trailing array is written at exactly the version's length; a short one (never read) gets zeros.
template <class T>
void padForWrite(std::vector<T>& values, std::size_t count)
{
    if (values.size() < count)
        values.resize(count, T{});
}
}

void TileSize::serializeObject()
{
    serialize<int16_t>(Width);
    serialize<int16_t>(Height);
    if (static_cast<int>(gameVersion) >= 6)
        serialize<int16_t>(DeltaY);
}

bool TileSize::compareTo(const TileSize& other) const
{
    TAMBER_COMPARE(Width);
    TAMBER_COMPARE(Height);
    TAMBER_COMPARE(DeltaY);
    return true;
}

std::size_t TerrainBlock::getBytesSize() const
{
    const int v = static_cast<int>(gameVersion);
    if (v <= 4) return 0;
    if (v <= 15) return 2;
    if (v == 16) return 17;
    if (v <= 40) return 21;
    return 25;
}

std::size_t TerrainBlock::getSomethingSize() const
{
    const int v = static_cast<int>(gameVersion);
    if (v <= 4) return 65;
    if (v <= 15) return 5;
    if (v <= 17) return 6;
    if (v == 18) return 84;
    return 157;
}

void TerrainBlock::setGameVersion(GameVersion version)
{
    ISerializable::setGameVersion(version);
    // Resizing goes before the loop so that newly added terrains get the version too, and with it
    // their borders. Terrains beyond the count are lost.
    Terrains.resize(Terrain::getTerrainCount(version));
    for (Terrain& terrain : Terrains)
        terrain.setGameVersion(version);
    for (TerrainBorder& border : TerrainBorders)
        border.setGameVersion(version);
    // Shrinking drops data for good: from version 19 to 18 and back, SomeInt32 goes 157, 84, 157
    // and its last 73 entries are 0.
    SomeBytes.resize(getBytesSize(), 0);
    SomeInt32.resize(getSomethingSize(), 0);
}

void TerrainBlock::serializeObject()
{
    const int v = static_cast<int>(gameVersion);
    const bool writing = isOperation(OpWrite);

    serialize<int32_t>(VirtualFunctionPtr);
    serialize<int32_t>(MapPointer);
    serialize<int32_t>(MapWidth);
    serialize<int32_t>(MapHeight);
    serialize<int32_t>(WorldWidth);
    serialize<int32_t>(WorldHeight);
    for (TileSize& size : TileSizes)
        serialize<TileSize>(size);
    // Nineteen sizes of 6 bytes make 114, and these two bytes bring the run to 116, a multiple of
    // four; the 4-byte sizes of earlier versions make 76 and need none.
    if (v >= 6)
        serialize<int16_t>(PaddingTS);

    const uint16_t terrains = Terrain::getTerrainCount(gameVersion);
    if (writing && Terrains.size() != terrains)
        std::cerr << "Unexpected terrain count, " << Terrains.size() << " for this game type " << terrains
                  << " is expected" << std::endl;
    serialize<Terrain>(Terrains, terrains);

    if (v <= 4) {
        // setGameVersion does not size this list, so a block that was never read would hold too
        // few of the 15104 values.
        if (writing)
            padForWrite(RsgAlphaUnknown, kRsgAlphaCount);
        serialize<int16_t>(RsgAlphaUnknown, kRsgAlphaCount);
    }
    if (v != 21 && !noBorders(v))
        for (TerrainBorder& border : TerrainBorders)
            serialize<TerrainBorder>(border);
    if (!noBorders(v))
        serialize<int32_t>(MapRowOffset);
    if (v >= 17) {
        serialize<float>(MapMinX);
        serialize<float>(MapMinY);
        serialize<float>(MapMaxX);
        serialize<float>(MapMaxY);
    }
    if (v >= 19) {
        serialize<float>(MapMaxXplus1);
        serialize<float>(MapMaxYplus1);
    }
    serialize<uint16_t>(TerrainsUsed2);
    if (v <= 4)
        serialize<uint16_t>(RemovedBlocksUsed);
    serialize<uint16_t>(BordersUsed);
    // The order of this list is the file order; pointers let a read store straight into the
    // members.
    for (int16_t* value : {&MaxTerrain, &TileWidth, &TileHeight, &TileHalfHeight, &TileHalfWidth, &ElevHeight,
                           &CurRow, &CurCol, &BlockBegRow, &BlockEndRow, &BlockBegCol, &BlockEndCol})
        serialize<int16_t>(*value);
    // Up to version 15 the flag sits before the two pointer slots as an int32, later after them as
    // one byte. Going through uint8_t avoids sign extension: -1 is written as 255, and its low
    // byte turns back into -1.
    if (v <= 15) {
        int32_t wide = static_cast<uint8_t>(AnyFrameChange);
        serialize<int32_t>(wide);
        AnyFrameChange = static_cast<int8_t>(static_cast<uint8_t>(wide & 0xFF));
        serialize<int32_t>(SearchMapPtr);
        serialize<int32_t>(SearchMapRowsPtr);
    } else {
        serialize<int32_t>(SearchMapPtr);
        serialize<int32_t>(SearchMapRowsPtr);
        serialize<int8_t>(AnyFrameChange);
    }
    serialize<int8_t>(MapVisibleFlag);
    serialize<int8_t>(FogFlag);
    if (!noBorders(v)) {
        // Up to version 4 getBytesSize gives 0, so SomeBytes adds nothing and only the 65 integers
        // follow.
        if (writing) {
            padForWrite(SomeBytes, getBytesSize());
            padForWrite(SomeInt32, getSomethingSize());
        }
        serialize<int8_t>(SomeBytes, getBytesSize());
        serialize<int32_t>(SomeInt32, getSomethingSize());
    }
}

// Padding done by a write counts: an empty RsgAlphaUnknown differs from the 15104 zeros it
// becomes.
bool TerrainBlock::compareTo(const TerrainBlock& other) const
{
    TAMBER_COMPARE(MapMaxX);
    TAMBER_COMPARE(MapMaxXplus1);
    TAMBER_COMPARE(MapMaxY);
    TAMBER_COMPARE(MapMaxYplus1);
    TAMBER_COMPARE(MapMinX);
    TAMBER_COMPARE(MapMinY);
    TAMBER_COMPARE(BlockBegCol);
    TAMBER_COMPARE(BlockBegRow);
    TAMBER_COMPARE(BlockEndCol);
    TAMBER_COMPARE(BlockEndRow);
    TAMBER_COMPARE(CurCol);
    TAMBER_COMPARE(CurRow);
    TAMBER_COMPARE(ElevHeight);
    TAMBER_COMPARE(MaxTerrain);
    TAMBER_COMPARE(PaddingTS);
    TAMBER_COMPARE(TileHalfHeight);
    TAMBER_COMPARE(TileHalfWidth);
    TAMBER_COMPARE(TileHeight);
    TAMBER_COMPARE(TileWidth);
    TAMBER_COMPARE(MapHeight);
    TAMBER_COMPARE(MapPointer);
    TAMBER_COMPARE(MapRowOffset);
    TAMBER_COMPARE(MapWidth);
    TAMBER_COMPARE(SearchMapPtr);
    TAMBER_COMPARE(SearchMapRowsPtr);
    TAMBER_COMPARE(VirtualFunctionPtr);
    TAMBER_COMPARE(WorldHeight);
    TAMBER_COMPARE(WorldWidth);
    TAMBER_COMPARE(AnyFrameChange);
    TAMBER_COMPARE(FogFlag);
    TAMBER_COMPARE(MapVisibleFlag);
    TAMBER_COMPARE(BordersUsed);
    TAMBER_COMPARE(RemovedBlocksUsed);
    TAMBER_COMPARE(TerrainsUsed2);
    TAMBER_COMPARE_VECTOR(Terrains);
    TAMBER_COMPARE_ARRAY(TerrainBorders);
    TAMBER_COMPARE_ARRAY(TileSizes);
    TAMBER_COMPARE_VECTOR(RsgAlphaUnknown);
    TAMBER_COMPARE_VECTOR(SomeInt32);
    TAMBER_COMPARE_VECTOR(SomeBytes);
    return true;
}

} // namespace tamber
