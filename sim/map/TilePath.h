// Tile path — the plain tile route search: A* over whole tiles of one movement layer, 10 a straight and
// 14 a diagonal step, no corner cut, then straightened to the tiles a straight line reaches. It knows
// nothing of bodies, obstacle margins or landmarks; the determinism check lays its routes with it, so
// its answer must never change with the richer search (RouteSearch.h) that the units walk by.
//
//   Order     open list by g + h, then h, then tile index, the smaller first; h is the octile distance
//   Budget    at most 20000 tiles expanded; each search adds its expansions to g_searched (Searched.h; and to
//             Core::Costs while it is on)
//   Lines     a waypoint is kept only when every tile of the Bresenham line to it is passable, and a
//             diagonal step of the line has both tiles beside it passable too
#pragma once

#include <cstdint>

#include "sim/Components.h"
#include "sim/map/Grid.h"

namespace Pathfinding::AStar {

inline constexpr int kTilePathBudget = 20000;

// The route from tile (sx, sy) to tile (gx, gy) in layer byte lb: waypoints at tile centres from the
// first step to the goal, every other member of the Path as a new one has it. No waypoints when either
// tile is impassable or off the map, start and goal are one tile, they lie in different regions, or the
// goal was not reached within the budget.
ECS::Components::Path FindPath(const Physics::Grid& grid, int sx, int sy, int gx, int gy, uint8_t lb);

} // namespace Pathfinding::AStar
