/*
 * Serialises and compares one pass graphic as four int32 in a fixed order. The version is not
 * consulted here; whether the record is stored at all is decided by the restriction that owns it.
 */
#include "deps/tamberutils/src/dat/TerrainPassGraphic.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {
namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/TerrainPassGraphic";
}

void TerrainPassGraphic::serializeObject() {
    serialize<int32_t>(ExitTileSpriteID);
    serialize<int32_t>(OtherTileSpriteID);
    serialize<int32_t>(WalkTileSpriteID);
    serialize<int32_t>(WalkSpriteRate);
}

bool TerrainPassGraphic::compareTo(const TerrainPassGraphic& other) const {
    TAMBER_COMPARE(ExitTileSpriteID);
    TAMBER_COMPARE(WalkTileSpriteID);
    TAMBER_COMPARE(WalkSpriteRate);
    return true;
}

} // namespace tamber
