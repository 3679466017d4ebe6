/*
 * Holds two parallel tables, multipliers and pass graphics, with one entry per terrain, and
 * serialises them one whole table after the other. The version decides whether the second table is
 * in the file.
 */
#include "deps/tamberutils/src/dat/TerrainRestriction.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {
namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/TerrainRestriction";
}

// Both sizes are taken from the shared count now; a later setTerrainCount does not resize them.
TerrainRestriction::TerrainRestriction()
    : PassableBuildableDmgMultiplier(terrain_count_, 0.0f), TerrainPassGraphics(terrain_count_) {}

bool TerrainRestriction::hasPassGraphics(GameVersion v) {
    return v > GameVersion::Trial3 && v != GameVersion::ClassicPreview;
}

void TerrainRestriction::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    for (TerrainPassGraphic& graphic : TerrainPassGraphics) graphic.setGameVersion(v);
}

void TerrainRestriction::serializeObject() {
    serialize<float>(PassableBuildableDmgMultiplier, terrain_count_);
    // The graphics stay in memory untouched in these versions, and compareTo still looks at them.
    if (!hasPassGraphics(gameVersion)) return;
    serialize<TerrainPassGraphic>(TerrainPassGraphics, terrain_count_);
}

bool TerrainRestriction::compareTo(const TerrainRestriction& other) const {
    TAMBER_COMPARE_VECTOR(PassableBuildableDmgMultiplier);
    TAMBER_COMPARE_VECTOR(TerrainPassGraphics);
    return true;
}

} // namespace tamber
