#include "core/Fixed32.h"

#include <gtest/gtest.h>

#include <cstdint>

using Core::Fixed32;

namespace {

TEST(Fixed32, ArithmeticRoundsAsDefined) {
    struct Case { const char* what; int64_t got; int64_t want; };
    const Fixed32 half = Fixed32::FromRaw(int64_t{1} << 31);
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

TEST(Vector2D, TileOfRoundsToCentres) {
    using ECS::Components::TileOf;
    EXPECT_EQ(TileOf(Fixed32::FromRaw((int64_t{1} << 31) - 1)), 0);
    EXPECT_EQ(TileOf(Fixed32::FromRaw(int64_t{1} << 31)), 1);
    EXPECT_EQ(TileOf(Fixed32::FromRaw(-(int64_t{1} << 31))), 0);
    EXPECT_EQ(TileOf(Fixed32::FromRaw(-(int64_t{1} << 31) - 1)), -1);
    EXPECT_EQ(ECS::Components::SnapToTileCentre(Fixed32::FromRaw(0x17FFFFFFFll)).raw, 0x100000000ll);
}

} // namespace
