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

#include "sim/CombatComponents.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Relics {

// The relic lies on the map; the unit carries none, is alive and has a pick-up task (action type 132)
// naming the relic's unit id.
bool CanFetch(const Registry& registry, Entity unit, Entity relic);
// The bearer carries a relic; the building is alive, finished, of the bearer's owner and of a unit id
// the bearer's deposit task (action type 136) names.
bool CanDeposit(const Registry& registry, Entity bearer, Entity building);
// Relics the building keeps; 0 without RelicShrine.
int Held(const Registry& registry, Entity building);
// A building's relics back onto the map, owned by nature: the k-th (from 0) half a tile beyond the far
// corner of its footprint, k tiles less along x, each position held inside the grid; its owner's relic
// count (resource 7) goes down by the number listed. Nothing without RelicShrine.
void Release(Registry& registry, const Physics::Grid& grid, Entity building);
// A carrier's relic laid at the point, owned by nature; the carrier loses its RelicBearer and keeps its
// unit type. For carriers that die where Update cannot see them (inside a transport). Nothing for an
// entity without RelicBearer.
void Drop(Registry& registry, Entity carrier, Components::Vector2D at);
// Stage 15: errands walked and finished, fallen carriers' relics dropped, kept relics' gold credited.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Relics
