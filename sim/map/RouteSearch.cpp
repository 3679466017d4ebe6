#include "sim/map/RouteSearch.h"

#include <algorithm>
#include <climits>

#include "core/Costs.h"
#include "sim/map/Clearance.h"
#include "sim/map/KeyHeap.h"
#include "sim/map/Regions.h"
#include "sim/map/SearchCache.h"
#include "sim/map/Searched.h"

namespace Pathfinding {
std::atomic<int64_t> g_searched{0};
} // namespace Pathfinding

namespace Pathfinding::AStar {

namespace {

using i128 = __int128;
using ECS::Components::TileOf;

constexpr const int (&kDx)[8] = kStepX;
constexpr const int (&kDy)[8] = kStepY;
constexpr int kBudgetFar = 20000;
constexpr int kCrowdCost = 40;
constexpr int kCrowdLimit = 32;
constexpr uint64_t kFieldMask = 0xFFFFF;
constexpr uint64_t kTotalMask = 0xFFFFFF;

int64_t Clamp61(int64_t v) {
    constexpr int64_t kLimit = int64_t{1} << 61;
    return v > kLimit ? kLimit : (v < -kLimit ? -kLimit : v);
}

bool OverlapsSquare(const Standing& s, Vector2D c, Core::Fixed32 r) {
    return s.minX < c.x + r && c.x - r < s.maxX && s.minY < c.y + r && c.y - r < s.maxY;
}

// A segment clamped as SegmentTouches clamps it, for testing against many boxes.
struct Segment {
    int64_t ax, ay, bx, by;
    int64_t loX, hiX, loY, hiY;
    // Clamped to 2^61, every difference of two coordinates fits 63 bits: the products below are single
    // 64 x 64 -> 128 multiplications.
    int64_t dx, dy;

    Segment(Vector2D a, Vector2D b)
        : ax(Clamp61(a.x.raw)), ay(Clamp61(a.y.raw)), bx(Clamp61(b.x.raw)), by(Clamp61(b.y.raw)),
          loX(std::min(ax, bx)), hiX(std::max(ax, bx)), loY(std::min(ay, by)), hiY(std::max(ay, by)),
          dx(bx - ax), dy(by - ay) {}

    // SegmentTouches on a box already clamped: of the four corners' sides of the line, the extremes are
    // the corners the line's direction picks, so two products tell whether all lie on one side.
    bool Touches(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
        if (hiX < x0 || loX > x1 || hiY < y0 || loY > y1) return false;
        // side(x, y) = dx (y - ay) - dy (x - ax): largest at y = (dx > 0 ? y1 : y0), x = (dy > 0 ? x0 : x1).
        const int64_t xs = std::min(x0, x1), xl = std::max(x0, x1), ys = std::min(y0, y1), yl = std::max(y0, y1);
        const int64_t yMax = dx > 0 ? yl : ys, yMin = dx > 0 ? ys : yl;
        const int64_t xMax = dy > 0 ? xs : xl, xMin = dy > 0 ? xl : xs;
        const i128 most = i128{dx} * (yMax - ay) - i128{dy} * (xMax - ax);
        const i128 least = i128{dx} * (yMin - ay) - i128{dy} * (xMin - ax);
        return !(least > 0) && !(most < 0);
    }
};

// The boxes one search sees of a file, read where the search needs them: the bodies on a tile it
// enters, and the blocking boxes of the square cells of kCellShift tiles a segment passes. A cell's
// boxes are gathered on the first segment through it: those whose grown box overlaps the cell (cells
// clamped to the map's, which keeps the order of coordinates, so a box touching a segment shares a
// cell with it whatever the coordinates), but the ones over the start or the goal; after the search
// also those centred on the route are passed over.
constexpr int kCellShift = 3;  // 8 tiles

bool Sees(const StandingView& view, uint32_t id) {
    if (id == view.passA || id == view.passB) return false;
    return !view.passed || !std::binary_search(view.passed->begin(), view.passed->end(), id);
}
bool Within(const StandingView& view, int x, int y) {
    return x >= view.left && x <= view.right && y >= view.top && y <= view.bottom;
}

struct Seen {
    const Physics::Grid& grid;
    const StandingFile* file;  // null: no boxes
    const StandingView& view;
    Vector2D start, goal;
    Core::Fixed32 radius, grow;
    std::vector<SearchNode>& nodes;
    uint32_t gen = 0;           // the search's generation, once it has one
    bool crossedToo = false;    // boxes centred on a tile of the route are passed over
    int cols = 1, rows = 1;
    int margin = 0;             // tiles round a cell whose boxes may reach into it
    uint32_t stamp = 0;
    std::vector<uint32_t>& cellGeneration;
    std::vector<int>& cellBegin;
    std::vector<int>& cellEnd;
    std::vector<Blocking>& cellBoxes;

