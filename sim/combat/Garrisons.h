// ECS::Garrisons — units inside buildings and transports, and the town bell. A unit ordered in walks
// to its holder carrying Boarding, is then taken off the map (no Transform) and listed in the holder's
// Garrison; holders let their units out beside them, transports put theirs ashore.
#pragma once

#include "sim/CombatComponents.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Garrisons {

// Whether the holder may take the unit in now: finished, alive, same owner, a task that lets the unit
// in, the building's class bits, and room counting those already on their way in.
bool Accepts(const Registry& registry, Entity holder, Entity unit);
// Units inside the holder; 0 without a Garrison.
int Count(const Registry& registry, Entity holder);
// A valid entity that is not a building and whose rules hold units.
bool IsTransport(const Registry& registry, Entity entity);
// Stops the unit's work, fight and walk and sets it boarding the holder (the Garrison command; the
// caller checks Accepts).
void Board(Registry& registry, Entity unit, Entity holder);
// Straight inside without walking; checks neither Accepts nor the room. Nothing for an invalid unit or
// holder, the unit itself, or a unit already inside.
void PutInside(Registry& registry, Entity unit, Entity holder);
// Lets the holder's units out beside it; those that find no spot stay inside, unless `force` (the
// building is being destroyed), where they stand at the centre of its ground. A transport unloads where
// it stands.
void Eject(Registry& registry, Physics::Grid& grid, Entity holder, bool force);
// Sends a loaded transport to land its party near the point; nothing for anything else.
void Unload(Registry& registry, Physics::Grid& grid, Entity transport, Components::Vector2D point);
// Stage 12: boarders walk in and enter, transports land their parties, the units inside heal.
void Update(Registry& registry, Physics::Grid& grid, int ms);
// Attack points per second one unit or building adds to a volley; 0 for those that do not shoot.
Core::Fixed32 Firepower(const Registry& registry, Entity entity);

// Whether the building trains its owner's villagers (has a town bell).
bool HasBell(const Registry& registry, Entity building);
// The first ring sends the owner's villagers within 25 tiles into the nearest shelters; the second lets
// those out again and sends them back to their work.
void RingBell(Registry& registry, Physics::Grid& grid, Entity building);

} // namespace ECS::Garrisons
