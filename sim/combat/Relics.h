// ECS::Relics — relics fetched, carried and kept. A unit with a pick-up task walks to a relic, takes it
// (turning into the carrier unit type; the relic leaves the map), walks to a building its deposit task
// names and puts it inside; the building keeps it, earning its owner half a gold a second, until it is
// destroyed. A carrier that dies drops its relic where it fell.
//
//   RelicBearer, RelicShrine, RelicErrand   the carrier's, the keeper's and the errand's components
//   CanFetch, CanDeposit, Held              what the orders, computer players and victory ask
//   Release, Drop                           relics back onto the map (a building falls, a carrier dies)
//   Update                                  stage 15
//
// A relic is on the map (Transform, owned by nature), carried (no Transform, named by a RelicBearer) or
// kept (no Transform, listed by a RelicShrine, owned by the building's owner).
#pragma once

#include "sim/CombatService.h"
#include "sim/CombatComponents.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Relics {

// Relics the building keeps; 0 without RelicShrine.
int Held(const Registry& registry, Entity building);
// Stage 15: errands walked and finished, fallen carriers' relics dropped, kept relics' gold credited.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Relics
