// The game-minute driver of the computer-player checks and the measure of how a computer town answers a
// blow out of town. Only the suite's own files include it.
//
//   AIGame::Progress   what the players of a computer game did, player by player
//   AIGame::Minute     one game minute stepped, its notices and censuses tallied
//   WallsOnPerimeter   the computer seats' walls and gates judged against their perimeter rings
//   Answered           how many of a computer town's spearmen go for a striker out of town
#pragma once

#include "sim/world/Simulation.h"

#include <array>
#include <cstdint>

namespace Verify {

namespace AIGame {

// Steps in one game minute of 16 ms steps.
inline constexpr int kMinuteSteps = 3750;

// Indexed by player 0 to 8; slot 0, nature, is never written.
struct Progress {
    std::array<int32_t, 9> feudalMinute{-1, -1, -1, -1, -1, -1, -1, -1, -1};  // first minute ended past the Dark Age
    std::array<int32_t, 9> mostVillagers{};  // the most villagers at the end of any minute
    std::array<int32_t, 9> trained{};        // units other than villagers out of production
    bool buildingStruck = false;             // a building hit by another player's unit (not nature's)
};

// Steps the world one game minute, tallying the notices of each step as it is made, then takes every
// player's census for the minute's figures. `second`, when given, is stepped right after each step of
// the world (two games kept in lock-step); only the first world is tallied.
void Minute(ECS::Simulation& world, int32_t minute, Progress& progress, ECS::Simulation* second = nullptr);

// Null when every wall piece of the world's computer seats stands on its seat's perimeter ring (the
// square of radius 14 about the wall centre for perimeter 1, else 21) and every gate within 2 tiles of
// it; else the "ai" check's message. `gates` counts the gates of all seats met.
const char* WallsOnPerimeter(const ECS::Simulation& world, int& gates);

} // namespace AIGame

// A computer town (seat 1) whose unit out of town is struck once by an enemy spearman: `scout`, its
// exploring scout; otherwise a new villager. Null with `answered` the town's spearmen that went for the
// striker; else the first failure message, `answered` untouched.
const char* Answered(bool scout, int32_t& answered);

} // namespace Verify
