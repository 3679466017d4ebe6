// ECS::Buildings — buildings as entities: placing them (as a site or finished), raising a site onto its
// ground, completing, destroying and refunding them. Place and Destroy are the only ways a building
// comes into or leaves the world.
#pragma once

#include "sim/BuildingComponents.h"
#include "sim/Data.h"
#include "core/Fixed32.h"
#include "core/RuleTables.h"
#include "core/Types.h"
#include "sim/Registry.h"
#include "sim/Footprints.h"

#include <cstddef>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components { struct Resource; }

namespace ECS::Buildings {

using Components::Vector2D;

// Footprints, boxes and the placed unit: sim/Footprints.h; the placement rules, UnitOn and
// StepAside: sim/buildings/Placement.h; art: sim/art/Art.h.

// ---- Placing and raising ----

// A new building of the placed unit (PlacedUnit) for the player, centred on the tile: Transform,
// Building, Identity, Owner, Health (hp, at least 1; 1 for a foundation), Selectable {2, 1, 0}, Sight
// (los, at least 1; unfinished for a foundation) and, for a farm or fish trap, its food. Dead farms
// under a new farm, and remains that may be built on under any building, are removed. Complete: holds
// its ground, lays its foundation terrain, gets its art, arms and counts as finished; else a site with
// site art (a farm site lays FarmBuild1). Nothing is charged, and a site's ground is not tested. The null
// entity when the player has no rules for the unit or is above 8, and for a complete building whose
// footprint leaves the map or overlaps a building that holds its ground.
Entity Place(Registry& registry, Physics::Grid& grid, int32_t unit, uint8_t player, int tileX, int tileY,
             bool complete);
// The first builder reached the site: 0 when it now holds its ground (or is no foundation in need of
// it); 1 when it cannot stand here now (blocked ground, a farm, an overlapping own or allied planned
// site, a foreign unit on it); 2 when units are still in the way after being asked to step aside. On 0
// the overlapping planned sites of other players are refunded and destroyed. 1 and 2 change nothing but
// the units that stepped aside.
int32_t Begin(Registry& registry, Physics::Grid& grid, Entity building);
// The footprint takes its tiles (obstructed; walkable with obstruction 0, when units are not moved but
// the blocking annexes take theirs) and units inside step aside; a farm or fish trap (with a Resource)
// takes none. The held flag becomes 1 either way.
void Hold(Registry& registry, Physics::Grid& grid, Entity building);
// True for a farm that lays crop ground: class 49 with a foundation terrain.
bool LaysCrop(const ECS::Data& data, const Core::Rules::UnitRules& rules);
// The food of a new farm or fish trap: the first storage entry of mode 0 and type 0 to 3 (kind mapped
// to Core::ResourceType); for class 49 with a player record the player's slot 36 (land) or 88 (water)
// instead. False, resource untouched, without such an entry or for an amount of 0 or less.
bool Farmland(const Registry& registry, uint8_t player, const Core::Rules::UnitRules& rules,
              Components::Resource& resource);
// A finished building with an attack and a projectile gets a fresh Combat (an existing one is reset).
void Arm(Registry& registry, Entity building);

// ---- Completion, destruction, refund ----

// Finishes a valid, unfinished building with Building and Identity: holds its ground, sight, flags,
// site art replaced by its art, armament, foundation ground, storage, score, notice BuildingFinished and
// technology.
void Complete(Registry& registry, Physics::Grid& grid, Entity building);
// Removes a building and what hangs on it: score, workers aiming at it or building it set idle, its
// footprint freed when held (farms hold none), a farm's FarmDead ground, storage shares, with rubble its
// remains art, dying animation and a dead farm's remains entity, its pieces; then destroys it. Nothing
// for an invalid entity. Until garrisons can let them out, the units inside are destroyed with it.
void Destroy(Registry& registry, Physics::Grid& grid, Entity building, bool rubble);
// Pays the owner back the unused share of an unfinished building's paid cost entries: all of it before a
// builder began, 1 - progress after; exact fractions kept in the store. Nothing for a complete or dead
// building, or without rules or a player record.
void Refund(Registry& registry, Entity building);

// ---- Ground and doorsteps ----

// A free standing spot next to the building for a body on the movement layer, written to out: round the
// footprint's box, 0.45 tile out, 0.55 tile from every ground-holding selectable body within 3 tiles,
// the first face tried the one towards +x +y. False when there is none or the entity has no Identity
// and Transform.
bool Doorstep(const Registry& registry, const Physics::Grid& grid, Entity building, Components::Vector2D& out,
              uint8_t layer);
// True with the terrain of the rules' foundation terrain number (the configuration's terrain map); false,
// terrain untouched, for a negative or unknown number.
bool FoundationGround(const ECS::Data& data, const Core::Rules::UnitRules& rules, Core::TerrainType& terrain);
// Sets the terrain under the unit's footprint centred at the tile, remembering the old ground for
// players who explored but do not see it (sim/buildings/Ground.cpp).
void LayGround(Registry& registry, Physics::Grid& grid, int32_t unit, int tileX, int tileY,
               Core::TerrainType terrain);

} // namespace ECS::Buildings
