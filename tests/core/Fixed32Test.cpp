/*
 * Checks the arithmetic of Fixed32, a signed 64-bit raw value with 2^32 to the unit, and the
 * helpers that turn decimals and positions into it. The expected values are exact raw numbers,
 * because a difference in the last bit counts as a failure. Division is also compared with a
 * 128-bit reference over a wide spread of inputs.
 */
#include "core/Fixed32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using Core::Fixed32;

namespace {

TEST(Fixed32, ArithmeticRoundsAsDefined) {
    struct Case { const char* what; int64_t got; int64_t want; };
    const Fixed32 half = Fixed32::FromRaw(int64_t{1} << 31);
    // Products round down but quotients truncate: -1 / 3 is -4294967296 / 3 = -1431655765.33,
    // which becomes -1431655765. The product 1.5 * -1.5 is -2.25, or -(9 << 30) raw.
    const Case cases[] = {
        {"whole part of -0.5 rounds down", (-half).Whole(), -1},
        {"truncated -0.5 rounds to zero", (-half).Truncated(), 0},
        {"whole part of 2.5", (Fixed32::FromInt(2) + half).Whole(), 2},
        {"product of 1.5 and -1.5", (Fixed32::FromRaw(3ll << 31) * Fixed32::FromRaw(-(3ll << 31))).raw, -(9ll << 30)},
        {"product of the smallest steps rounds down", (Fixed32::FromRaw(-1) * Fixed32::FromRaw(1)).raw, -1},
        {"quotient truncates towards zero", (Fixed32::FromInt(-1) / Fixed32::FromInt(3)).raw, -1431655765},
        {"quotient by zero is zero", (Fixed32::FromInt(5) / Fixed32::FromRaw(0)).raw, 0},
        {"sum wraps", (Fixed32::FromRaw(INT64_MAX) + Fixed32::FromRaw(1)).raw, INT64_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Dividends either side of half a unit (where the quotient leaves the wide division), every divisor's
// sign and size, and quotients that wrap: each as (a << 32) / b in 128 bits, truncated, its low 64 bits.
TEST(Fixed32, QuotientIsTheWideOneOnEitherSideOfHalf) {
    // Half a unit is the limit because a << 32 still fits in 64 bits for a = 2^31 - 1, while a =
    // 2^31 would give 2^63, one too many.
    const int64_t half = int64_t{1} << 31;
    const int64_t dividends[] = {0, 1, -1, half - 1, half, half + 1, -(half - 1), -half, -half - 1,
                                 int64_t{3} << 40, INT64_MAX, INT64_MIN, INT64_MIN + 1};
    const int64_t divisors[] = {1, -1, 2, -3, 7, half - 1, half, -half, int64_t{1} << 32, -(int64_t{5} << 33),
                                0x346DC5D, INT64_MAX, INT64_MIN};
    // The seed is fixed, so each run tests the same pairs; the unsigned steps below wrap by
    // definition.
    uint64_t s = 3;
    std::vector<std::pair<int64_t, int64_t>> pairs;
    for (int64_t a : dividends)
        for (int64_t b : divisors) pairs.emplace_back(a, b);
    // The dividends are shifted right by 30 to 63 bits, which leaves anything from about 2^33 in
    // size down to 0 or -1.
    for (int i = 0; i < 20000; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        const uint64_t ra = s;
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        const uint64_t rb = s;
        // Dividends of every size round half a unit, divisors of every size.
        pairs.emplace_back(static_cast<int64_t>(ra) >> (30 + ra % 34), static_cast<int64_t>(rb) >> (rb % 63));
    }
    for (const auto& [a, b] : pairs) {
        // A large shift can leave a divisor of 0, for which the reference division is undefined.
        if (b == 0) continue;
        // The cast keeps the low 64 bits. INT64_MIN / -1 gives 2^95 in 128 bits and so 0, and
        // INT64_MAX / 1 gives -2^32.
        const int64_t want = static_cast<int64_t>((static_cast<__int128>(a) << 32) / b);
        ASSERT_EQ((Fixed32::FromRaw(a) / Fixed32::FromRaw(b)).raw, want) << a << " / " << b;
    }
}

// A decimal is first rounded to whole thousandths n, then becomes n * 2^32 / 1000, truncated.
// 0.001 gives 4294967.296 and so 4294967, and 0.0004 is already 0 after the first step.
TEST(Fixed32, DecimalsGoThroughThousandths) {
    struct Case { double v; int64_t raw; };
    const Case cases[] = {
        {1.5, 0x180000000ll},
        {0.001, 4294967},
        {-0.001, -4294967},
        {0.96, (static_cast<__int128>(960) << 32) / 1000},
        {0.96, 4123168604},   // the figure the data tables' rule gives for a speed of 0.96
        {-1.5, -0x180000000ll},
        {0.0005, 4294967},    // half a thousandth rounds away from zero
        {-0.0005, -4294967},
        {0.0004, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Core::FromDecimal(c.v).raw, c.raw) << c.v;
}

// Tile centres lie on whole coordinates, so tile 0 runs from -0.5 up to, but not including, 0.5.
// One raw step below -0.5 belongs to tile -1, and one below 1.5 still snaps to 1.0.
TEST(Vector2D, TileOfRoundsToCentres) {
    using ECS::Components::TileOf;
    EXPECT_EQ(TileOf(Fixed32::FromRaw((int64_t{1} << 31) - 1)), 0);
    EXPECT_EQ(TileOf(Fixed32::FromRaw(int64_t{1} << 31)), 1);
    EXPECT_EQ(TileOf(Fixed32::FromRaw(-(int64_t{1} << 31))), 0);
    EXPECT_EQ(TileOf(Fixed32::FromRaw(-(int64_t{1} << 31) - 1)), -1);
    EXPECT_EQ(ECS::Components::SnapToTileCentre(Fixed32::FromRaw(0x17FFFFFFFll)).raw, 0x100000000ll);
}

} // namespace
