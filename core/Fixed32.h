// Core::Fixed32 — the 32.32 fixed-point number every simulation quantity that is not whole uses,
// and ECS::Components::Vector2D, a position or direction in tiles.
//
//   Fixed32        value = raw / 2^32; sums wrap like the raw 64-bit integers they are
//   FromDecimal    the data tables' one rule for decimals: thousandths, then (m << 32) / 1000
//   Vector2D       x then y, in tiles; tile centres lie on whole numbers
//
// Bit-exact on every machine: products and quotients go through signed 128-bit integers and the
// floating-point unit is never asked for a rounding.
#pragma once

#include <compare>
#include <cstdint>

namespace Core {

struct Fixed32 {
    int64_t raw = 0;

    static constexpr Fixed32 FromRaw(int64_t r) { return Fixed32{r}; }
    // n << 32, wrapping like the raw integer for |n| >= 2^31.
    static constexpr Fixed32 FromInt(int64_t n) { return Fixed32{static_cast<int64_t>(static_cast<uint64_t>(n) << 32)}; }

    // raw >> 32: rounds towards minus infinity (-0.5 gives -1).
    constexpr int64_t Whole() const { return raw >> 32; }
    // Rounds towards zero (-0.5 gives 0), for the places that ask for truncation.
    constexpr int64_t Truncated() const { return raw < 0 ? -((-static_cast<__int128>(raw)) >> 32) : raw >> 32; }
    // Only for display and logs; never inside a step.
    constexpr double ToDouble() const { return static_cast<double>(raw) / 4294967296.0; }

    friend constexpr auto operator<=>(Fixed32, Fixed32) = default;
    friend constexpr bool operator==(Fixed32, Fixed32) = default;

    friend constexpr Fixed32 operator+(Fixed32 a, Fixed32 b) { return Fixed32{static_cast<int64_t>(static_cast<uint64_t>(a.raw) + static_cast<uint64_t>(b.raw))}; }
    friend constexpr Fixed32 operator-(Fixed32 a, Fixed32 b) { return Fixed32{static_cast<int64_t>(static_cast<uint64_t>(a.raw) - static_cast<uint64_t>(b.raw))}; }
    friend constexpr Fixed32 operator-(Fixed32 a) { return Fixed32{static_cast<int64_t>(0 - static_cast<uint64_t>(a.raw))}; }
    // Signed 128-bit product shifted right arithmetically by 32; the low 64 bits.
    friend constexpr Fixed32 operator*(Fixed32 a, Fixed32 b) {
        return Fixed32{static_cast<int64_t>((static_cast<__int128>(a.raw) * b.raw) >> 32)};
    }
    // (a << 32) / b in 128 bits, truncated towards zero; the low 64 bits. A zero divisor gives 0.
    friend constexpr Fixed32 operator/(Fixed32 a, Fixed32 b) {
        if (b.raw == 0) return Fixed32{0};
        // Below half a unit the shifted dividend fits 64 bits, and so does the quotient: the same
        // answer without the wide division's call.
        if (a.raw > -(int64_t{1} << 31) && a.raw < (int64_t{1} << 31)) return Fixed32{(a.raw * (int64_t{1} << 32)) / b.raw};
        return Fixed32{static_cast<int64_t>((static_cast<__int128>(a.raw) * (static_cast<__int128>(1) << 32)) / b.raw)};
    }
    constexpr Fixed32& operator+=(Fixed32 o) { return *this = *this + o; }
    constexpr Fixed32& operator-=(Fixed32 o) { return *this = *this - o; }
    constexpr Fixed32& operator*=(Fixed32 o) { return *this = *this * o; }
    constexpr Fixed32& operator/=(Fixed32 o) { return *this = *this / o; }
};

// Thousandths m (already rounded) as a Fixed32: (m << 32) / 1000 in 128 bits, truncated towards zero.
constexpr Fixed32 FromThousandths(int32_t m) {
    return Fixed32{static_cast<int64_t>((static_cast<__int128>(m) * (static_cast<__int128>(1) << 32)) / 1000)};
}

// A decimal of the data tables: v x 1000 rounded half away from zero to an i32 (clamped to its range,
// NaN gives 0), then FromThousandths. 1.5 is exactly 1.5; 0.001 is raw 4294967; -0.001 is raw -4294967.
Fixed32 FromDecimal(double v);

// The thousandths of FromDecimal: v x 1000 rounded half away from zero, clamped to i32; NaN gives 0.
int32_t ThousandthsOf(double v);

} // namespace Core

namespace ECS::Components {

struct Vector2D {
    Core::Fixed32 x;
    Core::Fixed32 y;
    friend constexpr bool operator==(Vector2D, Vector2D) = default;
};

// The tile of a coordinate: (raw + 2^31) >> 32.
constexpr int32_t TileOf(Core::Fixed32 c) {
    return static_cast<int32_t>(static_cast<int64_t>(static_cast<uint64_t>(c.raw) + 0x80000000ull) >> 32);
}
// The centre of the coordinate's tile: (raw + 2^31) with the low 32 bits cleared.
constexpr Core::Fixed32 SnapToTileCentre(Core::Fixed32 c) {
    return Core::Fixed32{static_cast<int64_t>((static_cast<uint64_t>(c.raw) + 0x80000000ull) & ~0xFFFFFFFFull)};
}
// Whole tile t as a coordinate: t << 32.
constexpr Core::Fixed32 TileCoordinate(int32_t t) { return Core::Fixed32::FromInt(t); }

} // namespace ECS::Components
