// ECS::Buildings placement — may a building stand at a tile? The ground alone (CanPlace), what stands on
// it (CheckAboveGround), both as one result code (Check); and the two unit helpers the rules and the
// foundations share: whether units stand in a box (UnitOn) and moving them out of it (StepAside).
//
//   Ask                 how much is checked: a player laying out a site, or builders at their own site
//   CanPlace            map, obstruction, terrain restriction, placement and side terrain, slope
//   CheckAboveGround    exploration, planned foundations, foreign units: code 0, 2, 3 or 4
//   Check               code 0 to 4
//   LayoutWorld         what many layout checks of one player read, gathered once (CheckLayout)
//   FarmOn              a begun or finished farm under a box (farms hold no grid tiles)
//   UnitOn              any unit in a box, and whether one of them is foreign to a player
//   StepAside           units inside a box moved to free standing spots round it (PlanStepAside, MoveAside)
#pragma once

#include "sim/Registry.h"
#include "sim/Footprints.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Buildings {

// Result codes of Check and CheckAboveGround.
inline constexpr int32_t kPlaceable = 0;       // the building may stand
inline constexpr int32_t kBadGround = 1;       // the ground does not allow it
inline constexpr int32_t kUnexplored = 2;      // no footprint tile is explored by the player
inline constexpr int32_t kOverlapsPlanned = 3; // a planned site of the player or a mutual ally overlaps
inline constexpr int32_t kForeignUnit = 4;     // a unit of a foreign player stands on the footprint

enum class Ask : uint8_t {
    Layout = 0,    // a player lays out a building: CanPlace and exploration
    Builders = 1,  // builders reached their own site: on the map and unobstructed only
};

// Every footprint tile on the map, unblocked and allowed by the unit's terrain restriction (a value above
// 50; no restriction allows nothing); the centre on a placement terrain when one is named; a side terrain
// beside the centre (with a placement terrain) or beside the footprint's box (without), corners not
// counting; and the slope rule of the hill mode (2: no neighbour exactly one level above a footprint
// tile; 3: the front row and column within one level of the front corner). The unit is the placed unit.
bool CanPlace(const Physics::Grid& grid, int32_t unit, int tileX, int tileY);

// 2 when asked for a layout and no footprint tile is explored by the player; 3 when a planned (not yet
// held) site of the player or of an ally both ways overlaps strictly (ignored skipped); 0 for a farm
// laying its ground; 4 when a foreign unit stands in the box; else 0.
int32_t CheckAboveGround(const Registry& registry, uint8_t player, int32_t unit, int tileX, int tileY, Ask ask,
                         Entity ignored);

// 1 when the ground fails (CanPlace for a layout; on the map and unblocked for builders) or a farm stands
// on it (FarmOn), else the code of CheckAboveGround.
int32_t Check(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t unit, int tileX, int tileY,
              Ask ask, Entity ignored);

// What the layout checks of one player read of the world, gathered at the first check whose ground
// passes: farms, sites a layout may not overlap, and the foreign units (no other unit stops a layout)
// by tile column. Good only while the world stays as it was then: a caller keeps one for a run of
// checks with no change between them.
struct LayoutWorld {
    struct Standing {
        Core::Fixed32 x, y;
    };
    uint8_t player = 0;
    bool gathered = false;
    std::vector<Bounds> farms;
    std::vector<Bounds> planned;
    // Column c's units are foreign[columns[c]] up to foreign[columns[c + 1]]; one off the map counts in
    // the nearest column. Filed in one pass: a sort of every unit took most of a wall line's checks.
    std::vector<Standing> foreign;
    std::vector<int32_t> columns;
};

// Check(registry, grid, world.player, unit, tileX, tileY, Ask::Layout, kNull), read from the world as
// gathered (gathering it first when it is not).
int32_t CheckLayout(const Registry& registry, const Physics::Grid& grid, LayoutWorld& world, int32_t unit, int tileX,
                    int tileY);

// True when a begun or finished farm or fish trap (a building with a Resource: its tiles are never held
// in the grid) other than ignored overlaps the box strictly.
bool FarmOn(const Registry& registry, const Bounds& box, Entity ignored);

// True when a unit with Owner, Animation and Transform (no Building, Dying or Corpse) stands in the box,
// edges included. foreign is set, and the walk stops, at the first one that is neither the player's,
// nature's nor an ally's.
bool UnitOn(const Registry& registry, const Bounds& box, uint8_t player, bool& foreign);

// Moves every unit (Transform and Animation, no Building) inside the box to a free standing spot 0.45
// tile out of it, 0.55 tile from units near the box and from spots already handed out, dropping its
// Path; a unit for which no spot is found stays.
void StepAside(Registry& registry, const Physics::Grid& grid, const Bounds& box);

// What StepAside would do, decided without moving anyone: each unit inside the box with its spot, in the
// order moved, and the units inside for which no spot was found.
struct AsidePlan {
    std::vector<std::pair<Entity, Components::Vector2D>> moves;
    std::vector<Entity> stuck;
};
AsidePlan PlanStepAside(const Registry& registry, const Physics::Grid& grid, const Bounds& box);
// Carries a plan out: positions set (not the previous ones), Paths dropped.
void MoveAside(Registry& registry, const AsidePlan& plan);

} // namespace ECS::Buildings
