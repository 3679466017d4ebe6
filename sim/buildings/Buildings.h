// ECS::Buildings — buildings as entities: placing them (as a site or finished), raising a site onto its
// ground, completing, destroying and refunding them. Place and Destroy are the only ways a building
// comes into or leaves the world.
#pragma once

#include "sim/BuildingService.h"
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
// Pays the owner back the unused share of an unfinished building's paid cost entries: all of it before a
// builder began, 1 - progress after; exact fractions kept in the store. Nothing for a complete or dead
// building, or without rules or a player record.
void Refund(Registry& registry, Entity building);

// ---- Ground and doorsteps ----

// Sets the terrain under the unit's footprint centred at the tile, remembering the old ground for
// players who explored but do not see it (sim/buildings/Ground.cpp).
void LayGround(Registry& registry, Physics::Grid& grid, int32_t unit, int tileX, int tileY,
               Core::TerrainType terrain);

} // namespace ECS::Buildings
