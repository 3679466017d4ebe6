// One row of the terrain-restriction table: per terrain id a damage multiplier and, in most
// versions, a pass graphic. The number of terrain entries is process-wide (terrain_count_), set by
// the rules file before it builds or serialises restrictions.
//
// Bytes: 4 x N in versions 0 to 10 and 16, 20 x N in every other version (N = terrain_count_).
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/dat/TerrainPassGraphic.h"

#include <cstdint>
#include <vector>

namespace tamber {

class TerrainRestriction : public ISerializable {
public:
    // terrain_count_ zeros and pass graphics, as the count stands at construction.
    TerrainRestriction();

    std::vector<float> PassableBuildableDmgMultiplier;
    std::vector<TerrainPassGraphic> TerrainPassGraphics;

    // Terrain entries every restriction holds from now on; set before constructing or serialising.
    static void setTerrainCount(uint16_t count) { terrain_count_ = count; }
    static uint16_t getTerrainCount() { return terrain_count_; }

    // Stores v and hands it to every pass graphic.
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // Multipliers (sizes, then floats; NaN differs), then pass graphics; in every version.
    bool compareTo(const TerrainRestriction& other) const;

    // Whether version v stores pass graphics (11 to 15, 17 and later).
    static bool hasPassGraphics(GameVersion v);

private:
    static inline uint16_t terrain_count_ = 0;
};

} // namespace tamber