    bool Visible(uint32_t id) const { return Sees(view, id); }
    bool OnRoute(int tile) const {
        const SearchNode& n = nodes[static_cast<size_t>(tile)];
        return n.generation == gen && n.OnRoute();
    }
    bool InWindow(int x, int y) const { return Within(view, x, y); }

    // The bodies centred on the tile (x, y).
    int CrowdAt(int x, int y, int tile) const {
        if (!file) return 0;
        const int b = file->first[static_cast<size_t>(tile)], e = file->first[static_cast<size_t>(tile) + 1];
        if (b == e) return 0;
        if (!InWindow(x, y)) return 0;
        int n = 0;
        for (int k = b; k < e; ++k) n += Visible(file->ids[static_cast<size_t>(k)]) ? 1 : 0;
        return n;
    }

    int Col(Core::Fixed32 v) const { return static_cast<int>(std::clamp<int64_t>(v.raw >> (32 + kCellShift), 0, cols - 1)); }
    int Row(Core::Fixed32 v) const { return static_cast<int>(std::clamp<int64_t>(v.raw >> (32 + kCellShift), 0, rows - 1)); }

    void Begin(uint32_t clock) {
        if (!file) return;
        stamp = clock;
        cols = std::max(1, (grid.width + (1 << kCellShift) - 1) >> kCellShift);
        rows = std::max(1, (grid.height + (1 << kCellShift) - 1) >> kCellShift);
        const size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows);
        if (cellGeneration.size() != cells || stamp == 1) {
            cellGeneration.assign(cells, 0);
            cellBegin.assign(cells, 0);
            cellEnd.assign(cells, 0);
        }
        cellBoxes.clear();
        // A box centred in tile t lies within half a tile and its reach of t, grown by `grow`: one that
        // reaches into a cell is centred within that distance, rounded down, of the cell's tiles (one more
        // is kept in hand).
        const int64_t far = int64_t{grid.width} + grid.height + (1 << kCellShift);
        const int64_t reach = std::min<int64_t>(file->reach, int64_t{1} << 40) + std::max<int64_t>(grow.raw, 0);
        margin = static_cast<int>(std::min<int64_t>(((reach + 0x80000000) >> 32) + 1, far));
    }

    void Take(const Standing& s, int centre, int c, int r) {
        const Standing g{s.minX - grow, s.minY - grow, s.maxX + grow, s.maxY + grow};
        if (c < Col(g.minX) || c > Col(g.maxX) || r < Row(g.minY) || r > Row(g.maxY)) return;
        if (OverlapsSquare(s, start, radius) || OverlapsSquare(s, goal, radius)) return;
        Blocking b;
        b.box = {Core::Fixed32{Clamp61(g.minX.raw)}, Core::Fixed32{Clamp61(g.minY.raw)}, Core::Fixed32{Clamp61(g.maxX.raw)},
                 Core::Fixed32{Clamp61(g.maxY.raw)}};
        b.centre = centre;
        cellBoxes.push_back(b);
    }

    void Gather(size_t cell, int c, int r) {
        cellGeneration[cell] = stamp;
        cellBegin[cell] = static_cast<int>(cellBoxes.size());
        const int w = grid.width;
        const int x0 = std::max({(c << kCellShift) - margin, view.left, 0});
        const int x1 = std::min({((c + 1) << kCellShift) + margin, view.right, w - 1});
        const int y0 = std::max({(r << kCellShift) - margin, view.top, 0});
        const int y1 = std::min({((r + 1) << kCellShift) + margin, view.bottom, grid.height - 1});
        for (int y = y0; y <= y1 && x0 <= x1; ++y) {
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w);
            const int end = file->first[row + static_cast<size_t>(x1) + 1];
            for (int k = file->first[row + static_cast<size_t>(x0)]; k < end; ++k)
                if (Visible(file->ids[static_cast<size_t>(k)]))
                    Take(file->boxes[static_cast<size_t>(k)], file->tiles[static_cast<size_t>(k)], c, r);
        }
        for (size_t k = 0; k < file->loose.size(); ++k)
            if (Visible(file->looseIds[k])) Take(file->loose[k], -1, c, r);
        cellEnd[cell] = static_cast<int>(cellBoxes.size());
    }

