// Core::MapGenerator — the terrain painting of script-driven maps: plain tile painting, clumps of one
// terrain grown over another, trees on every tile whose terrain carries one, and one-tile beaches along
// every shore. Integers only; every draw comes from the generator the caller passes.
//
//   PaintTile       a tile's terrain and cached land passability, nothing else
//   GrowClump       random growth over connected tiles of a base terrain
//   PlantTrees      a tree entity on each listed tile whose terrain grows one
//   LayBeaches      Beach on every clear land tile with water among its eight neighbours
//   PaintTerrains   the "create_terrain" commands of a TERRAIN_GENERATION section
#pragma once

#include "core/Random.h"
#include "core/Types.h"
#include "mapgen/RMSScript.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Core::MapGenerator {

using TileList = std::vector<std::pair<int32_t, int32_t>>;
// One entity per tile (x + y x width), kNull where no tree stands.
using Trees = std::vector<ECS::Entity>;

// The neighbour steps of a clump, in growth order: right, left, below, above.
inline constexpr int32_t kClumpDx[4] = {1, -1, 0, 0};
inline constexpr int32_t kClumpDy[4] = {0, 0, 1, -1};

// Nothing off the grid; else the terrain, and land passability 0 on an obstructed tile, else the grid's
// LandPassable of the terrain. No layer bits, change counters or edit log.
void PaintTile(Physics::Grid& grid, int32_t x, int32_t y, TerrainType terrain);

// Grows up to `count` tiles of `terrain` from (x, y) over connected tiles of `base`: one draw per pick
// from the frontier. A tile is painted when it is on the grid, not painted yet by this clump, of the
// base terrain, at a squared distance of at least radius² from every avoid tile, and every tile of the
// (2 spacing + 1)² square round it on the grid is of the base or the clump's terrain. Painted tiles are
// appended to `out`. Answers the tiles painted (0 for a start off the grid or a count of 0 or less).
int32_t GrowClump(Physics::Grid& grid, Random& random, TerrainType terrain, TerrainType base, int32_t x,
                  int32_t y, int32_t count, const TileList& avoid, int32_t radius, TileList& out,
                  int32_t spacing);

// For each tile in order whose terrain's tree unit has art with frames: tree flag 1, the tile
// obstructed, a new entity with a Transform on the tile dressed by PlaceObjectArt (its draws) and the
// tree's nature resource. A tree already standing there in `trees` is destroyed first, so a tile never
// holds two.
void PlantTrees(Physics::Grid& grid, ECS::Registry& registry, Random& random, const TileList& tiles, Trees& trees);

// Every land-passable tile without a tree flag that is not Beach and has a not land-passable terrain
// among its eight neighbours on the grid becomes Beach (as PaintTile paints); collected first, so
// beaches never grow out of each other.
void LayBeaches(Physics::Grid& grid);

// The commands of a TERRAIN_GENERATION section in order ("create_terrain" only): clumps of the command's
// terrain over `base` (or its own "base_terrain"), the trees on their tiles taken away and the clump
// tiles planted anew. `baseSize` and `starts` keep clumps off the start areas when the command asks.
void PaintTerrains(Physics::Grid& grid, ECS::Registry& registry, const RMSSection& section, Random& random,
                   TerrainType base, int32_t baseSize, const TileList& starts, Trees& trees);

// Bounds on the counts a script may ask for, so a hostile script cannot make generation run for hours:
// no count above the map's tiles.
int32_t BoundedCount(int64_t count, const Physics::Grid& grid);

} // namespace Core::MapGenerator
