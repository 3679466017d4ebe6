// What the game loop uses of the suite for unattended runs:
//   Stress         the "--stress" game: its setup and the armies filling it, for the game and the stress check
//   AIGame::Trace  a computer player's state once a game minute, for RSG_AI_TRACE
#pragma once

#include <cstdint>

namespace Core { struct GameSetup; }
namespace ECS { struct Simulation; class Registry; }

namespace Verify {

namespace Stress {
// The stress game's setup: eight computer players on a 240-tile "Coastal" map of seed 7, in the Castle
// Age with the third stock and a population limit of 200, player p playing civilisation p.
Core::GameSetup Preset();
// Units made by the fill, over all players.
struct Counts {
    int32_t army = 0;
    int32_t skirmish = 0;
    int32_t fleet = 0;
};
// Fills a started world: round each Town Center of players 1 to 8 an army of 70, four watch towers and
// up to eight galleys on the nearest sea; forty a side between the towns of players 1 and 2, 3 and 4, 5
// and 6, 7 and 8; and the orders (for the next step) that set them on each other and each army on the
// next player's town. No failure path: what finds no room, no town or no data is left out.
Counts Populate(ECS::Simulation& world);
} // namespace Stress

namespace AIGame {
// The player's census for the minute on standard output, one line; a computer seat adds its goals, shares
// and escrow, then its buildings (unfinished ones starred). Changes nothing.
void Trace(const ECS::Registry& registry, int32_t minute, uint8_t player);
} // namespace AIGame

} // namespace Verify