    // The boxes of cell (c, r) that meet the box [loX, hiX] x [loY, hiY], which holds the segment's points
    // of the cell's row, tested against the whole segment.
    bool CellTouches(const Segment& seg, int c, int r, int64_t loX, int64_t hiX, int64_t loY, int64_t hiY) {
        const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c);
        if (cellGeneration[cell] != stamp) Gather(cell, c, r);
        // Most of a crowded cell's boxes lie off that box: those are passed over in blocks without a
        // branch a box, and only the rest tested in full.
        const Blocking* boxes = cellBoxes.data();
        constexpr int kBlock = 64;
        int near[kBlock];
        for (int k0 = cellBegin[cell], end = cellEnd[cell]; k0 < end; k0 += kBlock) {
            const int k1 = std::min(end, k0 + kBlock);
            int n = 0;
            for (int k = k0; k < k1; ++k) {
                const Standing& s = boxes[k].box;
                near[n] = k;
                n += static_cast<int>((s.minX.raw <= hiX) & (s.maxX.raw >= loX) & (s.minY.raw <= hiY) & (s.maxY.raw >= loY));
            }
            for (int i = 0; i < n; ++i) {
                const Blocking& b = boxes[near[i]];
                if (!seg.Touches(b.box.minX.raw, b.box.minY.raw, b.box.maxX.raw, b.box.maxY.raw)) continue;
                if (crossedToo && b.centre >= 0 && OnRoute(b.centre)) continue;
                return true;
            }
        }
        return false;
    }

    // Walks the rows of cells the segment's bounding box spans and, in each, only the cells of the
    // segment's own stretch across that row: a long diagonal asks the boxes along it, not those of its
    // whole bounding box. A box touches the segment at a point of it, and is gathered into the cell of
    // that point, so the cells the segment passes are enough; they are found to within a raw unit. A
    // segment that clamping moves is given a cell either way.
    bool AnyTouches(Vector2D a, Vector2D b) {
        if (!file) return false;
        const Segment seg(a, b);
        const bool exact = seg.ax == a.x.raw && seg.ay == a.y.raw && seg.bx == b.x.raw && seg.by == b.y.raw;
        if (b.y < a.y) std::swap(a, b);
        const int r0 = Row(a.y), r1 = Row(b.y);
        const int64_t dy = b.y.raw - a.y.raw;
        const i128 dx = i128{b.x.raw} - a.x.raw;
        // The segment's x where it meets height y (a.y <= y <= b.y), to within a raw unit; at its ends
        // exactly the end's x, which the division gives too, without the division.
        auto xAt = [&](int64_t y) {
            if (dy == 0 || y == a.y.raw) return a.x.raw;
            if (y == b.y.raw) return b.x.raw;
            return static_cast<int64_t>(a.x.raw + dx * (i128{y} - a.y.raw) / dy);
        };
        // A row's bottom is the next one's top: its x is worked out once.
        int64_t lastY = 0, lastX = 0;
        bool last = false;
        for (int r = r0; r <= r1; ++r) {
            const int64_t lo = r == r0 ? a.y.raw : std::max(a.y.raw, int64_t{r} << (32 + kCellShift));
            const int64_t hi = r == r1 ? b.y.raw : std::min(b.y.raw, int64_t{r + 1} << (32 + kCellShift));
            int64_t x0 = 0, x1 = 0;
            if (dy == 0) {
                x0 = std::min(a.x.raw, b.x.raw);
                x1 = std::max(a.x.raw, b.x.raw);
            } else {
                x0 = last && lastY == lo ? lastX : xAt(lo);
                x1 = xAt(hi);
                lastY = hi;
                lastX = x1;
                last = true;
            }
            if (x1 < x0) std::swap(x0, x1);
            const int c0 = exact ? Col(Core::Fixed32{x0 - 1}) : std::max(Col(Core::Fixed32{x0}) - 1, 0);
            const int c1 = exact ? Col(Core::Fixed32{x1 + 1}) : std::min(Col(Core::Fixed32{x1}) + 1, cols - 1);
            // A box touching the segment holds a point of it in some row, and in that row's stretch (to
            // within the raw unit above): the boxes off the stretch wait for another row. A clamped
            // segment's stretch is not worked out from its own ends: its bounding box serves.
            const int64_t sx0 = exact ? x0 - 1 : seg.loX, sx1 = exact ? x1 + 1 : seg.hiX;
            const int64_t sy0 = exact ? lo : seg.loY, sy1 = exact ? hi : seg.hiY;
            for (int c = c0; c <= c1; ++c)
                if (CellTouches(seg, c, r, sx0, sx1, sy0, sy1)) return true;
        }
        return false;
    }
};

struct Walker {
    const Physics::Grid& grid;
    const ClosedCounts& closed;
    uint8_t lb;
    Core::Fixed32 radius;
    Seen& seen;

