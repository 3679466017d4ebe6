// ECS::Units — making units and giving them a new shape. Spawn is the one way a unit comes into the
// world and Become the one way it changes its type in place.
#pragma once

#include "sim/UnitComponents.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Units {

// A unit of that id for the player at the position (tiles): Transform, Sprite (facing 224), Animation
// (its art set; a villager's job and sex), Identity, Selectable {0, 1, 1, 0}, Health (the rules' hp,
// 25 below 1), Sight (the rules' whole los, 5 below 1) and Owner; then by its rules a Worker (class 4:
// a villager's; a gather task among its tasks: own_unit its id, capacity its carry above 0, else 10), a
// Combat (an attack and a reload above 0; then ECS::Combat::FirstLook) and a Monk (a convert or heal
// task); its storage shares given to the player and its value booked in the score. Idle, still and
// unselected. The null entity, changing nothing, when the player has no rules for the unit or the unit
// has no art name.
Entity Spawn(Registry& registry, int32_t unit, uint8_t player, Components::Vector2D position);
// Changes the unit's type in place (packing, trade forms, relic carriers, change of owner): moves its
// population shares from the old unit to the new, reloads its art, rescales its hit points to the new
// maximum (the rules' hp, 25 when not above 0) as new maximum x hit points / old maximum, truncated and
// at least 1, and takes the new sight (5 when not above 0). Adds and removes no component. Nothing
// without Identity and Owner, for the unit id it has, or for an id without rules or art name.
void Become(Registry& registry, Entity entity, int32_t unit);

} // namespace ECS::Units
