// The calls the combat offer the subsystems beside them (units, buildings and combat call one another only
// through these three headers): engaging, garrisons, relics, monks and packing. Declared in the kernel,
// standing on it alone, and defined in sim/combat/, so that including them brings nothing of the combat'
// own rules and the folders beside each other never include each other.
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

namespace ECS::Combat {

// Sets fighter a on target b (ordered: by a command or a job rather than by its own search): a new
// target lengthens the reload by a first-blow delay of 0..599 ms from the step and a; striking when b
// is in reach (the Path dropped), closing otherwise; a computer player's unit b set on by a foe raises
// an alarm. Nothing when a has no Combat, a == b or b is not valid.
void Engage(Registry& registry, Entity a, Entity b, bool ordered);
// Called when a fighter is made: a hunter (class 10, not unit 48) waits 4500..7499 ms before it first
// looks for prey.
void FirstLook(Registry& registry, Entity entity);
// Turns a's sprite towards b; nothing for a building, without a Sprite or Transforms, or on one point.
void Face(Registry& registry, Entity a, Entity b);

} // namespace ECS::Combat

namespace ECS::Garrisons {

// Lets the holder's units out beside it; those that find no spot stay inside, unless `force` (the
// building is being destroyed), where they stand at the centre of its ground. A transport unloads where
// it stands.
void Eject(Registry& registry, Physics::Grid& grid, Entity holder, bool force);
// Whether the holder may take the unit in now: finished, alive, same owner, a task that lets the unit
// in, the building's class bits, and room counting those already on their way in.
bool Accepts(const Registry& registry, Entity holder, Entity unit);
// Stops the unit's work, fight and walk and sets it boarding the holder (the Garrison command; the
// caller checks Accepts).
void Board(Registry& registry, Entity unit, Entity holder);
// The first ring sends the owner's villagers within 25 tiles into the nearest shelters; the second lets
// those out again and sends them back to their work.
void RingBell(Registry& registry, Physics::Grid& grid, Entity building);
// Sends a loaded transport to land its party near the point; nothing for anything else.
void Unload(Registry& registry, Physics::Grid& grid, Entity transport, Components::Vector2D point);

} // namespace ECS::Garrisons

namespace ECS::Relics {

// A building's relics back onto the map, owned by nature: the k-th (from 0) half a tile beyond the far
// corner of its footprint, k tiles less along x, each position held inside the grid; its owner's relic
// count (resource 7) goes down by the number listed. Nothing without RelicShrine.
void Release(Registry& registry, const Physics::Grid& grid, Entity building);
// A carrier's relic laid at the point, owned by nature; the carrier loses its RelicBearer and keeps its
// unit type. For carriers that die where Update cannot see them (inside a transport). Nothing for an
// entity without RelicBearer.
void Drop(Registry& registry, Entity carrier, Components::Vector2D at);
// The bearer carries a relic; the building is alive, finished, of the bearer's owner and of a unit id
// the bearer's deposit task (action type 136) names.
bool CanDeposit(const Registry& registry, Entity bearer, Entity building);
// The relic lies on the map; the unit carries none, is alive and has a pick-up task (action type 132)
// naming the relic's unit id.
bool CanFetch(const Registry& registry, Entity unit, Entity relic);
// Whether CanFetch or CanDeposit may hold for the unit and some entity: it carries a relic, or carries
// none and has a pick-up task. A cheap test before asking of many entities.
bool MayHandle(const Registry& registry, Entity unit);

} // namespace ECS::Relics

namespace ECS::Monks {

// The monk is alive, is not the target, has a convert task and its owner may convert the target.
bool CanConvert(const Registry& registry, Entity monk, Entity target);
// The monk has a heal task (action type 105); the target is another living unit (no building) of the
// monk's owner or an ally, below its maximum hit points.
bool CanHeal(const Registry& registry, Entity monk, Entity target);

} // namespace ECS::Monks

namespace ECS::Packing {

// The entity is valid and changing form (has Transforming).
bool Busy(const Registry& registry, Entity entity);
// A valid entity, not a building, whose rules name a counterpart (transform_unit 0 or more).
bool Packs(const Registry& registry, Entity entity);
// Begins packing (true) or unpacking (false): false, changing nothing, for a unit that does not pack,
// is changing already, has no Transform or is in that form already. Otherwise its Path, Assaulting and
// Combat go and a 4000 ms Transforming towards its counterpart begins.
bool Start(Registry& registry, Entity entity, bool packed);
// An entity whose Identity rules (under its rules player) give an attack and a reload above 0 keeps its
// Combat or gets a fresh one; any other entity loses its Combat.
void ArmFor(Registry& registry, Entity entity);

} // namespace ECS::Packing

namespace ECS::Animals {

// Registry context: 1 when new entities may need a Grazer or a Flier (a unit made, placed or changed in
// type). Never saved: a restored world has none, and its first Update surveys every entity again.
struct Unsurveyed {
    uint8_t flag = 0;
};

} // namespace ECS::Animals
