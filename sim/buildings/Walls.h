// ECS::Walls — wall lines and gates: the tiles of a dragged line, the piece (frame group) each wall tile
// shows from its neighbours, laying a line of foundations and its preview; which gate variant fits a wall,
// whether it may stand there, and the gate bytes and pass masks of the grid that let owners and allies
// through. The step calls SetAllies (stage 6) and Update (stage 21).
//
//   IsWall, IsGate, pieces             what a unit id is; the piece a wall tile shows (sim/art/WallPieces.h)
//   HoldToMap                          a drag's end held to the map
//   Line                               the tiles of a drag
//   Refresh, RefreshAround             re-picking the art of walls after a change
//   Lay, Ghost                         a line of foundations at once; the drag preview
//   MiddleOf, ForEachArchTile          a gate's middle and the tiles of its arch
//   GateFor, CanPlaceGate, SiteOpen    which gate fits, and may it (or any building) stand here
//   ClearForGate                       the wall pieces under a gate taken away
//   GateFinished, GateGone, SetLocked  the gate's bytes in the grid
//   SetAllies, Update                  pass masks from diplomacy; gates open for friends near them
#pragma once

#include "sim/art/WallPieces.h"
#include "sim/BuildingService.h"
#include "sim/Data.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Walls {

using Components::Vector2D;



// ---- Lines and pieces ----

// A drag's end tile held to the map, each coordinate clamped to 0 .. side - 1: the pointer may leave the
// map while it drags. Lay and Ghost hold both ends so, which bounds a line by the map's longer side.
void HoldToMap(const Physics::Grid& grid, int32_t& x, int32_t& y);

// The tiles of a drag from the first end to the second, both included: max(|dx|, |dy|) + 1 tiles, with
// diagonal steps.
std::vector<std::pair<int32_t, int32_t>> Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);


// Re-picks the art of the player's walls whose tile lies in [x0, x1] x [y0, y1]: finished ones are made
// afresh, sites choose their frame group.
void Refresh(Registry& registry, uint8_t player, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The same for the walls one tile beyond a wall-like building's box; nothing for any other building.
void RefreshAround(Registry& registry, Entity building);


// One drawn element of a preview.
struct GhostTile {
    int32_t x = 0, y = 0;
    Core::Fixed32 offsetX, offsetY;  // tiles from the tile's centre
    int32_t slp = -1;
    int32_t frame = 0;
    uint8_t placeable = 0;
    friend bool operator==(const GhostTile&, const GhostTile&) = default;
};
// What a drag of a wall (every line tile) or of a gate (at the second end) would draw, the ends held to
// the map as Lay holds them; empty for any other unit or without art.
std::vector<GhostTile> Ghost(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t unit,
                             int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// ---- Gates ----

// The position plus the middle of the unit's footprint offsets, exact halves.
Vector2D MiddleOf(const ECS::Data& data, Vector2D position, int32_t unit);

// The player's wall pieces' tiles, read from the world when a gate test first needs them and kept for
// the tests after it; good while no building of the player is made, moved or removed.
struct WallList {
    bool read = false;
    std::vector<std::pair<int32_t, int32_t>> tiles;
};

// GateFor and SiteOpen reading the player's wall-like tiles from `near` instead of the world: it must
// cover every tile within 3 of (x, y) (a caller testing many tiles of one area reads it once), and its
// wall pieces from `walls`.
int32_t GateFor(const Registry& registry, const Occupancy& near, int32_t unit, int32_t x, int32_t y);
bool SiteOpen(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t unit, int32_t x,
              int32_t y, const Occupancy& near, WallList& walls);

// Every footprint tile of the placed gate on the map, on terrain it may stand on, and free or one of the
// player's own wall tiles; and nothing above ground in the way.
bool CanPlaceGate(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t gate, int32_t x,
                  int32_t y);
bool CanPlaceGate(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t gate, int32_t x,
                  int32_t y, WallList& walls);

// A finished gate writes its owner (and lock bit) into its arch tiles; gives it a Gate when it has none.
void GateFinished(Registry& registry, Physics::Grid& grid, Entity gate);
// The gate bytes of every footprint tile of a gate cleared.
void GateGone(Registry& registry, Physics::Grid& grid, Entity gate);

// The arch's tiles on the map: footprint tiles strictly closer to the middle than the rules' size on each
// axis (x against the second size value, y against the first).
template <class Fn>
void ForEachArchTile(const Physics::Grid& grid, int32_t unit, Vector2D position, Core::Fixed32 sizeFirst,
                     Core::Fixed32 sizeSecond, Fn&& fn);

// Stage 6: each player's gate pass mask (players allied by stance 0) brought up to date.
void SetAllies(Registry& registry, Physics::Grid& grid);
// Stage 21: each unlocked gate opens while a living friend stands within 1.5 tiles of its box and closes
// otherwise; locked gates close. Only the art changes.
void Update(Registry& registry, const Physics::Grid& grid);

} // namespace ECS::Walls

#include "sim/Footprints.h"
#include "sim/map/Grid.h"

namespace ECS::Walls {

template <class Fn>
void ForEachArchTile(const Physics::Grid& grid, int32_t unit, Vector2D position, Core::Fixed32 sizeFirst,
                     Core::Fixed32 sizeSecond, Fn&& fn) {
    const Vector2D middle = MiddleOf(ECS::Data::Of(grid), position, unit);
    const int tx = Components::TileOf(position.x), ty = Components::TileOf(position.y);
    Buildings::ForEachFootprintTile(ECS::Data::Of(grid), unit, tx, ty, [&](int x, int y) {
        if (!grid.OnMap(x, y)) return;
        Core::Fixed32 dx = Core::Fixed32::FromInt(x) - middle.x, dy = Core::Fixed32::FromInt(y) - middle.y;
        if (dx.raw < 0) dx.raw = -dx.raw;
        if (dy.raw < 0) dy.raw = -dy.raw;
        if (dx < sizeSecond && dy < sizeFirst) fn(x, y);
    });
}

} // namespace ECS::Walls
