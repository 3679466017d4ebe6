// One terrain type of the terrain block: names, art, sound, colours, animation, 19 elevation graphics, one
// border id per terrain id and up to 30 kinds of map objects. Layout varies with the game version.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "deps/tamberutils/src/dat/TerrainCommon.h"

namespace tamber {

class Terrain : public SharedTerrain {
public:
    int8_t IsWater = 0;
    int8_t HideInEditor = 0;
    int32_t StringID = 0;
    int16_t Phantom = 0;
    uint32_t WwiseSoundID = 0;
    uint32_t WwiseSoundStopID = 0;
    int32_t BlendPriority = 0;  // 16 bits wide in the file in versions 9 to 15
    int32_t BlendType = 0;      // 16 bits wide in the file in versions 9 to 15
    std::string OverlayMaskName;
    std::pair<int8_t, int8_t> CliffColors{0, 0};
    int8_t PassableTerrain = -1;
    int8_t ImpassableTerrain = -1;
    FrameData ElevationGraphics[19]{};
    int16_t TerrainToDraw = 0;
    std::pair<int16_t, int16_t> TerrainDimensions{0, 0};
    std::vector<int16_t> Borders;  // one border id per terrain id; absent from the file in versions 31 to 40
    int16_t TerrainUnitID[30]{};
    int16_t TerrainUnitDensity[30]{};
    int16_t TerrainUnitMaskedDensity[30]{};
    int8_t TerrainUnitCentering[30]{};
    int16_t NumberOfTerrainUnitsUsed = 0;

    // Overrides the per-version terrain count when not 0 (0 at program start).
    static void setTerrainCount(uint16_t count);
    // Terrains in a terrain block of version v: the override when set, else 32 (0-8, 16-19), 96 (9-15),
    // 42 (20, 22), 252 (21), 100 (23), 110 (24-30), 200 (31-40), 55 (41, 42; also above 42).
    static uint16_t getTerrainCount(GameVersion v);
    // Border ids a terrain of version v holds in the file: 42 in version 21, else getTerrainCount(v).
    static uint16_t getBorderCount(GameVersion v);

    std::size_t getNameSize() override;  // 17 above version 40, else 13
    // Stores v; unless v is 21, sizes Borders to getBorderCount(v) (new entries 0).
    void setGameVersion(GameVersion v) override;
    // A border list of the wrong length is reported and written at getBorderCount's length (padded with 0
    // or cut), so that the file always reads back; sizing counts the same.
    void serializeObject() override;
    bool compareTo(const Terrain& other) const;  // every member but the shared head, whatever the version

    static uint16_t terrain_count_;
};

} // namespace tamber
