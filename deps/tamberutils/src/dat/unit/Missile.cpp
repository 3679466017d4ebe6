/*
 * Checks two projectile blocks for equality by value, the float first and the byte members after
 * it, ending at the first pair that differs.
 */
#include "deps/tamberutils/src/dat/unit/Missile.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber::unit {

namespace {

constexpr const char* kSource = "../deps/tamberutils/src/dat/unit/Missile";

// packed members do not bind to references: compare copies
template <class T> bool sameCopy(const char* name, int line, T a, T b) {
    return compare::field(name, kSource, line, a, b);
}

} // namespace

bool Missile::compareTo(const Missile& other) const {
    // The order is not the struct's: when ProjectileArc and HitMode both differ, only
    // ProjectileArc is reported. A NaN arc is unequal even to its own copy.
    return sameCopy("ProjectileArc", __LINE__, ProjectileArc, other.ProjectileArc) &&
           sameCopy("AreaEffectSpecials", __LINE__, AreaEffectSpecials, other.AreaEffectSpecials) &&
           sameCopy("HitMode", __LINE__, HitMode, other.HitMode) &&
           sameCopy("ProjectileType", __LINE__, ProjectileType, other.ProjectileType) &&
           sameCopy("SmartMode", __LINE__, SmartMode, other.SmartMode) &&
           sameCopy("VanishMode", __LINE__, VanishMode, other.VanishMode);
}

} // namespace tamber::unit
