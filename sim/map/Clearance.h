// Straight-line clearance — whether a unit can move in a straight line from a to b over the tiles of
// its movement layer. Exact: positions are Core::Fixed32 and every comparison is an integer one with
// 128-bit products, so every machine answers alike.
//
//   MiddleClear   the centre point's path: every tile it enters must be passable
//   BodyClear     a square body of half-side `radius` swept along: it may touch an obstacle only in one
//                 run of samples that includes the start or the end of the move
//   BodyClearCounted, Sightlines
//                 BodyClear's answers, faster: from summed counts of closed tiles, and for many tests
//                 from one start point (route smoothing) from the closed tiles listed once near them
//
// "Passable" is Physics::Grid::Passable for the layer byte; off-map tiles are impassable. A segment
// through an exact tile corner also tests both tiles beside the corner. A coordinate on a tile border
// belongs to the tile with the larger number.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Fixed32.h"
#include "sim/map/Grid.h"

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

// The closed tiles (not Passable for one layer byte) of a map, summed from its corner, so that the
// closed tiles of any rectangle take four look-ups.
struct ClosedCounts {
    int width = 0;
    int height = 0;
    std::vector<int32_t> sums;  // (width + 1) x (height + 1): closed tiles with x < i, y < j at i + j x (width + 1)
    int words = 0;                 // 64-bit words per row of `bits`
    std::vector<uint64_t> bits;    // tile (x, y) closed: bit x % 64 of word x / 64 + y x words
    int depth = 0;                 // 64-bit words per column of `columns`
    std::vector<uint64_t> columns; // tile (x, y) closed: bit y % 64 of word y / 64 + x x depth

    // Whether [x0, x1] x [y0, y1] (inclusive) lies on the map; an empty rectangle does.
    bool Inside(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
        return x0 > x1 || y0 > y1 || (x0 >= 0 && y0 >= 0 && x1 < width && y1 < height);
    }
    // Closed tiles of the rectangle, which must be Inside; 0 when empty.
    int64_t In(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
        if (x0 > x1 || y0 > y1) return 0;
        const int64_t s = width + 1;
        const int32_t* d = sums.data();
        return int64_t{d[(x1 + 1) + (y1 + 1) * s]} - d[x0 + (y1 + 1) * s] - d[(x1 + 1) + y0 * s] + d[x0 + y0 * s];
    }
};

// The counts of lb's closed tiles of the grid.
void CountClosed(const Physics::Grid& grid, uint8_t lb, ClosedCounts& out);
// The counts brought up to date after the tiles listed (indices x + y * width, each listed once) flipped.
void RecountClosed(const Physics::Grid& grid, uint8_t lb, const std::vector<int>& flipped, ClosedCounts& out);

// BodyClear's answer, from `closed` (CountClosed of the same grid and layer byte, up to date): a few
// rectangle counts on open ground instead of a walk along the whole segment.
bool BodyClearCounted(const Physics::Grid& grid, const ClosedCounts& closed, Vector2D a, Vector2D b, uint8_t lb,
                      Core::Fixed32 radius);

// Many straight-walk tests from one point, answered as BodyClearCounted answers them, with the work of
// finding the closed tiles near the segments shared between the tests. From() sets the start point
// (and forgets the previous one's tiles); Clear() then answers one end. The grid and counts must stay
// as they were between From() and the last Clear().
struct Sightlines {
    // A closed tile as seen from the start point, in 1/1024 tiles from the start point rounded down:
    // the square round its centre that a segment must miss.
    struct Shadow {
        int32_t near;    // how far the square's nearest point lies, on the farther axis
        int32_t cx, cy;  // its centre
        int32_t half;    // its half-side
    };

    const Physics::Grid* grid = nullptr;
    const ClosedCounts* closed = nullptr;
    uint8_t lb = 0;
    Core::Fixed32 radius;
    Vector2D from{};
    bool shared = false;    // false: every test is BodyClearCounted's own
    bool blind = false;     // a closed tile lies round the start point itself, or too many lie near the
                            // ends asked for: every further test is BodyClearCounted's
    int64_t ax = 0, ay = 0; // the start point in 1/1024 tiles, rounded down
    int64_t sx = 0, sy = 0; // its tile
    int64_t fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;  // the tiles its body square covers
    int64_t thick = 0, thin = 0;                 // half-sides of a closed tile's square for the body / centre line
    int64_t rx0 = 0, ry0 = 0, rx1 = -1, ry1 = -1;  // the tiles whose closed ones are in `shadows`
    std::vector<Shadow> shadows;                 // by `near`, nearest first

    // Start at a for a mover of layer byte lb and body radius r, on counts made by CountClosed(g, lb).
    void From(const Physics::Grid& g, const ClosedCounts& counts, Vector2D a, uint8_t layerByte, Core::Fixed32 r);
    // BodyClearCounted(g, counts, a, b, lb, r).
    bool Clear(Vector2D b);
    // Grows the rectangle of listed tiles to hold the tiles [tx0, tx1] x [ty0, ty1] (and a few more on
    // the way (vx, vy) points); false when Clear must ask BodyClearCounted instead.
    bool Gather(int64_t tx0, int64_t ty0, int64_t tx1, int64_t ty1, int64_t vx, int64_t vy);
    // Lists the closed tiles of a rectangle of map tiles (inclusive, maybe empty) in `shadows`.
    void Take(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    // Lists one closed tile.
    void Add(int64_t x, int64_t y);
};

} // namespace Pathfinding::AStar
