/*
 * Finds a walking route over a tile grid. FindRoute tries the straight walk first, then runs an A*
 * search over the eight neighbours of each tile, guided by landmark distances, and last cuts the
 * tile path down to waypoints joined by clear straight walks. PassageOf supplies the open-tile
 * bits the search reads and the closed-tile counts the straight walks use. Search nodes, queue and
 * scratch lists live in the grid's cache and are reused, so two searches must not run on one cache
 * at once.
 */
#include "sim/terrain/RouteSearch.h"

#include <algorithm>
#include <climits>

#include "core/Costs.h"
#include "sim/terrain/Clearance.h"
#include "sim/terrain/KeyHeap.h"
#include "sim/terrain/Regions.h"
#include "sim/terrain/SearchCache.h"

namespace Pathfinding::AStar {

namespace {

using i128 = __int128;
using ECS::Components::TileOf;

// The straight steps come first and the diagonals from index 4 on; the search tells them apart by
// that index alone.
constexpr int kDx[8] = {0, 0, 1, -1, 1, -1, 1, -1};
constexpr int kDy[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
// Most tiles a search may expand when start and goal lie more than 15 tiles apart.
constexpr int kBudgetFar = 20000;
// Added to a step for each standing box centred on the tile entered: as dear as four straight
// steps.
constexpr int kCrowdCost = 40;
constexpr int kCrowdLimit = 32;
// A search key keeps the tile and the heuristic in 20 bits each, so tile indices must stay below
// 2^20.
constexpr uint64_t kFieldMask = 0xFFFFF;
constexpr uint64_t kTotalMask = 0xFFFFFF;

// With coordinates within 2^61, differences stay within 2^62 and their products within 2^124, so
// the side test in SegmentTouches cannot overflow 128 bits.
int64_t Clamp61(int64_t v) {
    constexpr int64_t kLimit = int64_t{1} << 61;
    return v > kLimit ? kLimit : (v < -kLimit ? -kLimit : v);
}

// The tile index of a box's centre, or -1 off the map.
int CentreTile(const Physics::Grid& grid, const Standing& s) {
    // Summed in 128 bits, because two large coordinates could overflow 64 before the halving.
    const Core::Fixed32 cx{static_cast<int64_t>((i128{s.minX.raw} + s.maxX.raw) / 2)};
    const Core::Fixed32 cy{static_cast<int64_t>((i128{s.minY.raw} + s.maxY.raw) / 2)};
    const int x = TileOf(cx), y = TileOf(cy);
    return grid.OnMap(x, y) ? x + y * grid.width : -1;
}

// The comparisons are strict: a box that merely shares an edge with the square does not overlap
// it, whereas SegmentTouches does count contact.
bool OverlapsSquare(const Standing& s, Vector2D c, Core::Fixed32 r) {
    return s.minX < c.x + r && c.x - r < s.maxX && s.minY < c.y + r && c.y - r < s.maxY;
}

// The blocking boxes filed by the square cells of kCellShift tiles they overlap, so that a segment is
// tested only against the boxes of the cells its bounding box overlaps. Cells are clamped to the map's
// cells: clamping keeps the order of coordinates, so a box that touches a segment shares a cell with it
// whatever the coordinates.
constexpr int kCellShift = 3;  // 8 tiles

// The vectors are borrowed from the grid's cache so that their memory is reused; File must run
// before AnyTouches, which reads what it left there.
struct BoxCells {
    int cols = 1, rows = 1;
    std::vector<int>& start;   // cols x rows + 1: boxes of cell c are filed[start[c], start[c + 1])
    std::vector<int>& filed;   // indices into the blocking boxes
    std::vector<int>& cursor;  // filing scratch

    // The shift is a floor division by 8 tiles: x = 20 gives column 2, and x = -3 gives -1,
    // clamped to 0.
    int Col(Core::Fixed32 v) const { return std::clamp<int64_t>(v.raw >> (32 + kCellShift), 0, cols - 1); }
    int Row(Core::Fixed32 v) const { return std::clamp<int64_t>(v.raw >> (32 + kCellShift), 0, rows - 1); }

    // Files in two passes, first counting the boxes of each cell and then placing them. A box that
    // spans several cells is filed in each of them.
    void File(const Physics::Grid& grid, const std::vector<Standing>& boxes) {
        cols = std::max(1, (grid.width + (1 << kCellShift) - 1) >> kCellShift);
        rows = std::max(1, (grid.height + (1 << kCellShift) - 1) >> kCellShift);
        const size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows);
        start.assign(cells + 1, 0);
        for (const Standing& b : boxes)
            for (int r = Row(b.minY); r <= Row(b.maxY); ++r)
                for (int c = Col(b.minX); c <= Col(b.maxX); ++c) ++start[static_cast<size_t>(r * cols + c) + 1];
        // Counts were stored one place up, so the running sum yields each cell's start: counts 2,
        // 0, 3 become 0, 2, 2, 5.
        for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
        filed.resize(static_cast<size_t>(start[cells]));
        // Placing advances these copies, leaving the starts intact for AnyTouches.
        cursor.assign(start.begin(), start.end() - 1);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Standing& b = boxes[i];
            for (int r = Row(b.minY); r <= Row(b.maxY); ++r)
                for (int c = Col(b.minX); c <= Col(b.maxX); ++c)
                    filed[static_cast<size_t>(cursor[static_cast<size_t>(r * cols + c)]++)] = static_cast<int>(i);
        }
    }

