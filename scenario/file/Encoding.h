// Scenario::Encoding — the conversions between the scenario file's forms and the game's: Windows-1252
// text and UTF-8, float32 bit patterns and raw 32.32. None of them fails: bad UTF-8 and characters the
// code page lacks become the bytes documented below, out-of-range floats become 0 or the saturated value.
//
//   kHigh          the code points of the bytes 0x80 to 0x9F (the five unassigned bytes stand for themselves)
//   Utf8           Windows-1252 -> UTF-8, up to the first zero byte
//   Cp1252         UTF-8 -> Windows-1252, "?" for what the code page lacks
//   FixedFromBits  float32 bits -> Fixed32, exact and truncated toward zero, saturating at just under 2^30
//   BitsFromFixed  Fixed32 -> float32 bits, rounded to nearest, ties to even
#pragma once

#include "core/Fixed32.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Scenario::Encoding {

inline constexpr std::array<uint16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The text ends at its first zero byte; each byte becomes its code point in UTF-8.
std::string Utf8(std::string_view cp1252);

// Walks the UTF-8 without checking continuation bytes (a lead below 0xC0 is one byte of its own value);
// zero bytes are kept; every value the code page cannot hold becomes "?".
std::string Cp1252(std::string_view utf8);

// Zero, subnormal, infinite and NaN patterns give 0; magnitudes of 2^30 and more give raw
// +-0x3FFFFFFFFFFFFFFF; magnitudes below 2^-32 give 0.
Core::Fixed32 FixedFromBits(uint32_t bits);

// 0 gives +0; raw -2^63 gives the bits of -2^31. The inverse of FixedFromBits for every float of
// magnitude in [2^-9, 2^30[ (negative zero comes back as +0).
uint32_t BitsFromFixed(Core::Fixed32 value);

} // namespace Scenario::Encoding
