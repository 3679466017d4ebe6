// Core::FixedMath — the exact square root and the 256-step heading of a direction, both on Core::Fixed32
// and both bit-exact on every machine (integer arithmetic; a double is only the root's first guess).
//
//   kTan                    tangents of the first 32 heading steps, raw 32.32
//   Sqrt                    floor of the root, 16 fraction bits
//   LengthBelow             whether a vector's root length lies below a bound, without the root
//   RootAtMost, LengthAtMost  whether a root or a vector's length reaches no further than a bound, likewise
//   WorldVectorToHeading    0..255, heading 0 along (+1, +1), turning towards +y
#pragma once

#include "core/Fixed32.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace Core::FixedMath {

// Entry i is round(tan((i + 1) x pi / 128) x 2^32); entry 15 is tan 22.5 degrees, entry 31 exactly 1.0.
inline constexpr std::array<int64_t, 32> kTan = {
    0x648D189,  0xC9393C5,  0x12E239CD, 0x1936BB8C, 0x1F93183B, 0x25F958E7, 0x2C6B9322, 0x32EBEBC1,
    0x397C99D7, 0x401FE9D6, 0x46D840F5, 0x4DA820D5, 0x54922B86, 0x5B9927DF, 0x62C0065B, 0x6A09E668,
    0x717A1C61, 0x79143835, 0x80DC0CDB, 0x88D5B8C8, 0x9105AF78, 0x9970C448, 0xA21C36DD, 0xAB0DC156,
    0xB44BA8A4, 0xBDDCCF69, 0xC7C8CBE0, 0xD2180157, 0xDCD3BE0C, 0xE8065E3A, 0xF3BB757E, 0x100000000,
};

// The largest n whose square fits a signed 64-bit integer.
inline constexpr int64_t kMaxRoot = 3037000499;

// floor(sqrt(raw)) << 16, i.e. the root truncated to 16 fraction bits; 0 for x <= 0; at most raw 0xB504F3330000.
// Inline: the walkers take several roots each step, and the call cost as much as the root.
inline Fixed32 Sqrt(Fixed32 x) {
    const int64_t raw = x.raw;
    if (raw <= 0) return Fixed32{0};
    // The double is only a guess; the two loops below make the root exact whatever it was.
    int64_t n = static_cast<int64_t>(std::sqrt(static_cast<double>(raw)));
    if (n > kMaxRoot) n = kMaxRoot;
    while (n * n > raw) --n;
    while (n < kMaxRoot && (n + 1) * (n + 1) <= raw) ++n;
    return Fixed32{n << 16};
}

// Sqrt(x x x + y x y) < t, the sum as Fixed32 adds it, without taking the root: the root's floor lies
// below t exactly when the sum lies below the square of the least whole root that reaches t.
inline bool LengthBelow(Fixed32 x, Fixed32 y, Fixed32 t) {
    if (t.raw <= 0) return false;
    const int64_t sum = (x * x + y * y).raw;
    const __int128 least = (static_cast<__int128>(t.raw) + 0xFFFF) >> 16;
    return static_cast<__int128>(sum) < least * least;
}

// Sqrt(sum) <= t, and Sqrt(x x x + y x y) <= t, likewise: the root's floor reaches no further than t
// exactly when the sum lies below the square of the least whole root past t.
inline bool RootAtMost(Fixed32 sum, Fixed32 t) {
    if (t.raw < 0) return false;
    const __int128 past = (static_cast<__int128>(t.raw) >> 16) + 1;
    return static_cast<__int128>(sum.raw) < past * past;
}
inline bool LengthAtMost(Fixed32 x, Fixed32 y, Fixed32 t) { return RootAtMost(x * x + y * y, t); }

// Heading 0..255 of the tile-space direction (x, y): 0 (+1, +1), 32 (0, +1), 64 (-1, +1), 96 (-1, 0),
// 128 (-1, -1), 160 (0, -1), 192 (+1, -1), 224 (+1, 0); 0 for the zero vector; any raw values, no overflow.
int WorldVectorToHeading(Fixed32 x, Fixed32 y);

} // namespace Core::FixedMath
