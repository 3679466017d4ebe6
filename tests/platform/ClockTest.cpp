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

TEST(Clock, ASkipMovesItOnAndItRunsFromThereUntilTheReset) {
    // Held, it stays held at the later time.
    HAL::Clock::Hold(1000);
    HAL::Clock::Skip(1500);
    EXPECT_TRUE(HAL::Clock::Held());
    EXPECT_EQ(HAL::Clock::Ticks(), 2500u);
    fm_test::ResetProcessState();
    // Running, it keeps running ahead of SDL's milliseconds by what was skipped, skips adding up.
    HAL::Clock::Skip(60'000);
    HAL::Clock::Skip(40'000);
    EXPECT_FALSE(HAL::Clock::Held());
    const uint32_t ahead = HAL::Clock::Ticks() - SDL_GetTicks();
    EXPECT_GE(ahead, 99'000u);
    EXPECT_LE(ahead, 100'000u);
    fm_test::ResetProcessState();
    EXPECT_LE(HAL::Clock::Ticks() - SDL_GetTicks(), 1000u) << "the reset left time skipped";
}

} // namespace
