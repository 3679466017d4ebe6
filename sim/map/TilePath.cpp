/*
 * Finds a tile walk with A* over one layer byte, then thins it to the corners where a straight
 * line no longer stays open. Requests with a blocked end, equal ends or ends in different regions
 * return an empty path before any search. The search keeps costs and parent steps in the node
 * array of the grid's own scratch, while its open list is local. Because that scratch is shared,
 * two calls on one grid must not overlap.
 */
#include "sim/map/TilePath.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/Costs.h"
#include "sim/map/Regions.h"
#include "sim/map/SearchCache.h"
#include "sim/map/Searched.h"

namespace Pathfinding::AStar {

namespace {

// The neighbours in the order they are tried: the four sides, then the four corners.
constexpr const int (&kDx)[8] = kStepX;
constexpr const int (&kDy)[8] = kStepY;

// The heap has no decrease-key: a cheaper way to a tile pushes another entry, and the dearer one
// stays until it is popped and skipped.
struct Open {
    int tile;
    int g;
    int h;
};

// std::push_heap keeps the largest on top: "larger" here is the entry taken later.
bool Later(const Open& a, const Open& b) {
    if (a.g + a.h != b.g + b.h) return a.g + a.h > b.g + b.h;
    // On equal estimates the entry nearer the goal goes first; the tile index settles what
    // remains, so the order never depends on heap layout.
    if (a.h != b.h) return a.h > b.h;
    return a.tile > b.tile;
}

// With dx = 5 and dy = 3 this gives 80 - 18 = 62, which is three diagonals at 14 and two straights
// at 10. It never exceeds the true cost, so a closed tile need not be reopened.
int Octile(int x, int y, int gx, int gy) {
    const int dx = std::abs(x - gx), dy = std::abs(y - gy);
    return 10 * (dx + dy) - 6 * std::min(dx, dy);
}

// Every tile of the line from (x0, y0) to (x1, y1) passable, and both tiles beside each diagonal step.
bool LineOpen(const Physics::Grid& grid, uint8_t lb, int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    if (!grid.Passable(lb, x, y)) return false;
    while (x != x1 || y != y1) {
        const int e2 = 2 * err;
        const int px = x, py = y;
        // Both tests use the e2 taken before either step, so one round can move on both axes. From
        // (0, 0) to (2, 1) the walk visits (1, 1), then (2, 1).
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
        if (!grid.Passable(lb, x, y)) return false;
        if (x != px && y != py && (!grid.Passable(lb, px, y) || !grid.Passable(lb, x, py))) return false;
    }
    return true;
}

} // namespace

ECS::Components::Path FindPath(const Physics::Grid& grid, int sx, int sy, int gx, int gy, uint8_t lb) {
    ECS::Components::Path path;
    if (!grid.Passable(lb, sx, sy) || !grid.Passable(lb, gx, gy)) return path;
    if (sx == gx && sy == gy) return path;
    if (RegionAt(grid, sx, sy, lb) != RegionAt(grid, gx, gy, lb)) return path;

    // The nodes live in the grid's search scratch, fresh for this search by its generation.
    SearchScratch& scratch = CacheOf(grid).scratch;
    const int w = grid.width;
    // Stamp 0 marks a node no search has written, so the table is wiped before the generation
    // could wrap round to old stamps.
    if (scratch.nodesWidth != grid.width || scratch.nodesHeight != grid.height || scratch.generation == UINT32_MAX) {
        scratch.nodesWidth = grid.width;
        scratch.nodesHeight = grid.height;
        scratch.nodes.assign(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height), SearchNode{});
        scratch.generation = 0;
    }
    const uint32_t gen = ++scratch.generation;
    std::vector<SearchNode>& nodes = scratch.nodes;
    auto node = [&](int tile) -> SearchNode& {
        SearchNode& n = nodes[static_cast<size_t>(tile)];
        if (n.generation != gen) {
            n.generation = gen;
            n.cost = INT_MAX;
            n.Fresh(0);
        }
        return n;
    };

    const int startTile = sx + sy * w, goalTile = gx + gy * w;
    std::vector<Open> open;
    node(startTile).cost = 0;
    open.push_back({startTile, 0, Octile(sx, sy, gx, gy)});
    int expansions = 0;
    bool reached = false;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), Later);
        const Open top = open.back();
        open.pop_back();
        SearchNode& here = node(top.tile);
        if (here.Closed()) continue;
        here.Close();
        if (top.tile == goalTile) {
            reached = true;
            break;
        }
        // The goal is tested first, so it still counts when popped right after the last budgeted
        // tile. Otherwise the path stays empty, and the count drops back to the tiles really
        // expanded.
        if (++expansions > kTilePathBudget) {
            expansions = kTilePathBudget;
            break;
        }
        const int x = top.tile % w, y = top.tile / w;
        for (int d = 0; d < 8; ++d) {
            const int nx = x + kDx[d], ny = y + kDy[d];
            if (!grid.Passable(lb, nx, ny)) continue;
            const bool diagonal = kDx[d] != 0 && kDy[d] != 0;
            if (diagonal && (!grid.Passable(lb, x, ny) || !grid.Passable(lb, nx, y))) continue;
            const int tile = nx + ny * w;
            SearchNode& next = node(tile);
            if (next.Closed()) continue;
            const int cost = top.g + (diagonal ? 14 : 10);
            // On a tie the earlier parent stays, so the neighbour order helps decide the route.
            if (cost >= next.cost) continue;
            next.cost = cost;
            next.From(d);
            open.push_back({tile, cost, Octile(nx, ny, gx, gy)});
            std::push_heap(open.begin(), open.end(), Later);
        }
    }
    g_searched.fetch_add(expansions, std::memory_order_relaxed);
    Core::Costs::CountRoute(expansions);
    if (!reached) return path;

    std::vector<int> tiles;
    for (int t = goalTile; t != -1 && t != startTile; t = nodes[static_cast<size_t>(t)].Parent(t, w)) tiles.push_back(t);
    std::reverse(tiles.begin(), tiles.end());

    int cx = sx, cy = sy;
    for (size_t next = 0; next < tiles.size();) {
        // The next tile is one checked step away, so falling back to it always advances.
        size_t pick = next;
        for (size_t j = tiles.size(); j-- > next;) {
            if (LineOpen(grid, lb, cx, cy, tiles[j] % w, tiles[j] / w)) {
                pick = j;
                break;
            }
        }
        cx = tiles[pick] % w;
        cy = tiles[pick] / w;
        path.waypoints.push_back({Core::Fixed32::FromInt(cx), Core::Fixed32::FromInt(cy)});
        next = pick + 1;
    }
    return path;
}

} // namespace Pathfinding::AStar
