#include "core/FixedMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

using Core::Fixed32;
using Core::FixedMath::Sqrt;
using Core::FixedMath::WorldVectorToHeading;

namespace {

// Bit-by-bit integer root: no floating point, nothing shared with the code under test.
int64_t ExactRoot(int64_t raw) {
    if (raw <= 0) return 0;
    uint64_t x = static_cast<uint64_t>(raw), root = 0, bit = uint64_t{1} << 62;
    while (bit > x) bit >>= 2;
    while (bit != 0) {
        if (x >= root + bit) {
            x -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int64_t>(root);
}

// splitmix64, only to spread test inputs over the whole raw range.
uint64_t Spread(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

TEST(FixedMath, TangentTableMatchesItsDefinition) {
    for (int i = 0; i < 32; ++i) {
        const long double t = std::tan(static_cast<long double>(i + 1) * std::numbers::pi_v<long double> / 128.0L);
        EXPECT_EQ(Core::FixedMath::kTan[static_cast<size_t>(i)], std::llround(t * 4294967296.0L)) << "entry " << i;
    }
    EXPECT_EQ(Core::FixedMath::kTan[15], 0x6A09E668);
    EXPECT_EQ(Core::FixedMath::kTan[31], 0x100000000);
}

TEST(FixedMath, SqrtIsTheExactIntegerRoot) {
    std::vector<int64_t> raws = {0, 1, 2, 3, 4, 5, int64_t{1} << 32, int64_t{1} << 33, INT64_MAX, INT64_MAX - 1};
    // Perfect squares and their neighbours, including near the largest root where the double guess is off.
    for (int64_t n : {int64_t{2}, int64_t{3}, int64_t{65535}, int64_t{65536}, int64_t{92681}, int64_t{1} << 31,
                      int64_t{3037000000}, int64_t{3037000498}, int64_t{3037000499}}) {
        for (int64_t d : {-1, 0, 1}) raws.push_back(n * n + d);
    }
    for (int64_t n = 3037000499 - 2000; n <= 3037000499; ++n) {
        raws.push_back(n * n);
        raws.push_back(n * n - 1);
    }
    uint64_t s = 7;
    for (int i = 0; i < 20000; ++i) {
        const uint64_t r = Spread(s);
        raws.push_back(static_cast<int64_t>(r >> (r & 63)));  // every magnitude
        raws.push_back(static_cast<int64_t>(r));               // negatives too
    }
    for (int64_t raw : raws) ASSERT_EQ(Sqrt(Fixed32::FromRaw(raw)).raw, ExactRoot(raw) << 16) << "raw " << raw;
}

TEST(FixedMath, SqrtWorkedValues) {
    struct Case { int64_t raw; int64_t want; };
    const Case cases[] = {
        {0, 0},
        {-1, 0},
        {INT64_MIN, 0},
        {int64_t{1} << 32, int64_t{1} << 32},        // sqrt 1.0 is 1.0
        {int64_t{1} << 33, int64_t{92681} << 16},    // sqrt 2.0
        {INT64_MAX, 0xB504F3330000},
    };
    for (const Case& c : cases) EXPECT_EQ(Sqrt(Fixed32::FromRaw(c.raw)).raw, c.want) << c.raw;
    for (int64_t n : {int64_t{1}, int64_t{2}, int64_t{1000}, int64_t{3037000499}})
        EXPECT_EQ(Sqrt(Fixed32::FromRaw(n * n)).raw - Sqrt(Fixed32::FromRaw(n * n - 1)).raw, int64_t{1} << 16) << n;
}

TEST(FixedMath, LengthBelowAndAtMostAnswerAsTheRootDoes) {
    // Bounds on either side of each root and of each step of the root's 16 fraction bits, sums that are
    // squares or one off, zero and negative bounds, and vectors whose sum wraps.
    struct Case { int64_t x, y, t; };
    std::vector<Case> cases;
    const auto around = [&](int64_t x, int64_t y) {
        const int64_t root = Sqrt(Fixed32::FromRaw(x) * Fixed32::FromRaw(x) + Fixed32::FromRaw(y) * Fixed32::FromRaw(y)).raw;
        for (int64_t d : {int64_t{-65537}, int64_t{-65536}, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{65535}, int64_t{65536}})
            cases.push_back({x, y, root + d});
    };
    for (int64_t x : {int64_t{0}, int64_t{1}, int64_t{1} << 16, int64_t{3} << 32, int64_t{-5} << 31, int64_t{1} << 40})
        for (int64_t y : {int64_t{0}, int64_t{-1}, int64_t{4} << 32, int64_t{1} << 31}) around(x, y);
    cases.push_back({0, 0, 0});
    cases.push_back({0, 0, 1});
    cases.push_back({int64_t{1} << 32, 0, -(int64_t{1} << 32)});
    cases.push_back({INT64_MAX, INT64_MAX, INT64_MAX});
    cases.push_back({int64_t{3} << 46, int64_t{3} << 46, int64_t{1} << 32});  // the sum wraps below zero
    uint64_t s = 11;
    for (int i = 0; i < 20000; ++i) {
        const uint64_t a = Spread(s), b = Spread(s);
        // Tile distances of every size, most of them map-sized.
        const int64_t x = static_cast<int64_t>(a) >> (16 + a % 40), y = static_cast<int64_t>(b) >> (16 + b % 40);
        around(x, y);
        cases.push_back({x, y, static_cast<int64_t>(Spread(s)) >> (20 + i % 30)});
    }
    for (const Case& c : cases) {
        const Fixed32 x = Fixed32::FromRaw(c.x), y = Fixed32::FromRaw(c.y), t = Fixed32::FromRaw(c.t);
        ASSERT_EQ(Core::FixedMath::LengthBelow(x, y, t), Sqrt(x * x + y * y) < t) << c.x << " " << c.y << " " << c.t;
        ASSERT_EQ(Core::FixedMath::LengthAtMost(x, y, t), Sqrt(x * x + y * y) <= t) << c.x << " " << c.y << " " << c.t;
    }
}

TEST(FixedMath, HeadingsOfTheCompassDirections) {
    struct Case { int x, y, heading; };
    const Case cases[] = {
        {0, 0, 0}, {1, 1, 0}, {0, 1, 32}, {-1, 1, 64}, {-1, 0, 96},
        {-1, -1, 128}, {0, -1, 160}, {1, -1, 192}, {1, 0, 224},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorldVectorToHeading(Fixed32::FromInt(c.x), Fixed32::FromInt(c.y)), c.heading) << c.x << "," << c.y;
}

TEST(FixedMath, HeadingOfExtremeValuesStaysInRange) {
    const int64_t extremes[] = {INT64_MIN, INT64_MIN + 1, -1, 0, 1, INT64_MAX};
    for (int64_t x : extremes)
        for (int64_t y : extremes) {
            const int h = WorldVectorToHeading(Fixed32::FromRaw(x), Fixed32::FromRaw(y));
            EXPECT_GE(h, 0);
            EXPECT_LE(h, 255);
        }
    EXPECT_EQ(WorldVectorToHeading(Fixed32::FromRaw(INT64_MAX), Fixed32::FromRaw(INT64_MAX)), 0);
    EXPECT_EQ(WorldVectorToHeading(Fixed32::FromRaw(INT64_MIN), Fixed32::FromRaw(INT64_MIN)), 128);
}

// Vectors near the ends of the raw range take the wide products; each must face as the same direction
// written small.
TEST(FixedMath, HeadingOfAVectorDoesNotDependOnItsLength) {
    struct Case {
        int64_t x, y;
        int shift;
    };
    const Case cases[] = {{-4, -4, 61}, {-4, -3, 61}, {-4, -1, 61}, {-2, -1, 62}, {-1, -1, 63},
                          {1, -4, 61},  {1, -2, 62},  {3, -4, 61},  {2, 1, 20},   {-3, 4, 40}};
    for (const Case& c : cases) {
        const int64_t bx = static_cast<int64_t>(static_cast<uint64_t>(c.x) << c.shift);
        const int64_t by = static_cast<int64_t>(static_cast<uint64_t>(c.y) << c.shift);
        EXPECT_EQ(WorldVectorToHeading(Fixed32::FromRaw(bx), Fixed32::FromRaw(by)),
                  WorldVectorToHeading(Fixed32::FromRaw(c.x), Fixed32::FromRaw(c.y)))
            << c.x << "," << c.y << " << " << c.shift;
    }
}

// The heading is the number of whole 1.40625-degree steps from (+1, +1), counted towards +y; an angle from
// long double is exact enough except within a hair of a step boundary, which those vectors skip.
TEST(FixedMath, HeadingAgreesWithTheAngle) {
    uint64_t s = 11;
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const int shift = static_cast<int>(Spread(s) % 40);
        const int64_t x = static_cast<int64_t>(Spread(s)) >> (20 + shift);
        const int64_t y = static_cast<int64_t>(Spread(s)) >> (20 + shift);
        if (x == 0 && y == 0) continue;
        const long double pi = std::numbers::pi_v<long double>;
        long double a = std::atan2(static_cast<long double>(y), static_cast<long double>(x)) - pi / 4;
        while (a < 0) a += 2 * pi;
        const long double steps = a / (2 * pi) * 256;
        const long double near = std::round(steps);
        if (std::fabs(steps - near) < 1e-6L) continue;  // the table is rounded to 2^-32
        const int want = static_cast<int>(std::floor(steps)) % 256;
        ASSERT_EQ(WorldVectorToHeading(Fixed32::FromRaw(x), Fixed32::FromRaw(y)), want) << x << "," << y;
        // A quarter turn of the vector is exactly 64 steps.
        ASSERT_EQ(WorldVectorToHeading(Fixed32::FromRaw(-y), Fixed32::FromRaw(x)), (want + 64) % 256);
        ++compared;
    }
    EXPECT_GT(compared, 15000);
}

// Vectors exactly on each step's boundary ray and two raw short of it, small, map-sized and past 2^61
// (the wide products), turned a quarter at a time: a boundary belongs to the step it begins.
TEST(FixedMath, HeadingStepsBeginOnTheirTangents) {
    for (int shift : {0, 10, 27, 28, 29}) {
        for (int i = 0; i < 32; ++i) {
            // (u, v) = (x + y, y - x) with v = u tan exactly; u and v stay even, so x and y are whole.
            const int64_t u = int64_t{1} << (33 + shift);
            const int64_t t = Core::FixedMath::kTan[static_cast<size_t>(i)];
            const int64_t on = static_cast<int64_t>((static_cast<__int128>(u) * t) >> 32);
            for (int below : {0, 1}) {
                const int64_t v = on - 2 * below;
                int64_t x = (u - v) / 2, y = u / 2 + v / 2;
                for (int quarter = 0; quarter < 4; ++quarter) {
                    const int want = quarter * 64 + i + 1 - below;
                    ASSERT_EQ(WorldVectorToHeading(Fixed32::FromRaw(x), Fixed32::FromRaw(y)), want)
                        << "step " << i << " shift " << shift << " below " << below << " quarter " << quarter;
                    const int64_t turned = -y;
                    y = x;
                    x = turned;
                }
            }
        }
    }
}

// The heading by the definition: the vector turned into the first octant in 128 bits, then every
// tangent it reaches counted one by one. Random vectors of every size and vectors on and beside the
// step boundaries, where a search that skips a tangent or stops one short would answer another step.
int CountedHeading(int64_t x, int64_t y) {
    __int128 u = static_cast<__int128>(x) + y, v = static_cast<__int128>(y) - x;
    if (u == 0 && v == 0) return 0;
    int h = 0;
    while (!(u > 0 && v >= 0)) {
        const __int128 t = u;
        u = v;
        v = -t;
        h += 64;
    }
    if (u < v) {
        const __int128 t = u;
        u = t + v;
        v = v - t;
        h += 32;
    }
    for (const int64_t t : Core::FixedMath::kTan) h += v * (static_cast<__int128>(1) << 32) >= u * t ? 1 : 0;
    return h;
}

TEST(FixedMath, HeadingCountsTheTangentsReached) {
    uint64_t s = 23;
    for (int i = 0; i < 200000; ++i) {
        const int shift = static_cast<int>(Spread(s) % 64);
        const int64_t x = static_cast<int64_t>(Spread(s)) >> shift;
        const int64_t y = static_cast<int64_t>(Spread(s)) >> shift;
        ASSERT_EQ(WorldVectorToHeading(Fixed32::FromRaw(x), Fixed32::FromRaw(y)), CountedHeading(x, y)) << x << "," << y;
    }
    for (int shift : {0, 8, 20, 30, 40, 58}) {
        for (int i = 0; i < 32; ++i) {
            const int64_t u = int64_t{1} << (3 + shift);
            const int64_t on = static_cast<int64_t>((static_cast<__int128>(u) * Core::FixedMath::kTan[static_cast<size_t>(i)]) >> 32);
            for (int64_t off = -3; off <= 3; ++off) {
                const int64_t v = on + off;
                // (x, y) with x + y and y - x near (u, v); odd sums fall a raw either side.
                const int64_t x = (u - v) / 2, y = (u + v) / 2;
                for (const auto& [a, b] : {std::pair{x, y}, std::pair{-y, x}, std::pair{-x, -y}, std::pair{y, -x}})
                    ASSERT_EQ(WorldVectorToHeading(Fixed32::FromRaw(a), Fixed32::FromRaw(b)), CountedHeading(a, b))
                        << a << "," << b << " step " << i;
            }
        }
    }
}

} // namespace
