// ECS::Trade — trade units travelling between their own trade site (a market, a dock for ships) and another
// player's and back, paid by the distance; on the way home they show their loaded form (the unit of their
// class that walks with the trade task's carrying graphic).
#pragma once

#include "sim/UnitComponents.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstddef>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Trade {

// Whether the unit may trade with the target: alive, no building, with a trade task naming a site unit; the
// target a finished, living site of that unit owned by another player than the unit's (never nature); and the
// unit's owner has such a site of its own.
bool CanTrade(const Registry& registry, Entity unit, Entity target);
// Starts or restarts a trip to the target (after CanTrade): a Trader when it has none, the home kept while it
// is still an own site, else the nearest own one; gold and load stay (a loaded unit first goes home).
void Start(Registry& registry, Physics::Grid& grid, Entity unit, Entity target);

// Gold of one trip between two sites: with D the distance of their footprint box centres, each axis less
// 4 tiles (not below 0), and W the grid width (1 when not above 0): 0.46 x D x (D / W + 0.3) + 0.5; 0 unless
// both are valid.
Core::Fixed32 Pay(const Registry& registry, const Physics::Grid& grid, Entity a, Entity b);

// Stage 11: each active trader walks to the foreign site, loads the pay of the trip there, brings it home
// (gold, trade profit and gold gathered; notice 12 in hundredths of gold) and goes out again while the
// destination stands; without an own site it drops the gold and stops, and it stops after 8 failed routes.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Trade
