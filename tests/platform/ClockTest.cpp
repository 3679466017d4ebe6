#include "platform/Clock.h"
#include "tests/SdlWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, TestsHoldAndAdvanceItAndTheResetLetsItRunAgain) {
    HAL::Clock::Hold(1000);
    EXPECT_TRUE(HAL::Clock::Held());
    EXPECT_EQ(HAL::Clock::Ticks(), 1000u);
    EXPECT_EQ(HAL::Clock::Ticks(), 1000u);
    HAL::Clock::Advance(16);
    EXPECT_EQ(HAL::Clock::Ticks(), 1016u);
    HAL::Clock::Hold(4'000'000'000u);
    HAL::Clock::Advance(500'000'000u);  // wraps as SDL's milliseconds do
    EXPECT_EQ(HAL::Clock::Ticks(), 205'032'704u);
    fm_test::ResetProcessState();
    EXPECT_FALSE(HAL::Clock::Held());
    const uint32_t sdl = SDL_GetTicks();
    EXPECT_LE(HAL::Clock::Ticks() - sdl, 1000u);
    // A running clock advanced is held from where it stood.
    HAL::Clock::Advance(10);
    EXPECT_TRUE(HAL::Clock::Held());
    EXPECT_GE(HAL::Clock::Ticks(), sdl + 10);
    fm_test::ResetProcessState();
}

} // namespace
