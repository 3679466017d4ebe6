// The calls the buildings offer the subsystems beside them (units, buildings and combat call one another
// only through these three headers): placing, beginning and destroying a building, its doorstep, the farm
// ground, a production queue and the wall lines. Declared in the kernel, standing on it alone, and defined
// in sim/buildings/, so that including them brings nothing of the buildings' own rules and the folders
// beside each other never include each other.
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

namespace ECS::Buildings {

// Removes a building and what hangs on it: score, workers aiming at it or building it set idle, its
// footprint freed when held (farms hold none), a farm's FarmDead ground, storage shares, with rubble its
// remains art, dying animation and a dead farm's remains entity, its pieces; then destroys it. Nothing
// for an invalid entity. Until garrisons can let them out, the units inside are destroyed with it.
void Destroy(Registry& registry, Physics::Grid& grid, Entity building, bool rubble);
// A free standing spot next to the building for a body on the movement layer, written to out: round the
// footprint's box, 0.45 tile out, 0.55 tile from every ground-holding selectable body within 3 tiles,
// the first face tried the one towards +x +y. False when there is none or the entity has no Identity
// and Transform.
bool Doorstep(const Registry& registry, const Physics::Grid& grid, Entity building, Components::Vector2D& out,
              uint8_t layer);
// Where a unit the building made comes out: its doorstep, or while bodies crowd that, the first free
// spot on the box grown by one more whole tile, up to kWayOutRings more; false only when every ring is
// blocked (a building walled in).
inline constexpr int kWayOutRings = 6;
bool WayOut(const Registry& registry, const Physics::Grid& grid, Entity building, Components::Vector2D& out,
            uint8_t layer);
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
// True with the terrain of the rules' foundation terrain number (the configuration's terrain map); false,
// terrain untouched, for a negative or unknown number.
bool FoundationGround(const ECS::Data& data, const Core::Rules::UnitRules& rules, Core::TerrainType& terrain);

} // namespace ECS::Buildings

namespace ECS::Production {

// Cancels every item, last first, refunding the current owner. Nothing without a queue or Owner.
void Abandon(Registry& registry, Entity building);
inline constexpr int32_t kQueueSize = 15;

} // namespace ECS::Production

namespace ECS::Walls {

// Destroys, without remains, the player's wall pieces standing on the placed gate's footprint tiles.
void ClearForGate(Registry& registry, Physics::Grid& grid, uint8_t player, int32_t gate, int32_t x, int32_t y);
// The gate variant (class 39 with a stack unit and the requested gate's hp) whose five-tile run through
// the tile covers most of the player's wall-like tiles; the lower id on a tie; the requested unit when
// none covers any.
int32_t GateFor(const Registry& registry, uint8_t player, int32_t unit, int32_t x, int32_t y);
// Pays for and places a line of wall foundations (its ends held to the map): tiles the player may not build on are skipped, the
// first one it cannot pay ends the line. The sites made, in line order; empty for a unit that is no wall
// or a player without rules or a record.
std::vector<Entity> Lay(Registry& registry, Physics::Grid& grid, uint8_t player, int32_t unit, int32_t x0,
                        int32_t y0, int32_t x1, int32_t y1);
// Locks or unlocks a finished gate: its arch's lock bits, units inside moved out when locking, notice
// GateLocked or GateUnlocked. Nothing for an unfinished gate or when the state is already so.
void SetLocked(Registry& registry, Physics::Grid& grid, Entity gate, bool locked);
// The placement test for any building a player lays out: the gate test for a gate with a stack unit
// (oriented by GateFor), else the terrain and above-ground tests.
bool SiteOpen(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t unit, int32_t x,
              int32_t y);

} // namespace ECS::Walls