    // The tiles first: their test costs a few look-ups of counts, the bodies' one a walk of the boxes
    // along the way.
    bool Clear(Vector2D a, Vector2D b) const {
        if (!BodyClearCounted(grid, closed, a, b, lb, radius)) return false;
        return !seen.AnyTouches(a, b);
    }
    // Clear(sight.from, b), the straight-walk part shared with the other tests from the same point.
    bool ClearFrom(Sightlines& sight, Vector2D b) const {
        if (!sight.Clear(b)) return false;
        return !seen.AnyTouches(sight.from, b);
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

void ReadyScratch(const Physics::Grid& grid, SearchScratch& cache) {
    if (cache.nodesWidth != grid.width || cache.nodesHeight != grid.height) {
        cache.nodesWidth = grid.width;
        cache.nodesHeight = grid.height;
        cache.nodes.assign(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height), SearchNode{});
        cache.generation = 0;
    }
    // One key through the open list lays out its groups and its lowest group's buckets, as the first
    // search would; every search empties the list before it starts.
    cache.open.Push(0);
    cache.open.Pop();
    cache.open.Clear();
}

void Ready(const Physics::Grid& grid) {
    ReadyScratch(grid, CacheOf(grid).scratch);
    const int layers = std::min(std::max(grid.layerCount, 1), Physics::kMaxLayers);
    for (int l = 0; l < layers; ++l) {
        Labelled(grid, static_cast<uint8_t>(l));
        PassageOf(grid, static_cast<uint8_t>(l));
    }
}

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
        const i128 side = dx * (i128{cys[i]} - ay) - dy * (i128{cxs[i]} - ax);
        if (side > 0) ++above;
        else if (side < 0) ++below;
    }
    return above != 4 && below != 4;
}