    // Walks the rows of cells the segment's bounding box spans and, in each, only the cells within one of
    // the segment's own stretch across that row: a long diagonal asks the boxes along it, not those of
    // its whole bounding box.
    bool AnyTouches(Vector2D a, Vector2D b, const std::vector<Standing>& boxes) const {
        if (boxes.empty()) return false;
        // The rows are walked upwards in y, so the lower end has to come first; the touch test
        // gives the same answer either way round.
        if (b.y < a.y) std::swap(a, b);
        const int r0 = Row(a.y), r1 = Row(b.y);
        const int64_t dy = b.y.raw - a.y.raw;
        const i128 dx = i128{b.x.raw} - a.x.raw;
        // The segment's x where it meets height y (a.y <= y <= b.y), a tile either way being harmless.
        auto xAt = [&](int64_t y) { return dy == 0 ? a.x.raw : static_cast<int64_t>(a.x.raw + dx * (i128{y} - a.y.raw) / dy); };
        for (int r = r0; r <= r1; ++r) {
            // The first and last rows keep the segment's own ends, since clamped rows also stand
            // for what lies off the map. From y = 5 to y = 20 the rows cover 5 to 8, 8 to 16 and
            // 16 to 20.
            const int64_t lo = r == r0 ? a.y.raw : std::max(a.y.raw, int64_t{r} << (32 + kCellShift));
            const int64_t hi = r == r1 ? b.y.raw : std::min(b.y.raw, int64_t{r + 1} << (32 + kCellShift));
            // A level segment has no single x for its height, so its full x range is taken
            // instead.
            int64_t x0 = dy == 0 ? std::min(a.x.raw, b.x.raw) : xAt(lo), x1 = dy == 0 ? std::max(a.x.raw, b.x.raw) : xAt(hi);
            if (x1 < x0) std::swap(x0, x1);
            // The extra cell on either side absorbs the rounding of the division in xAt.
            const int c0 = std::max(Col(Core::Fixed32{x0}) - 1, 0), c1 = std::min(Col(Core::Fixed32{x1}) + 1, cols - 1);
            for (int c = c0; c <= c1; ++c) {
                const size_t cell = static_cast<size_t>(r * cols + c);
                for (int k = start[cell]; k < start[cell + 1]; ++k)
                    if (SegmentTouches(a, b, boxes[static_cast<size_t>(filed[static_cast<size_t>(k)])])) return true;
            }
        }
        return false;
    }
};

// Tests straight walks for one body against both closed tiles and standing boxes. Block must run
// before the first test and again after each change to skip, because the tests read only the list
// it builds.
struct Walker {
    const Physics::Grid& grid;
    const ClosedCounts& closed;
    uint8_t lb;
    Core::Fixed32 radius;
    const std::vector<Standing>& standing;
    std::vector<uint8_t>& skip;
    std::vector<Standing>& blocking;
    BoxCells cells;

