// The exact square root the terrain code measures lengths with: floor(sqrt(raw)) << 16, 0 for x <= 0.
// Integer only (bit by bit), so it is the same on every machine; it gives the core arithmetic's
// FixedMath::Sqrt answer for every argument and can give way to it once the core carries it.
#pragma once

#include <cstdint>

#include "core/Fixed32.h"

namespace Pathfinding {

// sqrt of a Fixed32, truncated to 16 fraction bits; 0 for x <= 0. Largest answer raw 0xB504F3330000.
constexpr Core::Fixed32 Root(Core::Fixed32 x) {
    if (x.raw <= 0) return Core::Fixed32{0};
    uint64_t v = static_cast<uint64_t>(x.raw);
    uint64_t root = 0;
    uint64_t bit = uint64_t{1} << 62;
    while (bit > v) bit >>= 2;
    while (bit != 0) {
        if (v >= root + bit) {
            v -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return Core::Fixed32{static_cast<int64_t>(root << 16)};
}

} // namespace Pathfinding
