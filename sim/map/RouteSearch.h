// Route search — the way a unit walks from where it stands to a goal point: A* over the tiles of one
// movement layer, guided by the octile distance sharpened with landmark distances, preferring to keep a
// tile away from obstacles and to avoid tiles where bodies stand, then smoothed down to the corners a
// body of the unit's radius cannot cut.
//
//   Costs       10 a straight step, 14 a diagonal one; 14 / 18 onto a tile next to an obstacle;
//               + 40 per standing body centred on the tile entered. Corners are never cut.
//   Order       open-list keys ((g + h) << 40) | (h << 20) | tile: lowest estimate, then nearest the
//               goal, then lowest tile index; integers only, so every machine walks the same route
//   Budget      at most 20000 tiles expanded, (D + 4) x 64 for a goal D <= 15 tiles away, or fewer when
//               the caller holds it lower; when it runs out, or the goal is out of reach, the walk ends
//               at the explored tile nearest the goal
//
// The scratch (node array, open list, lists) and the compact passability of the layer bytes searched
// are the grid's own (sim/map/SearchCache.h) and reused between its searches: searches of different
// grids may run on different threads; one grid's searches run one at a time, but for searches ahead
// (ReadyAhead, FindRouteAhead), each on a scratch of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Fixed32.h"
#include "sim/map/Grid.h"

namespace Pathfinding {

using ECS::Components::Vector2D;

struct Passage;
struct Labelling;
struct Landmarks;
struct SearchScratch;

// The box of one body that stands still near the way, in tiles.
struct Standing {
    Core::Fixed32 minX, minY, maxX, maxY;
};

// Standing boxes filed by the tile of their centre, for many searches over the same bodies: the boxes
// of tile t are boxes[first[t], first[t + 1]), each with the id it was given; boxes centred off the map
// are loose. A search reads the boxes near the tiles it visits and the segments it tests, not all.
struct StandingFile {
    int width = -1, height = -1;
    std::vector<int> first;         // width x height + 1
    std::vector<Standing> boxes;
    std::vector<uint32_t> ids;
    std::vector<int> tiles;         // the tile of each
    std::vector<Standing> loose;
    std::vector<uint32_t> looseIds;
    int64_t reach = 0;              // raw: how far any filed box reaches beyond its centre
    std::vector<int> centres, cursor;  // filing scratch
};

// What one search sees of a file: the boxes of the tiles in the window (all loose ones) but those
// whose id is passA, passB or among `passed` (sorted ascending).
struct StandingView {
    static constexpr uint32_t kNoId = 0xFFFFFFFFu;
    const StandingFile* file = nullptr;
    int left = 0, top = 0, right = 1 << 30, bottom = 1 << 30;
    uint32_t passA = kNoId, passB = kNoId;
    const std::vector<uint32_t>* passed = nullptr;
};

// Files the boxes (ids: their own numbers in `boxes`, or the given ones, one per box) for the grid.
void FileStanding(const Physics::Grid& grid, const std::vector<Standing>& boxes, const std::vector<uint32_t>* ids,
                  StandingFile& out);
// The tile index of a box's centre, or -1 off the map.
int CentreTile(const Physics::Grid& grid, const Standing& box);
// How far a box reaches from its centre along either axis (raw), held to 2^40: a file's `reach`.
int64_t Reach(const Standing& box);

// What a search answers: the waypoints to walk in order (the start itself is not among them), and the
// last of them as destination. No waypoints: no route (destination (0, 0), destinationSet 0).
struct Route {
    std::vector<Vector2D> waypoints;
    Vector2D destination{};
    uint8_t destinationSet = 0;
};

namespace AStar {

// Makes the searches' scratch for the grid's size, and the region labels and passability of each of its
// layers, so that the first searches of a game cost what later ones do.
void Ready(const Physics::Grid& grid);
// Makes one search scratch for the grid's size (its node table written through once).
void ReadyScratch(const Physics::Grid& grid, SearchScratch& scratch);

// How the last search went (for tests, benchmarks and the stage-timing counters).
struct Trace {
    uint8_t searched = 0;    // 1 when the tile search ran (no straight walk, no early refusal)
    uint8_t reached = 0;     // 1 when the goal tile was taken off the open list
    uint8_t budgetHit = 0;   // 1 when the search stopped at its budget
    int budget = 0;          // tiles it was allowed to expand
    int expansions = 0;      // non-goal tiles taken off the open list (at most budget + 1)
    int cost = 0;            // path cost of the tile the route ends on
    std::vector<int> tiles;  // the route's tiles before smoothing, start tile excluded
};

// No bound on a search's budget but its own.
inline constexpr int kMostTiles = 1 << 30;

// The route from start to goal for a mover of layer byte lb and body radius `radius`, treating the
// standing boxes as obstacles (except those overlapping start or goal, or crossed by the route). Empty
// when start or goal is off the map, or (when the straight walk is blocked) the goal tile is impassable
// or in another region than a labelled start tile, or nothing nearer than the start tile was found.
// `most` holds the budget to at most that many tiles (at least one).
Route FindRoute(const Physics::Grid& grid, Vector2D start, Vector2D goal, uint8_t lb, Core::Fixed32 radius,
                const std::vector<Standing>& standing, Trace* trace = nullptr, int most = kMostTiles);
// The same for the boxes a view sees of its file: the answer FindRoute gives for exactly those boxes.
Route FindRouteAmong(const Physics::Grid& grid, Vector2D start, Vector2D goal, uint8_t lb, Core::Fixed32 radius,
                     const StandingView& standing, Trace* trace = nullptr, int most = kMostTiles);

// Searches of one grid at the same time. ReadyAhead brings up to date, on the grid's own thread, what
// every search for layer byte lb reads of the grid's caches, and answers it; FindRouteAhead then answers
// what FindRouteAmong would, reading only those caches and its own scratch, so that searches on scratches
// of their own may run on several threads at once. The answer holds until the grid changes or another
// search of the grid (for another layer byte) replaces the caches read.
struct Reads {
    const Passage* pass = nullptr;
    const Labelling* labels = nullptr;
    const Landmarks* marks = nullptr;
};
Reads ReadyAhead(const Physics::Grid& grid, uint8_t lb);
Route FindRouteAhead(const Physics::Grid& grid, const Reads& reads, SearchScratch& scratch, Vector2D start, Vector2D goal,
                     uint8_t lb, Core::Fixed32 radius, const StandingView& view, Trace* trace = nullptr);

// Whether a segment touches a box (closed ranges; a corner on the line touches; a point segment
// touches a box that holds it). Exact for coordinates within 2^29 tiles of the origin.
bool SegmentTouches(Vector2D a, Vector2D b, const Standing& box);

} // namespace AStar

} // namespace Pathfinding