namespace {

// One function on purpose: the search loop's locals (the node array, the open list, the landmark rows,
// the goal and the generation) stay in registers across relax and push, with no record to pass them in.
Route Search(const Physics::Grid& grid, SearchScratch& cache, const Reads& reads, Vector2D start, Vector2D goal,
             uint8_t lb, Core::Fixed32 radius, const StandingFile* file, const StandingView& view,
             Trace* trace, int most) {  // kept whole: its locals stay in registers across the loop (above)
    KeyBuckets& open = cache.open;
    std::vector<int>& joined = cache.joined;
    std::vector<Vector2D>& points = cache.points;
    Trace& tr = trace ? *trace : cache.unused;
    tr.searched = tr.reached = tr.budgetHit = 0;
    tr.budget = tr.expansions = tr.cost = 0;
    tr.tiles.clear();

    const int sx = TileOf(start.x), sy = TileOf(start.y);
    const int gx = TileOf(goal.x), gy = TileOf(goal.y);
    if (!grid.OnMap(sx, sy) || !grid.OnMap(gx, gy)) return {};
    const int w = grid.width;
    const int startTile = sx + sy * w, goalTile = gx + gy * w;

    Seen seen{grid, file, view, start, goal, radius, Core::Fixed32{radius.raw / 2}, cache.nodes, 0, false, 1, 1, 0, 0,
              cache.cellGeneration, cache.cellBegin, cache.cellEnd, cache.cellBoxes};
    if (++cache.cellClock == 0) cache.cellClock = 1;
    seen.Begin(cache.cellClock);

    const Passage& pass = reads.pass ? *reads.pass : PassageOf(grid, lb);
    Walker walker{grid, pass.closed, lb, radius, seen};
    if (walker.Clear(start, goal)) return Single(goal);
    if (startTile == goalTile) return grid.Passable(lb, gx, gy) ? Single(goal) : Route{};
    if (!grid.Passable(lb, gx, gy)) return {};
    {
        const Labelling& labels = reads.labels ? *reads.labels : Labelled(grid, lb);
        const int from = labels.labels[static_cast<size_t>(startTile)];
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
    const uint32_t gen = ++cache.generation;
    std::vector<SearchNode>& nodes = cache.nodes;
    seen.gen = gen;
    open.Clear();
    const Landmarks& marks = reads.marks ? *reads.marks : LandmarksOf(grid, static_cast<uint8_t>(lb & 7));
    const uint16_t* D = marks.distance.data();
    const size_t tiles = static_cast<size_t>(w) * static_cast<size_t>(grid.height);
    uint16_t atGoal[kLandmarks], atStart[kLandmarks];
    int diff[kLandmarks];
    for (int k = 0; k < kLandmarks; ++k) {
        atGoal[k] = D[static_cast<size_t>(k) * tiles + static_cast<size_t>(goalTile)];
        atStart[k] = D[static_cast<size_t>(k) * tiles + static_cast<size_t>(startTile)];
        diff[k] = (atGoal[k] == kFar || atStart[k] == kFar) ? -1 : std::abs(int{atGoal[k]} - int{atStart[k]});
    }
    int chosen[3] = {0, 0, 0};
    int chosenCount = 0;
    while (chosenCount < 3) {
        int pick = -1;
        for (int k = 0; k < kLandmarks; ++k)
            if (diff[k] >= 0 && (pick < 0 || diff[k] > diff[pick])) pick = k;
        if (pick < 0) break;
        chosen[chosenCount++] = pick;
        diff[pick] = -1;
    }
    // Fewer than three landmarks chosen: the first stands in for the missing ones (a maximum taken twice
    // is the same), so that every estimate reads three without a loop.
    for (int c = chosenCount; c > 0 && c < 3; ++c) chosen[c] = chosen[0];
    const int k0 = chosen[0], k1 = chosen[1], k2 = chosen[2];
    const int g0 = chosenCount ? int{atGoal[k0]} : 0, g1 = chosenCount ? int{atGoal[k1]} : 0, g2 = chosenCount ? int{atGoal[k2]} : 0;
    const uint16_t* D0 = D + static_cast<size_t>(k0) * tiles;
    const uint16_t* D1 = D + static_cast<size_t>(k1) * tiles;
    const uint16_t* D2 = D + static_cast<size_t>(k2) * tiles;
    // Its values copied in: read through one pointer, not one each.
    auto heuristic = [gx, gy, chosenCount, D0, D1, D2, g0, g1, g2](int x, int y, int tile) __attribute__((always_inline)) {
        const int dx = std::abs(x - gx), dy = std::abs(y - gy);
        int h = 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
        if (chosenCount == 0) return h;
        const size_t t = static_cast<size_t>(tile);
        if (D0[t] != kFar) h = std::max(h, std::abs(int{D0[t]} - g0));
        if (D1[t] != kFar) h = std::max(h, std::abs(int{D1[t]} - g1));
        if (D2[t] != kFar) h = std::max(h, std::abs(int{D2[t]} - g2));
        return h;
    };
    auto push = [&](int64_t g, int h, int tile) __attribute__((always_inline)) {
        const uint64_t total = std::min(static_cast<uint64_t>(g + h), kTotalMask);
        open.Push((total << 40) | (static_cast<uint64_t>(h) << 20) | static_cast<uint64_t>(tile));
    };

    // A node is made fresh when the search first meets it, its crowd counted then; the crowd round the
    // goal first.
    // Most tiles have no body centred on them: that is told from the file's own row before the walk
    // of the tile's boxes (the same count, 0).
    const int* const firstBox = file ? file->first.data() : nullptr;
    auto fresh = [&](SearchNode& n, int x, int y, int tile) __attribute__((always_inline)) {
        n.generation = gen;
        n.cost = INT_MAX;
        n.Fresh(heuristic(x, y, tile));
        n.crowd = firstBox && firstBox[tile] != firstBox[tile + 1] ? seen.CrowdAt(x, y, tile) : 0;
    };
    if (file) {
        joined.clear();
        auto mark = [&](int cx, int cy) {
            for (int y = cy - 1; y <= cy + 1; ++y)
                for (int x = cx - 1; x <= cx + 1; ++x) {
                    if (!grid.OnMap(x, y)) continue;
                    SearchNode& n = nodes[static_cast<size_t>(x + y * w)];
                    if (n.generation != gen) fresh(n, x, y, x + y * w);
                    if (n.crowd > 0) {
                        n.crowd = -n.crowd;
                        joined.push_back(x + y * w);
                    }
                }
        };
        mark(gx, gy);
        for (size_t i = 0; i < joined.size(); ++i) mark(joined[i] % w, joined[i] / w);
        const bool large = joined.size() > kCrowdLimit;
        for (int t : joined) {
            SearchNode& n = nodes[static_cast<size_t>(t)];
            n.crowd = large ? 0 : -n.crowd;
        }
    }

    SearchNode& first = nodes[static_cast<size_t>(startTile)];
    if (first.generation != gen) fresh(first, sx, sy, startTile);
    const int startH = first.H();
    first.cost = 0;
    push(0, startH, startTile);
    int best = startTile;
    uint64_t bestH = static_cast<uint64_t>(startH);
    const int far = std::max(std::abs(sx - gx), std::abs(sy - gy));
    const int budget = std::max(std::min(far > 15 ? kBudgetFar : (far + 4) * 64, most), 1);

    // --- Search -------------------------------------------------------------------------------------
    const uint8_t* open8 = pass.bits.data();
    const int stride = w + 2;
    // t / w as a multiplication: rounding 2^40 / w up adds less than 2^-20 to t / w for a tile index
    // below 2^20, too little to reach the next whole number for a width below 2^15.
    const uint64_t perRow = ((uint64_t{1} << 40) + static_cast<uint64_t>(w) - 1) / static_cast<uint64_t>(w);
    const bool narrow = w < (1 << 15) && int64_t{w} * grid.height <= (int64_t{1} << 20);
    // One neighbour (kDx[i], kDy[i]) whose byte is open; written out for each i, the offsets are constants.
    auto relax = [&](const int i, const uint8_t bits, const int tile, const int x, const int y, const int g) __attribute__((always_inline)) {
        const int ni = tile + kDx[i] + kDy[i] * w;
        SearchNode& n = nodes[static_cast<size_t>(ni)];
        if (n.generation != gen) fresh(n, x + kDx[i], y + kDy[i], ni);
        else if (n.Closed()) return;
        int64_t step = (i >= 4 ? 14 : 10) + ((bits & kOpenRound) ? 0 : 4);
        step += int64_t{n.crowd} * kCrowdCost;
        const int64_t next = std::min<int64_t>(g + step, INT_MAX - 1);
        if (next < n.cost) {
            n.cost = static_cast<int>(next);
            n.From(i);
            push(next, n.H(), ni);
        }
    };
    // A key is dead once its tile is closed or a cheaper key of the tile was pushed: it would be popped
    // after that one and passed over, so a group's dead keys leave the list before it is sorted.
    auto live = [&nodes](uint64_t key) __attribute__((always_inline)) {
        const SearchNode& n = nodes[static_cast<size_t>(key & kFieldMask)];
        const uint64_t total = std::min(static_cast<uint64_t>(int64_t{n.cost} + n.H()), kTotalMask);
        return !n.Closed() && total == key >> 40;
    };
    int count = 0;
    bool reached = false, budgetHit = false;
    uint64_t key = 0;
    while (open.PopLive(key, live)) {
        const int tile = static_cast<int>(key & kFieldMask);
        SearchNode& node = nodes[static_cast<size_t>(tile)];
        if (node.Closed()) continue;
        node.Close();
        if (tile == goalTile) {
            reached = true;
            break;
        }
        const uint64_t hk = (key >> 20) & kFieldMask;
        if (hk < bestH) {
            best = tile;
            bestH = hk;
        }
        if (++count == budget + 1) {
            budgetHit = true;
            break;
        }
        const int g = node.cost;
        const int y = narrow ? static_cast<int>((static_cast<uint64_t>(tile) * perRow) >> 40) : tile / w;
        const int x = tile - y * w;
        const int here = (x + 1) + (y + 1) * stride;
        // The rows above and below are far away in memory: ask for them before they are needed.
        if (y > 0 && x > 0) {
            const size_t t = static_cast<size_t>(tile - w - 1);
            __builtin_prefetch(&nodes[t]);
            __builtin_prefetch(D0 + t);
            __builtin_prefetch(D1 + t);
            __builtin_prefetch(D2 + t);
        }
        if (y + 1 < grid.height && x > 0) {
            const size_t t = static_cast<size_t>(tile + w - 1);
            __builtin_prefetch(&nodes[t]);
            __builtin_prefetch(D0 + t);
            __builtin_prefetch(D1 + t);
            __builtin_prefetch(D2 + t);
        }
        // The four sides first, then the corners, each corner only when both sides beside it are open.
        const uint8_t* at = open8 + here;
        const uint8_t up = at[-stride], down = at[stride], right = at[1], left = at[-1];
        if (up & kOpen) relax(0, up, tile, x, y, g);
        if (down & kOpen) relax(1, down, tile, x, y, g);
        if (right & kOpen) relax(2, right, tile, x, y, g);
        if (left & kOpen) relax(3, left, tile, x, y, g);
        if (up & right & kOpen)
            if (const uint8_t b = at[1 - stride]; b & kOpen) relax(4, b, tile, x, y, g);
        if (up & left & kOpen)
            if (const uint8_t b = at[-1 - stride]; b & kOpen) relax(5, b, tile, x, y, g);
        if (down & right & kOpen)
            if (const uint8_t b = at[1 + stride]; b & kOpen) relax(6, b, tile, x, y, g);
        if (down & left & kOpen)
            if (const uint8_t b = at[-1 + stride]; b & kOpen) relax(7, b, tile, x, y, g);
    }

    const int end = reached ? goalTile : best;
    tr.searched = 1;
    tr.reached = reached ? 1 : 0;
    tr.budgetHit = budgetHit ? 1 : 0;
    tr.budget = budget;
    tr.expansions = count;
    g_searched.fetch_add(count, std::memory_order_relaxed);
    if (!reads.pass) Core::Costs::CountRoute(count);  // searches ahead are counted by the thread that asked
    tr.cost = nodes[static_cast<size_t>(end)].cost;
    if (end == startTile) return {};

    // --- Route and smoothing ------------------------------------------------------------------------
    std::vector<int>& route = tr.tiles;
    for (int t = end; t != -1 && t != startTile; t = nodes[static_cast<size_t>(t)].Parent(t, w)) route.push_back(t);
    std::reverse(route.begin(), route.end());
    points.clear();
    points.push_back(start);
    for (int t : route) {
        const int y = static_cast<int>((static_cast<uint64_t>(t) * perRow) >> 40);
        points.push_back({Core::Fixed32::FromInt(t - y * w), Core::Fixed32::FromInt(y)});
    }
    if (reached) points.back() = goal;

    for (int t : route) nodes[static_cast<size_t>(t)].MarkRoute();
    seen.crossedToo = true;

    Route answer;
    Sightlines& sight = cache.sight;
    size_t anchor = 0;
    for (size_t i = 1; i < points.size();) {
        size_t j = i;
        sight.From(grid, pass.closed, points[anchor], lb, radius);
        while (j + 1 < points.size() && walker.ClearFrom(sight, points[j + 1])) ++j;
        answer.waypoints.push_back(points[j]);
        anchor = j;
        i = j + 1;
    }
    answer.destination = answer.waypoints.back();
    answer.destinationSet = 1;
    return answer;
}

} // namespace

Route FindRoute(const Physics::Grid& grid, Vector2D start, Vector2D goal, uint8_t lb, Core::Fixed32 radius,
                const std::vector<Standing>& standing, Trace* trace, int most) {
    SearchScratch& scratch = CacheOf(grid).scratch;
    if (standing.empty())
        return Search(grid, scratch, Reads{}, start, goal, lb, radius, nullptr, StandingView{}, trace, most);
    FileStanding(grid, standing, nullptr, scratch.filed);
    return Search(grid, scratch, Reads{}, start, goal, lb, radius, &scratch.filed, StandingView{}, trace, most);
}

namespace {

Route AmongOn(const Physics::Grid& grid, SearchScratch& scratch, const Reads& reads, Vector2D start, Vector2D goal,
              uint8_t lb, Core::Fixed32 radius, const StandingView& view, Trace* trace, int most) {
    const StandingFile* file = view.file;
    if (!file) return Search(grid, scratch, reads, start, goal, lb, radius, nullptr, view, trace, most);
    if (file->width == grid.width && file->height == grid.height)
        return Search(grid, scratch, reads, start, goal, lb, radius, file, view, trace, most);
    // Filed for another map: the boxes the view sees, filed afresh.
    std::vector<Standing> boxes;
    for (int t = 0; t + 1 < static_cast<int>(file->first.size()); ++t)
        if (file->width > 0 && Within(view, t % file->width, t / file->width))
            for (int k = file->first[static_cast<size_t>(t)]; k < file->first[static_cast<size_t>(t) + 1]; ++k)
                if (Sees(view, file->ids[static_cast<size_t>(k)])) boxes.push_back(file->boxes[static_cast<size_t>(k)]);
    for (size_t k = 0; k < file->loose.size(); ++k)
        if (Sees(view, file->looseIds[k])) boxes.push_back(file->loose[k]);
    if (boxes.empty())
        return Search(grid, scratch, reads, start, goal, lb, radius, nullptr, StandingView{}, trace, most);
    FileStanding(grid, boxes, nullptr, scratch.filed);
    return Search(grid, scratch, reads, start, goal, lb, radius, &scratch.filed, StandingView{}, trace, most);
}

} // namespace

Route FindRouteAmong(const Physics::Grid& grid, Vector2D start, Vector2D goal, uint8_t lb, Core::Fixed32 radius,
                     const StandingView& view, Trace* trace, int most) {
    return AmongOn(grid, CacheOf(grid).scratch, Reads{}, start, goal, lb, radius, view, trace, most);
}

Reads ReadyAhead(const Physics::Grid& grid, uint8_t lb) {
    Reads r;
    r.pass = &PassageOf(grid, lb);
    r.labels = &Labelled(grid, lb);
    r.marks = &LandmarksOf(grid, static_cast<uint8_t>(lb & 7));
    return r;
}

Route FindRouteAhead(const Physics::Grid& grid, const Reads& reads, SearchScratch& scratch, Vector2D start, Vector2D goal,
                     uint8_t lb, Core::Fixed32 radius, const StandingView& view, Trace* trace) {
    return AmongOn(grid, scratch, reads, start, goal, lb, radius, view, trace, kMostTiles);
}

} // namespace Pathfinding::AStar

