/*
 * Checks two damage graphic entries for equality by value, member by member, and ends at the first
 * pair that differs.
 */
#include "deps/tamberutils/src/dat/unit/DamageGraphic.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber::unit {

namespace {

constexpr const char* kSource = "../deps/tamberutils/src/dat/unit/DamageGraphic";

// packed members do not bind to references: compare copies
template <class T> bool sameCopy(const char* name, int line, T a, T b) {
    return compare::field(name, kSource, line, a, b);
}

} // namespace

bool DamageGraphic::compareTo(const DamageGraphic& other) const {
    // The chain stops at the first false, so at most one difference is reported. __LINE__ is
    // expanded here, not in sameCopy, so the report carries this function's line.
    return sameCopy("GraphicID", __LINE__, GraphicID, other.GraphicID) &&
           sameCopy("DamagePercent", __LINE__, DamagePercent, other.DamagePercent) &&
           sameCopy("OldApplyMode", __LINE__, OldApplyMode, other.OldApplyMode) &&
           sameCopy("ApplyMode", __LINE__, ApplyMode, other.ApplyMode);
}

} // namespace tamber::unit
