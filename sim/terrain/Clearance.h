// Straight-line clearance — whether a unit can move in a straight line from a to b over the tiles of
// its movement layer. Exact: positions are Core::Fixed32 and every comparison is an integer one with
// 128-bit products, so every machine answers alike.
//
//   MiddleClear   the centre point's path: every tile it enters must be passable
//   BodyClear     a square body of half-side `radius` swept along: it may touch an obstacle only in one
//                 run of samples that includes the start or the end of the move
//
// "Passable" is Physics::Grid::Passable for the layer byte; off-map tiles are impassable. A segment
// through an exact tile corner also tests both tiles beside the corner. A coordinate on a tile border
// belongs to the tile with the larger number.
#pragma once

#include <cstdint>

#include "core/Fixed32.h"
#include "sim/terrain/Grid.h"

namespace Pathfinding::AStar {

using ECS::Components::Vector2D;

inline constexpr Core::Fixed32 kThinnest = Core::Fixed32::FromRaw(0x20000000);  // 0.125 tiles
inline constexpr Core::Fixed32 kThickest = Core::Fixed32::FromInt(16);          // 16 tiles

// Every tile the segment enters after a's tile, the end tile included, and both tiles beside an exact
// corner crossing (unless one is a's tile), is passable. a == b: true.
bool MiddleClear(const Physics::Grid& grid, Vector2D a, Vector2D b, uint8_t lb);

// The centre line crosses only passable tiles between a's and b's tiles, and a body of half-side
// radius (raised to 0.125, capped at 16 tiles), sampled less than a quarter tile apart, touches each
// impassable tile only in one run that includes the first or the last sample. a == b: true.
bool BodyClear(const Physics::Grid& grid, Vector2D a, Vector2D b, uint8_t lb, Core::Fixed32 radius);

} // namespace Pathfinding::AStar
