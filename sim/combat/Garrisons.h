// ECS::Garrisons — units inside buildings and transports, and the town bell. A unit ordered in walks
// to its holder carrying Boarding, is then taken off the map (no Transform) and listed in the holder's
// Garrison; holders let their units out beside them, transports put theirs ashore.
#pragma once

#include "sim/CombatService.h"
#include "sim/CombatComponents.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Garrisons {

// Units inside the holder; 0 without a Garrison.
int Count(const Registry& registry, Entity holder);
// A valid entity that is not a building and whose rules hold units.
bool IsTransport(const Registry& registry, Entity entity);
// Straight inside without walking; checks neither Accepts nor the room. Nothing for an invalid unit or
// holder, the unit itself, or a unit already inside.
void PutInside(Registry& registry, Entity unit, Entity holder);
// Stage 12: boarders walk in and enter, transports land their parties, the units inside heal.
void Update(Registry& registry, Physics::Grid& grid, int ms);
// Attack points per second one unit or building adds to a volley; 0 for those that do not shoot.
Core::Fixed32 Firepower(const Registry& registry, Entity entity);

// Whether the building trains its owner's villagers (has a town bell).
bool HasBell(const Registry& registry, Entity building);

} // namespace ECS::Garrisons