    void Block() {
        blocking.clear();
        // Each box is widened by half the radius on every side, so the walk can be tested as a
        // bare line: radius 0.5 moves each edge out by 0.25.
        const Core::Fixed32 grow{radius.raw / 2};
        for (size_t i = 0; i < standing.size(); ++i)
            if (!skip[i]) {
                const Standing& s = standing[i];
                blocking.push_back({s.minX - grow, s.minY - grow, s.maxX + grow, s.maxY + grow});
            }
        cells.File(grid, blocking);
    }
    bool Clear(Vector2D a, Vector2D b) const {
        if (cells.AnyTouches(a, b, blocking)) return false;
        return BodyClearCounted(grid, closed, a, b, lb, radius);
    }
    // Clear(sight.from, b), the straight-walk part shared with the other tests from the same point.
    bool ClearFrom(Sightlines& sight, Vector2D b) const {
        // The sightline must already have been set from the anchor point with this walker's grid,
        // layer byte and radius.
        if (cells.AnyTouches(sight.from, b, blocking)) return false;
        return sight.Clear(b);
    }
};

Route Single(Vector2D goal) {
    Route r;
    r.waypoints.push_back(goal);
    r.destination = goal;
    r.destinationSet = 1;
    return r;
}

} // namespace

// Does ahead of time the per-layer work that FindRoute would otherwise do on first use. Passages
// that depend on a player's gates are still built on demand, as the layer bytes here carry no
// player bits.
void Ready(const Physics::Grid& grid) {
    GridCache& cache = CacheOf(grid);
    if (cache.nodesWidth != grid.width || cache.nodesHeight != grid.height) {
        cache.nodesWidth = grid.width;
        cache.nodesHeight = grid.height;
        cache.nodes.assign(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height), SearchNode{});
        cache.generation = 0;
    }
    // A grid that reports no layers is treated as having one.
    const int layers = std::min(std::max(grid.layerCount, 1), Physics::kMaxLayers);
    for (int l = 0; l < layers; ++l) {
        Labelled(grid, static_cast<uint8_t>(l));
        PassageOf(grid, static_cast<uint8_t>(l));
    }
}

// True when the segment meets the box, contact included. Once the bounding boxes overlap, the
// segment misses only if all four corners lie strictly on one side of its line. A segment of zero
// length gives 0 for each corner, so the first test alone decides.
bool SegmentTouches(Vector2D a, Vector2D b, const Standing& box) {
    const int64_t ax = Clamp61(a.x.raw), ay = Clamp61(a.y.raw), bx = Clamp61(b.x.raw), by = Clamp61(b.y.raw);
    const int64_t x0 = Clamp61(box.minX.raw), y0 = Clamp61(box.minY.raw);
    const int64_t x1 = Clamp61(box.maxX.raw), y1 = Clamp61(box.maxY.raw);
    if (std::max(ax, bx) < x0 || std::min(ax, bx) > x1) return false;
    if (std::max(ay, by) < y0 || std::min(ay, by) > y1) return false;
    const i128 dx = i128{bx} - ax, dy = i128{by} - ay;
    int above = 0, below = 0;
    const int64_t cxs[4] = {x0, x1, x0, x1}, cys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        // The sign tells the corner's side. For a segment from (0,0) to (4,4) and a box from (2,0)
        // to (3,1) the values are -8, -12, -4 and -8, so there is no touch.
        const i128 side = dx * (i128{cys[i]} - ay) - dy * (i128{cxs[i]} - ax);
        if (side > 0) ++above;
        else if (side < 0) ++below;
    }
    return above != 4 && below != 4;
}

