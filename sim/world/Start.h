// ECS::Start — what a game start places and checks beside ECS::Simulation::Init: every seat's
// starting town, and the check that a started world holds the context objects its stages read.
//
//   SpawnStartingUnits   one seat's town centre, villagers round it, scout, and a regicide castle and king
//   kStartBearingX/Y     the diagonal each villager's standing-spot search faces, by index mod 4
//   MissingContext       the names of the context objects a started world must hold but does not
//   ForTest              a start without a generated map, for tests and benchmarks
#pragma once

#include "core/GameSetup.h"
#include "sim/Registry.h"

#include <memory>

#include <cstdint>
#include <utility>
#include <vector>

namespace Physics { struct Grid; }
namespace ECS { struct Data; struct Simulation; }

namespace ECS::Start {

inline constexpr int kStartBearingX[4] = {-1, 1, 1, -1};
inline constexpr int kStartBearingY[4] = {1, 1, -1, -1};

// Gives the player its town on the start tile (tiles): a finished town centre of the setup's unit there;
// as many villagers as the player's slot 84 holds (3 without a player record), alternately "VMBAS" and
// "VFBAS", each on the outline 1.5 tiles outside the centre's footprint, 0.55 tiles from the ones placed
// before it, searched from the side facing its aim point (8 tiles out along kStartBearing, shifted by its
// index along x); the scout at the centre's door; in a regicide game the castle on the first tile of the
// square rings of radius 7 to 16 round the start whose ground allows it and that keeps off the town
// centre footprints on the other seats' start tiles (others), and the king at the door. Whatever finds
// no room is left out; nothing is reported. A seat whose town centre cannot be placed (no rules, off the
// map, on another building) gets nothing, with a line on the error stream.
void SpawnStartingUnits(Registry& registry, Physics::Grid& grid, const Core::GameSetup& setup, uint8_t player,
                        int startX, int startY, const std::vector<std::pair<int, int>>& others = {});

// The names of the context types of ECS::WorldTypes marked made at the start that the registry lacks,
// in list order; empty for a fully started world.
std::vector<const char*> MissingContext(const Registry& registry);

// The world a test or benchmark builds on: the setup and the tables taken (Simulation::TakeSetup: the
// given data, else the current tables'), the grid resized to the setup's map tiles (flat grass), the
// players, the notice log and the diplomacy set up from the setup. No map, no units, no technologies,
// and none of the rest of the start: a caller adds what its stages read. False (said on stderr) for a
// map size the grid refuses.
bool ForTest(Simulation& world, const Core::GameSetup& setup, std::shared_ptr<const Data> data = nullptr);

} // namespace ECS::Start
