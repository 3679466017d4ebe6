// The projectile block of unit type 60: a plain packed 9-byte structure read and written as one raw
// block, ProjectileArc unaligned at byte 5.
#pragma once

#include <cstdint>

namespace tamber::unit {

#pragma pack(push, 1)
struct Missile {
    // true when every member is equal (ProjectileArc by IEEE equality); else prints the first difference
    bool compareTo(const Missile& other) const;

    int8_t ProjectileType = 0;
    int8_t SmartMode = 0;
    int8_t HitMode = 0;
    int8_t VanishMode = 0;
    int8_t AreaEffectSpecials = 0;
    float ProjectileArc = 0;
};
#pragma pack(pop)

static_assert(sizeof(Missile) == 9, "the block is 9 bytes in the file");

} // namespace tamber::unit