// Gives an empty route when an end is off the map, when the goal cannot be entered or is cut off,
// or when the search gets no nearer than the start. If the search ends short of the goal, the
// route leads to the expanded tile with the lowest heuristic instead.
Route FindRoute(const Physics::Grid& grid, Vector2D start, Vector2D goal, uint8_t lb, Core::Fixed32 radius,
                const std::vector<Standing>& standing, Trace* trace) {
    GridCache& cache = CacheOf(grid);
    KeyBuckets& open = cache.open;
    std::vector<int>& joined = cache.joined;
    std::vector<int>& crossed = cache.crossed;
    std::vector<uint8_t>& skip = cache.skip;
    std::vector<int>& crowdTiles = cache.crowdTiles;
    std::vector<Vector2D>& points = cache.points;
    // The tile path is collected in the trace in any case, so a caller without one borrows the
    // cache's.
    Trace& tr = trace ? *trace : cache.unused;
    tr.searched = tr.reached = tr.budgetHit = 0;
    tr.budget = tr.expansions = tr.cost = 0;
    tr.tiles.clear();

    const int sx = TileOf(start.x), sy = TileOf(start.y);
    const int gx = TileOf(goal.x), gy = TileOf(goal.y);
    if (!grid.OnMap(sx, sy) || !grid.OnMap(gx, gy)) return {};
    const int w = grid.width;
    const int startTile = sx + sy * w, goalTile = gx + gy * w;

    skip.assign(standing.size(), 0);
    crowdTiles.clear();
    for (size_t i = 0; i < standing.size(); ++i) {
        // Boxes already against the body at either end do not block; otherwise a unit standing in
        // a group might find no clear walk out of it. They still count towards the crowd below.
        if (OverlapsSquare(standing[i], start, radius) || OverlapsSquare(standing[i], goal, radius)) skip[i] = 1;
        const int c = CentreTile(grid, standing[i]);
        if (c >= 0) crowdTiles.push_back(c);
    }
    std::sort(crowdTiles.begin(), crowdTiles.end());

    // This refers to a cache slot that a later PassageOf call with another layer byte may refill.
    const Passage& pass = PassageOf(grid, lb);
    Walker walker{grid, pass.closed, lb, radius, standing, skip, cache.blocking, BoxCells{1, 1, cache.cellStart, cache.cellBoxes, cache.cellCursor}};
    walker.Block();
    if (walker.Clear(start, goal)) return Single(goal);
    // Within one tile there is nothing to search, so an open tile is walked straight even though
    // the test above failed.
    if (startTile == goalTile) return grid.Passable(lb, gx, gy) ? Single(goal) : Route{};
    if (!grid.Passable(lb, gx, gy)) return {};
    {
        const Labelling& labels = Labelled(grid, lb);
        const int from = labels.labels[static_cast<size_t>(startTile)];
        // A start tile without a label goes on to the search, which checks the tiles it enters but
        // not the one it leaves.
        if (from >= 0 && labels.labels[static_cast<size_t>(goalTile)] != from) return {};
    }

    // --- Set-up -------------------------------------------------------------------------------------
    // A wrapped generation would make stale nodes look current: start afresh instead.
    if (cache.nodesWidth != grid.width || cache.nodesHeight != grid.height || cache.generation == UINT32_MAX) {
        cache.nodesWidth = grid.width;
        cache.nodesHeight = grid.height;
        cache.nodes.assign(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height), SearchNode{});
        cache.generation = 0;
    }
    // Nodes stamped with another number count as untouched, which saves clearing the whole array
    // for each search.
    const uint32_t gen = ++cache.generation;
    std::vector<SearchNode>& nodes = cache.nodes;
    for (int t : crowdTiles) {
        SearchNode& n = nodes[static_cast<size_t>(t)];
        if (n.crowdGeneration == gen) {
            ++n.crowd;
        } else {
            n.crowdGeneration = gen;
            n.crowd = 1;
        }
    }
    // Gathers the occupied tiles connected to the goal through neighbouring occupied tiles. If
    // there are more than 32 of them their crowd cost is dropped, while occupied tiles elsewhere
    // keep theirs.
    if (!standing.empty()) {
        joined.clear();
        auto mark = [&](int cx, int cy) {
            for (int y = cy - 1; y <= cy + 1; ++y)
                for (int x = cx - 1; x <= cx + 1; ++x) {
                    if (!grid.OnMap(x, y)) continue;
                    SearchNode& n = nodes[static_cast<size_t>(x + y * w)];
                    if (n.crowdGeneration == gen && n.crowd > 0) {
                        // A negative count marks the tile as gathered, so it is not added twice.
                        n.crowd = -n.crowd;
                        joined.push_back(x + y * w);
                    }
                }
        };
        mark(gx, gy);
        // The list grows while it is walked and serves as the queue, hence the index loop.
        for (size_t i = 0; i < joined.size(); ++i) mark(joined[i] % w, joined[i] / w);
        const bool large = joined.size() > kCrowdLimit;
        for (int t : joined) {
            SearchNode& n = nodes[static_cast<size_t>(t)];
            // The sign must be restored here, or the search would subtract crowd cost from its
            // steps.
            n.crowd = large ? 0 : -n.crowd;
        }
    }

    open.Clear();
    const Landmarks& marks = LandmarksOf(grid, static_cast<uint8_t>(lb & 7));
    const uint16_t* D = marks.distance.data();
    const uint16_t* atGoal = D + static_cast<size_t>(goalTile) * kLandmarks;
    const uint16_t* atStart = D + static_cast<size_t>(startTile) * kLandmarks;
    int diff[kLandmarks];
    // -1 rules out a landmark that has no distance to the start or the goal.
    for (int k = 0; k < kLandmarks; ++k)
        diff[k] = (atGoal[k] == kFar || atStart[k] == kFar) ? -1 : std::abs(int{atGoal[k]} - int{atStart[k]});
    int chosen[3];
    int chosenCount = 0;
    // Picks up to three landmarks whose distances to start and goal differ most, as these give the
    // highest estimate at the start. Equal differences go to the lower index.
    while (chosenCount < 3) {
        int pick = -1;
        for (int k = 0; k < kLandmarks; ++k)
            if (diff[k] >= 0 && (pick < 0 || diff[k] > diff[pick])) pick = k;
        if (pick < 0) break;
        chosen[chosenCount++] = pick;
        diff[pick] = -1;
    }
    auto heuristic = [&](int x, int y, int tile) {
        const int dx = std::abs(x - gx), dy = std::abs(y - gy);
        // The cost on open ground at 10 a straight step and 14 a diagonal: 5 across and 2 down
        // give 50 + 8 = 58, which is three straight steps and two diagonals.
        int h = 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
        const uint16_t* at = D + static_cast<size_t>(tile) * kLandmarks;
        for (int c = 0; c < chosenCount; ++c) {
            const int k = chosen[c];
            // A landmark 300 from this tile and 220 from the goal puts them at least 80 apart,
            // raising an estimate of 58 to 80.
            if (at[k] != kFar) h = std::max(h, std::abs(int{at[k]} - int{atGoal[k]}));
        }
        return h;
    };
    auto push = [&](int64_t g, int h, int tile) {
        const uint64_t total = std::min(static_cast<uint64_t>(g + h), kTotalMask);
        // Keys compare by total cost, then by heuristic, then by tile, so ties resolve the same
        // way on every machine. The total is capped to its 24 bits.
        open.Push((total << 40) | (static_cast<uint64_t>(h) << 20) | static_cast<uint64_t>(tile));
    };

    SearchNode& first = nodes[static_cast<size_t>(startTile)];
    const int startH = heuristic(sx, sy, startTile);
    if (first.generation != gen) {
        first.generation = gen;
        first.parent = -1;
        first.closed = 0;
        first.h = startH;
    }
    first.cost = 0;
    push(0, startH, startTile);
    int best = startTile;
    uint64_t bestH = static_cast<uint64_t>(startH);
    const int far = std::max(std::abs(sx - gx), std::abs(sy - gy));
    // Ends 10 tiles apart allow (10 + 4) x 64 = 896 expansions.
    const int budget = far > 15 ? kBudgetFar : (far + 4) * 64;

    // --- Search -------------------------------------------------------------------------------------
    const uint8_t* open8 = pass.bits.data();
    // The passage bits have a closed border one tile wide, so neighbours need no map-edge check.
    // The nodes have none, hence two sets of offsets: with width 100, one row down is 102 in the
    // bits and 100 in the nodes.
    const int stride = w + 2;
    int framed[8], plain[8];
    for (int i = 0; i < 8; ++i) {
        framed[i] = kDx[i] + kDy[i] * stride;
        plain[i] = kDx[i] + kDy[i] * w;
    }
    int count = 0;
    bool reached = false, budgetHit = false;
    while (!open.Empty()) {
        const uint64_t key = open.Pop();
        const int tile = static_cast<int>(key & kFieldMask);
        SearchNode& node = nodes[static_cast<size_t>(tile)];
        // A tile is queued again whenever its cost falls; the first entry popped closes it and the
        // later ones are dropped here.
        if (node.closed) continue;
        node.closed = 1;
        if (tile == goalTile) {
            reached = true;
            break;
        }
        const uint64_t hk = (key >> 20) & kFieldMask;
        if (hk < bestH) {
            best = tile;
            bestH = hk;
        }
        // The tile that exceeds the budget is counted but not expanded, so the trace may show
        // budget + 1.
        if (++count == budget + 1) {
            budgetHit = true;
            break;
        }
        const int g = node.cost;
        const int x = tile % w, y = tile / w;
        const int here = (x + 1) + (y + 1) * stride;
        // The rows above and below are far away in memory: ask for them before they are needed.
        if (y > 0 && x > 0) {
            __builtin_prefetch(&nodes[static_cast<size_t>(tile - w - 1)]);
            __builtin_prefetch(D + static_cast<size_t>(tile - w - 1) * kLandmarks);
        }
        if (y + 1 < grid.height && x > 0) {
            __builtin_prefetch(&nodes[static_cast<size_t>(tile + w - 1)]);
            __builtin_prefetch(D + static_cast<size_t>(tile + w - 1) * kLandmarks);
        }
        for (int i = 0; i < 8; ++i) {
            const uint8_t bits = open8[here + framed[i]];
            if (!(bits & kOpen)) continue;
            // A diagonal needs both tiles beside it open, so the path does not cut corners.
            if (i >= 4 && (!(open8[here + kDy[i] * stride] & kOpen) || !(open8[here + kDx[i]] & kOpen))) continue;
            const int ni = tile + plain[i];
            SearchNode& n = nodes[static_cast<size_t>(ni)];
            if (n.generation != gen) {
                n.generation = gen;
                n.closed = 0;
                // Above the cap on a new cost, so the first way found to this tile is accepted.
                n.cost = INT_MAX;
                n.parent = -1;
                n.h = heuristic(x + kDx[i], y + kDy[i], ni);
            } else if (n.closed) {
                continue;
            }
            // Tiles with a closed neighbour cost 4 more, which draws paths away from walls. A
            // diagonal into such a tile holding one standing box costs 14 + 4 + 40 = 58.
            int64_t step = (i >= 4 ? 14 : 10) + ((bits & kOpenRound) ? 0 : 4);
            if (n.crowdGeneration == gen) step += int64_t{n.crowd} * kCrowdCost;
            const int64_t next = std::min<int64_t>(g + step, INT_MAX - 1);
            if (next < n.cost) {
                n.cost = static_cast<int>(next);
                n.parent = tile;
                push(next, n.h, ni);
            }
        }
    }

    const int end = reached ? goalTile : best;
    tr.searched = 1;
    tr.reached = reached ? 1 : 0;
    tr.budgetHit = budgetHit ? 1 : 0;
    tr.budget = budget;
    tr.expansions = count;
    Core::Costs::CountRoute(count);
    tr.cost = nodes[static_cast<size_t>(end)].cost;
    if (end == startTile) return {};

    // --- Route and smoothing ------------------------------------------------------------------------
    std::vector<int>& route = tr.tiles;
    // Follows the parents back from the end, leaving out the start tile, whose exact position is
    // added as the first point.
    for (int t = end; t != -1 && t != startTile; t = nodes[static_cast<size_t>(t)].parent) route.push_back(t);
    std::reverse(route.begin(), route.end());
    points.clear();
    points.push_back(start);
    // t / w as a multiplication: rounding 2^40 / w up adds less than 2^-20 to t / w for a tile index
    // below 2^20, too little to reach the next whole number for a width below 2^15.
    const uint64_t perRow = ((uint64_t{1} << 40) + static_cast<uint64_t>(w) - 1) / static_cast<uint64_t>(w);
    for (int t : route) {
        // For width 100, tile 250 gives y = 2 and x = 50.
        const int y = static_cast<int>((static_cast<uint64_t>(t) * perRow) >> 40);
        points.push_back({Core::Fixed32::FromInt(t - y * w), Core::Fixed32::FromInt(y)});
    }
    if (reached) points.back() = goal;

    // Sorted in a copy, because the route itself must keep its walking order.
    crossed.assign(route.begin(), route.end());
    std::sort(crossed.begin(), crossed.end());
    for (size_t i = 0; i < standing.size(); ++i) {
        const int c = CentreTile(grid, standing[i]);
        // The search has already accepted passing these boxes, so they must not break up the
        // smoothing.
        if (c >= 0 && std::binary_search(crossed.begin(), crossed.end(), c)) skip[i] = 1;
    }
    // The blocking list still reflects the old skip marks until it is rebuilt.
    walker.Block();

    Route answer;
    Sightlines& sight = cache.sight;
    size_t anchor = 0;
    // From each anchor the walk is stretched to the last point before the first failed test. If
    // points 2 and 3 are clear from point 0 but 4 is not, point 3 becomes the waypoint and next
    // anchor. The point right after an anchor is taken untested, so the loop always advances.
    for (size_t i = 1; i < points.size();) {
        size_t j = i;
        sight.From(grid, pass.closed, points[anchor], lb, radius);
        while (j + 1 < points.size() && walker.ClearFrom(sight, points[j + 1])) ++j;
        answer.waypoints.push_back(points[j]);
        anchor = j;
        i = j + 1;
    }
    // On a partial route this is the nearest tile found, not the goal asked for.
    answer.destination = answer.waypoints.back();
    answer.destinationSet = 1;
    return answer;
}

} // namespace Pathfinding::AStar

