// ECS::DropSites — which buildings take which loads, and handing a load in. The drop-site lists are the
// interface cards' "drop_sites"; a villager (own unit -1) asks with the male job unit of the kind.
#pragma once

#include "sim/Data.h"
#include "core/Types.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Components { struct Worker; }
namespace ECS::Players { struct Player; }

namespace ECS::DropSites {

// Whether a building of unit `site` takes `kind` from a worker of unit `worker` (-1: the male job unit of
// the kind: wood LUM, gold GLD, stone MIN, anything else FOR). False for a negative site, a missing job
// unit or a worker unit without an interface card.
bool Accepts(const ECS::Data& data, int32_t site, Core::ResourceType kind, int32_t worker);
// Hands in every carried kind the site takes (kinds 0 to 3 in order): with a player, whole units added to
// its stockpile and its gathered statistic; without one the load is dropped. Kinds not taken stay carried,
// as does gather_progress. Adds the count to `delivered` and answers it (0 or more).
int32_t Deposit(const ECS::Data& data, int32_t site, Components::Worker& worker, Players::Player* player);
// Whether the worker may bring its load to the site: same owner, complete building, and some carried kind
// accepted, or else a part of a unit (gather_progress above 0) of the worker's kind accepted.
bool Takes(const Registry& registry, Entity worker, Entity site);

} // namespace ECS::DropSites
