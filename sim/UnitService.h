// The calls the units offer the subsystems beside them (units, buildings and combat call one another only
// through these three headers): a unit made, changed, killed or sent back to work. Declared in the kernel,
// standing on it alone, and defined in sim/units/, so that including them brings nothing of the units' own
// rules and the folders beside each other never include each other.
#pragma once

#include "core/Fixed32.h"
#include "core/RuleTables.h"
#include "core/Types.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Mortality {

// Starts the entity's death; nothing for an invalid or already dying entity. A building goes to
// ECS::Buildings::Destroy with its remains. A unit leaves the score, drops to 0 hit points, has the units
// inside it killed, posts Died, gives back its storage shares, leaves its formation, loses Path, Combat,
// Worker, Selectable and Sight and gets Dying for its dying animation's frames x frame time (1000 ms
// without one). Afterwards it no longer counts as alive.
void Kill(Registry& registry, Physics::Grid& grid, Entity entity);
// Plays graphic g once at the point (rubble dust, blasts): an entity with Transform, an Animation whose
// first slot is g, a Sprite without placeholder and Dying for frames x ms per frame, after which the
// mortality pass removes it. Nothing for a graphic outside the table, without an SLP or frames.
void PlayOnce(Registry& registry, int32_t graphic, Components::Vector2D position);

} // namespace ECS::Mortality

namespace ECS::Orders {

// A unit pulled into a fight: DropCurrentJob and no Path; a worker that was busy remembers its target
// (or, building and repairing, its site) in a fresh Interrupted.
void Interrupt(Registry& registry, Entity entity);
// Sends a worker back to its earlier work: gathering from the target when it still may, else building
// the site while it is unfinished, or repairing it when ECS::Repairs::CanRepair allows; else it stays idle.
void GoBackToWork(Registry& registry, Physics::Grid& grid, Entity worker, Entity target, Entity site);
// A unit just trained at a building with a rally point: gathers from the target, or trades with it,
// or else walks to the point. Nothing for an invalid unit.
void FollowRally(Registry& registry, Physics::Grid& grid, Entity unit, Components::Vector2D point, Entity target);

} // namespace ECS::Orders

namespace ECS::Resources {

// A resource object ran out and leaves the map: a farm or fish trap (a Building) emits event 20 and is
// destroyed as a building; a carcass is spent; any other frees its tile and leaves its dead unit's remains
// (a stump) when that unit has object art, then is destroyed. Nothing for an invalid entity.
void Exhaust(Registry& registry, Physics::Grid& grid, Entity entity);

} // namespace ECS::Resources

namespace ECS::Allegiance {

// Gives the entity to the player; nothing without Owner and Identity or to its current owner. A
// transport's passengers change with it, a building lets its units out.
void Change(Registry& registry, Physics::Grid& grid, Entity entity, uint8_t owner);

} // namespace ECS::Allegiance

namespace ECS::Units {

// Changes the unit's type in place (packing, trade forms, relic carriers, change of owner): moves its
// population shares from the old unit to the new, reloads its art, rescales its hit points to the new
// maximum (the rules' hp, 25 when not above 0) as new maximum x hit points / old maximum, truncated and
// at least 1, and takes the new sight (5 when not above 0). Adds and removes no component. Nothing
// without Identity and Owner, for the unit id it has, or for an id without rules or art name.
void Become(Registry& registry, Entity entity, int32_t unit);
// A unit of that id for the player at the position (tiles): Transform, Sprite (facing 224), Animation
// (its art set; a villager's job and sex), Identity, Selectable {0, 1, 1, 0}, Health (the rules' hp,
// 25 below 1), Sight (the rules' whole los, 5 below 1) and Owner; then by its rules a Worker (class 4:
// a villager's; a gather task among its tasks: own_unit its id, capacity its carry above 0, else 10), a
// Combat (an attack and a reload above 0; then ECS::Combat::FirstLook) and a Monk (a convert or heal
// task); its storage shares given to the player and its value booked in the score. Idle, still and
// unselected. The null entity, changing nothing, when the player has no rules for the unit or the unit
// has no art name.
Entity Spawn(Registry& registry, int32_t unit, uint8_t player, Components::Vector2D position);

} // namespace ECS::Units