namespace Pathfinding {

namespace {

// Whether a player's gates open any land tile to lb that is closed to the layer alone; kept per player
// under the same keys as a Passage, so that the players whose gates change nothing share one passage.
bool GatesOpenAny(const Physics::Grid& grid, GridCache& cache, uint8_t lb) {
    // Players may share a slot, so the stored layer byte is compared too, and a mismatch brings a
    // fresh scan.
    GateCheck& check = cache.gateChecks[(lb >> 3) % GridCache::kGateChecks];
    if (check.lb == lb && check.serial == grid.serial && check.layerChange == grid.layerChanges[0] &&
        check.width == grid.width && check.height == grid.height)
        return check.opens;
    check.lb = lb;
    check.serial = grid.serial;
    check.layerChange = grid.layerChanges[0];
    check.width = grid.width;
    check.height = grid.height;
    check.opens = false;
    for (const Physics::Tile& t : grid.tiles)
        if (t.landPassable != 1 && grid.GateLets(lb, t)) {
            check.opens = true;
            break;
        }
    return check.opens;
}

} // namespace

// Returns the cached passage for a layer byte, rebuilding it when the grid's serial, size or layer
// change number differs.
const Passage& PassageOf(const Physics::Grid& grid, uint8_t lb) {
    GridCache& cache = CacheOf(grid);
    // Above layer 0 the player bits change nothing; on land only gates can.
    if ((lb >> 3) != 0 && ((lb & 7) != 0 || !GatesOpenAny(grid, cache, lb))) lb &= 7;
    ++cache.clock;
    Passage* slot = nullptr;
    // A stale passage is found by its layer byte and refilled in place, so one byte does not take
    // up two slots.
    for (Passage& p : cache.passages)
        if (p.width >= 0 && p.lb == lb) {
            slot = &p;
            break;
        }
    if (!slot) {
        slot = &cache.passages[0];
        // With no match, the least recently used slot is given up.
        for (Passage& p : cache.passages)
            if (p.used < slot->used) slot = &p;
    }
    Passage& p = *slot;
    p.used = cache.clock;
    const int layer = lb & 7;
    if (p.lb == lb && p.serial == grid.serial && p.layerChange == grid.layerChanges[layer] && p.width == grid.width &&
        p.height == grid.height)
        return p;

    ++cache.work.passages;
    const int w = grid.width, h = grid.height, stride = w + 2;
    p.lb = lb;
    p.serial = grid.serial;
    p.layerChange = grid.layerChanges[layer];
    p.width = w;
    p.height = h;
    // The extra row and column on each side stay 0, which reads as closed.
    p.bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(h + 2), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (grid.Passable(lb, x, y)) p.bits[static_cast<size_t>((x + 1) + (y + 1) * stride)] = kOpen;
    // Needs a second pass, since it reads neighbours to the right and below. Tiles on the map's
    // edge touch the closed border and so do not get this bit.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* at = &p.bits[static_cast<size_t>((x + 1) + (y + 1) * stride)];
            if (!(*at & kOpen)) continue;
            const uint8_t* above = at - stride;
            const uint8_t* below = at + stride;
            if (above[-1] & above[0] & above[1] & at[-1] & at[1] & below[-1] & below[0] & below[1] & kOpen)
                *at |= kOpenRound;
        }
    // The counts are rebuilt with the bits so that the search and the straight walks see the same
    // closed tiles.
    AStar::CountClosed(grid, lb, p.closed);
    return p;
}

} // namespace Pathfinding
