/*
 * Compares Core::Random draw by draw with a second implementation of xorshift64*, then pins down
 * the edge cases of seed, bound and copying.
 */
#include "core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The published xorshift64* step, written out separately from the generator.
struct Reference {
    uint64_t x;
    uint64_t Next() {
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        return x * 2685821657736338717ull;
    }
};

TEST(Random, FollowsXorshift64Star) {
    for (uint64_t seed : {uint64_t{1}, uint64_t{42} ^ Core::kWorldSeedMix, uint64_t{0xDEADBEEF}, UINT64_MAX}) {
        Core::Random r(seed);
        Reference ref{seed};
        for (uint32_t i = 0; i < 1000; ++i) {
            // Draws 0, 3, 6 and so on use the largest bound; the others use i + 1, so draw 4 is
            // taken modulo 5.
            const uint32_t bound = i % 3 == 0 ? 0xFFFFFFFFu : i + 1;
            ASSERT_EQ(r.NextInt(bound), ref.Next() % bound) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(Random, SeedZeroActsAsOne) {
    // A zero state would stay zero under xorshift, so seed 0 has to be replaced.
    Core::Random zero(0), one(1);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(zero.NextInt(1000000), one.NextInt(1000000));
}

TEST(Random, BoundsZeroAndOne) {
    Core::Random a(99), b(99);
    EXPECT_EQ(a.NextInt(0), 0u);
    EXPECT_EQ(a, b) << "a draw with the bound 0 must not advance";
    EXPECT_EQ(a.NextInt(1), 0u);
    EXPECT_NE(a, b) << "a draw with the bound 1 advances";
    // One draw on each side makes the states equal again, although the bounds were 1 and 7: the
    // bound does not influence the step.
    b.NextInt(7);
    EXPECT_EQ(a, b);
}

TEST(Random, CopyContinuesTheSameSequence) {
    Core::Random a(5);
    a.NextInt(10);
    Core::Random b = a;
    for (int i = 0; i < 50; ++i) ASSERT_EQ(a.NextInt(1u << 31), b.NextInt(1u << 31));
}

} // namespace
