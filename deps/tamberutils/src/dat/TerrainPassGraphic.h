// One pass-graphic record of a terrain restriction: three tile sprite ids and a walking rate.
// 16 bytes in every version.
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"

#include <cstdint>

namespace tamber {

class TerrainPassGraphic : public ISerializable {
public:
    int32_t ExitTileSpriteID = -1;
    int32_t OtherTileSpriteID = -1;  // carried unchanged, not compared
    int32_t WalkTileSpriteID = -1;
    // An int32 in versions 16 to 40, a float's bit pattern in 0 to 15 and 41, 42; the four bytes
    // pass unchanged either way.
    int32_t WalkSpriteRate = 0;

    void serializeObject() override;
    // Exit, walk sprite and rate (as int32: float patterns equal only when their bits are).
    bool compareTo(const TerrainPassGraphic& other) const;
};

} // namespace tamber
