/*
 * Runs Core::Twister in step with std::mt19937, with explicit seeds and with the default one; the
 * first draw that differs ends the test.
 */
#include "mapgen/Twister.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

TEST(Twister, DrawsTheStandardStream) {
    for (uint32_t seed : {0u, 1u, 5489u, 0x12345678u, 0xFFFFFFFFu}) {
        Core::Twister ours(seed);
        std::mt19937 standard(seed);
        // 5000 draws take the standard generator through several refills of its 624-word state.
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(ours(), standard()) << "seed " << seed << ", draw " << i;
    }
}

TEST(Twister, DefaultSeedIsTheStandardOne) {
    Core::Twister ours;
    std::mt19937 standard;
    for (int i = 0; i < 1300; ++i) ASSERT_EQ(ours(), standard()) << i;
}

} // namespace
