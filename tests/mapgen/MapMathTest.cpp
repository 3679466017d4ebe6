/*
 * Compares the map code's own float sine and cosine with the standard library in double precision,
 * then pins down exact values, symmetry and inputs that are huge or not finite.
 */
#include "mapgen/MapMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Core::MapMath::Cos;
using Core::MapMath::Sin;

TEST(MapMath, FollowsTheExactSineAndCosineWithinAFewUlps) {
    // Every angle the built-in generator uses lies within two turns; look further out as well.
    for (int i = -200000; i <= 200000; ++i) {
        // Reaches 66 either way, about ten and a half turns, in steps of 0.00033.
        const float x = static_cast<float>(i) * 0.0001f * 3.3f;
        const double exact = static_cast<double>(x);
        ASSERT_NEAR(Sin(x), std::sin(exact), 2.5e-7) << x;
        ASSERT_NEAR(Cos(x), std::cos(exact), 2.5e-7) << x;
    }
    for (float x : {1000.5f, -4321.25f, 65000.0f, 99999.0f}) {
        EXPECT_NEAR(Sin(x), std::sin(static_cast<double>(x)), 2e-6) << x;
        EXPECT_NEAR(Cos(x), std::cos(static_cast<double>(x)), 2e-6) << x;
    }
}

TEST(MapMath, ExactPointsSymmetryAndOddInputs) {
    EXPECT_EQ(Sin(0.0f), 0.0f);
    EXPECT_EQ(Cos(0.0f), 1.0f);
    for (float x : {0.3f, 1.0f, 2.5f, 6.28318f, 11.0f}) {
        // Compared without tolerance: changing the sign of the angle must not change a single
        // digit of the result.
        EXPECT_EQ(Sin(-x), -Sin(x)) << x;
        EXPECT_EQ(Cos(-x), Cos(x)) << x;
    }
    EXPECT_TRUE(std::isnan(Sin(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(Cos(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(Sin(-std::numeric_limits<float>::infinity())));
    // Huge finite angles give the same result as angle 0, not NaN.
    EXPECT_EQ(Sin(1e30f), 0.0f);
    EXPECT_EQ(Cos(-1e30f), 1.0f);
}

} // namespace