namespace Pathfinding {

namespace {

using i128 = __int128;

i128 Mid(Core::Fixed32 lo, Core::Fixed32 hi) { return (i128{lo.raw} + hi.raw) / 2; }

} // namespace

int CentreTile(const Physics::Grid& grid, const Standing& s) {
    const int x = ECS::Components::TileOf(Core::Fixed32{static_cast<int64_t>(Mid(s.minX, s.maxX))});
    const int y = ECS::Components::TileOf(Core::Fixed32{static_cast<int64_t>(Mid(s.minY, s.maxY))});
    return grid.OnMap(x, y) ? x + y * grid.width : -1;
}

int64_t Reach(const Standing& s) {
    const i128 cx = Mid(s.minX, s.maxX), cy = Mid(s.minY, s.maxY);
    const i128 far = std::max({cx - s.minX.raw, i128{s.maxX.raw} - cx, cy - s.minY.raw, i128{s.maxY.raw} - cy});
    return far > (i128{1} << 40) ? int64_t{1} << 40 : static_cast<int64_t>(far);
}

void FileStanding(const Physics::Grid& grid, const std::vector<Standing>& boxes, const std::vector<uint32_t>* ids,
                  StandingFile& out) {
    out.width = grid.width;
    out.height = grid.height;
    const size_t tiles = static_cast<size_t>(std::max(grid.width, 0)) * static_cast<size_t>(std::max(grid.height, 0));
    out.first.assign(tiles + 1, 0);
    out.loose.clear();
    out.looseIds.clear();
    out.reach = 0;
    std::vector<int>& at = out.centres;
    at.resize(boxes.size());
    size_t filed = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Standing& s = boxes[i];
        at[i] = CentreTile(grid, s);
        if (at[i] < 0) continue;
        ++out.first[static_cast<size_t>(at[i]) + 1];
        ++filed;
        out.reach = std::max(out.reach, Reach(s));
    }
    for (size_t t = 0; t < tiles; ++t) out.first[t + 1] += out.first[t];
    out.boxes.resize(filed);
    out.ids.resize(filed);
    out.tiles.resize(filed);
    out.cursor.assign(out.first.begin(), out.first.end() - 1);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const uint32_t id = ids ? (*ids)[i] : static_cast<uint32_t>(i);
        if (at[i] < 0) {
            out.loose.push_back(boxes[i]);
            out.looseIds.push_back(id);
            continue;
        }
        const size_t k = static_cast<size_t>(out.cursor[static_cast<size_t>(at[i])]++);
        out.boxes[k] = boxes[i];
        out.ids[k] = id;
        out.tiles[k] = at[i];
    }
}

