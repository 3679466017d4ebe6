// Damage graphics: one entry of a unit's list, a graphic shown from a damage percentage on. A plain
// packed 5-byte structure whose memory layout is its file layout in every game version; the unit stores
// the list's count and moves the entries as one raw run.
#pragma once

#include <cstdint>

#include "deps/tamberutils/src/core/SmallList.h"

namespace tamber::unit {

#pragma pack(push, 1)
struct DamageGraphic {
    // true when every member is equal; else prints the first difference
    bool compareTo(const DamageGraphic& other) const;

    int16_t GraphicID = -1; // unaligned in a list: packed members bind to no reference
    int8_t DamagePercent = 0;
    int8_t OldApplyMode = 0;
    int8_t ApplyMode = 0;
};
#pragma pack(pop)

static_assert(sizeof(DamageGraphic) == 5, "entries travel as raw 5-byte runs");

// A unit's damage graphics; the usual few are kept in place.
using DamageGraphicList = SmallList<DamageGraphic, 4>;

} // namespace tamber::unit
