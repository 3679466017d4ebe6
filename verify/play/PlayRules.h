// What the rules-of-play checks share with each other and with the suite's tests: the wipe of a
// player's things (victory, diplomacy), the count of a player's living units of a kind (modes, cheats),
// the typed lines and the cheat each must be taken for, and the open ground a building site needs.
#pragma once

#include "core/GameSetup.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"
#include "sim/world/Simulation.h"

#include <cstdint>
#include <span>

namespace Verify {

// Kills everything with hit points the player owns (Victory.cpp).
void Wipe(ECS::Simulation& world, uint8_t player);
// The player's living entities of the unit (Modes.cpp).
int Count(const ECS::Registry& registry, uint8_t player, int32_t unit);

// A typed line and the cheat number it must be recognised as (0: none).
struct CheatLine {
    const char* line;
    int32_t code;
};
// The lines "cheats" judges, in its order (Cheats.cpp).
std::span<const CheatLine> CheatLines();

// The first tile on the square rings of radius 8 to 39 round (x, y), each ring's rows top to bottom and
// left to right, its border only, whose square of side 2 margin + 1 lies on the grid, land-passable and
// unobstructed; false, outputs untouched, when none (Notices.cpp).
bool OpenGround(const Physics::Grid& grid, int x, int y, int margin, int& outX, int& outY);

// The default setup with a third seat of civilisation 7; with `teams`, seats 1 and 2 on one locked team
// (Diplomacy.cpp; the diplomacy and chat checks).
Core::GameSetup ThreeSeats(bool teams);

} // namespace Verify