namespace {

// Whether a player's gates open any land tile to lb that is closed to the layer alone; kept per player
// under the same keys as a Passage, so that the players whose gates change nothing share one passage.
bool GatesOpenAny(const Physics::Grid& grid, GridCache& cache, uint8_t lb) {
    GateCheck& check = cache.gateChecks[(lb >> 3) % GridCache::kGateChecks];
    if (check.lb == lb && check.serial == grid.serial && check.layerChange == grid.layerChanges[0] &&
        check.width == grid.width && check.height == grid.height)
        return check.opens;
    GatesLetting(grid, lb, check);
    check.layerChange = grid.layerChanges[0];
    return check.opens;
}

} // namespace

const Passage& PassageOf(const Physics::Grid& grid, uint8_t lb) {
    GridCache& cache = CacheOf(grid);
    // Above layer 0 the player bits change nothing; on land only gates can.
    if ((lb >> 3) != 0 && ((lb & 7) != 0 || !GatesOpenAny(grid, cache, lb))) lb &= 7;
    ++cache.clock;
    Passage* slot = nullptr;
    for (Passage& p : cache.passages)
        if (p.width >= 0 && p.lb == lb) {
            slot = &p;
            break;
        }
    if (!slot) {
        slot = &cache.passages[0];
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
    if (p.lb == lb && PassageChanges(grid, cache, p)) {
        p.layerChange = grid.layerChanges[layer];
        p.flip = grid.flipCount;
        return p;
    }
    ++cache.work.wholePassages;
    PassageMade(grid, p);
    const int w = grid.width, h = grid.height, stride = w + 2;
    p.lb = lb;
    p.serial = grid.serial;
    p.layerChange = grid.layerChanges[layer];
    p.width = w;
    p.height = h;
    if (PassageThroughGates(grid, cache, lb, p)) return p;
    p.bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(h + 2), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (grid.Passable(lb, x, y)) p.bits[static_cast<size_t>((x + 1) + (y + 1) * stride)] = kOpen;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* at = &p.bits[static_cast<size_t>((x + 1) + (y + 1) * stride)];
            if (!(*at & kOpen)) continue;
            const uint8_t* above = at - stride;
            const uint8_t* below = at + stride;
            if (above[-1] & above[0] & above[1] & at[-1] & at[1] & below[-1] & below[0] & below[1] & kOpen)
                *at |= kOpenRound;
        }
    AStar::CountClosed(grid, lb, p.closed);
    return p;
}

} // namespace Pathfinding
