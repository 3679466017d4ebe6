#include "sim/map/StandingSpots.h"

#include <algorithm>
#include <vector>

#include "sim/map/Regions.h"
#include "core/FixedMath.h"

namespace Pathfinding {

namespace {

using Core::Fixed32;
using i128 = __int128;
using ECS::Components::TileOf;

constexpr int64_t kTolerance = 0x418938;  // 0.001 tiles
constexpr Fixed32 kDefaultStep = Fixed32::FromRaw(0x80000000);
constexpr Fixed32 kTwo = Fixed32::FromInt(2);

Fixed32 Abs(Fixed32 v) { return v.raw < 0 ? -v : v; }

// The outline of the grown box, walked from (x0, y0) along y = y0 towards larger x, and on round.
struct Edge {
    Fixed32 x0, y0, x1, y1;
    Fixed32 reach;
    i128 W = 0, H = 0, P = 0;

    Vector2D At(i128 s) const {
        if (P <= 0) return {x0, y0};
        s %= P;
        if (s < 0) s += P;
        if (s < W) return {Fixed32{static_cast<int64_t>(x0.raw + s)}, y0};
        s -= W;
        if (s < H) return {x1, Fixed32{static_cast<int64_t>(y0.raw + s)}};
        s -= H;
        if (s < W) return {Fixed32{static_cast<int64_t>(x1.raw - s)}, y1};
        s -= W;
        return {x0, Fixed32{static_cast<int64_t>(y1.raw - s)}};
    }

    // The outline point the ray from the centre towards p leaves through, kept within the request's
    // box along that face, inset by half a step.
    Vector2D Facing(Vector2D p, Fixed32 half) const {
        const Vector2D c{(x0 + x1) / kTwo, (y0 + y1) / kTwo};
        const Fixed32 hw = (x1 - x0) / kTwo, hh = (y1 - y0) / kTwo;
        if (p == c) return {x0, y0};
        if (Abs(p.x - c.x) * hh < Abs(p.y - c.y) * hw) {
            const Fixed32 y = p.y < c.y ? c.y - hh : c.y + hh;
            const Fixed32 lo = c.x - hw + reach + half, hi = c.x + hw - reach - half;
            return {std::min(hi, std::max(lo, p.x)), y};
        }
        const Fixed32 x = p.x < c.x ? c.x - hw : c.x + hw;
        const Fixed32 lo = c.y - hh + reach + half, hi = c.y + hh - reach - half;
        return {x, std::min(hi, std::max(lo, p.y))};
    }
};

bool Near(Fixed32 a, Fixed32 b) {
    const i128 d = i128{a.raw} - b.raw;
    return (d < 0 ? -d : d) < kTolerance;
}

// An inverted side collapses to its middle.
void Settle(Fixed32& lo, Fixed32& hi) {
    if (hi < lo) lo = hi = Fixed32{static_cast<int64_t>((i128{lo.raw} + hi.raw) / 2)};
}

// A taken spot within a clearance c of a point lies less than c + 2^-15 tiles from it on each axis (the
// test floors the root to 16 fraction bits and the squares lose at most a raw unit each)...
constexpr int64_t kAxisSlack = int64_t{1} << 17;
// ...as long as no square in the test wraps: so only within this many tiles of the origin.
constexpr int64_t kSmallBound = int64_t{1} << (14 + 32);
constexpr uint64_t kFewTaken = 12;
constexpr int kLinearCandidates = 6;  // candidates tested against every spot before the cells are sorted

bool Small(Fixed32 v) { return v.raw > -kSmallBound && v.raw < kSmallBound; }

// The largest clearance of the request when it, the outline and every taken spot are small; else -1.
int64_t SmallReach(const ApproachRequest& q, const Edge& edge) {
    if (!Small(edge.x0) || !Small(edge.y0) || !Small(edge.x1) || !Small(edge.y1)) return -1;
    int64_t most = std::max<int64_t>(q.spacing.raw, 0);
    for (uint64_t j = 0; j < q.takenCount; ++j) {
        if (!Small(q.taken[j].x) || !Small(q.taken[j].y)) return -1;
        if (q.clearances) most = std::max(most, q.clearances[j].raw);
    }
    return most < kSmallBound ? most : -1;
}

// Many taken spots filed by square cells wider than any clearance, so that a candidate tests only the
// spots of the 3 x 3 cells round it: no spot elsewhere could be too near, so the answer is the same as
// the test of every spot. Candidates lie on the outline, so only the cells over its box and one round it
// are filed (a spot beyond them is never in a candidate's 3 x 3), by a count a cell: no sort.
constexpr int64_t kMostCells = 4096;

struct TakenCells {
    int64_t width = 0;
    int64_t cx0 = 0, cy0 = 0, nx = 0, ny = 0;
    std::vector<uint32_t> first;  // per cell (x major), its spots' start in order; one more at the end
    std::vector<uint32_t> order;  // the filed spots' indices, cell by cell
    std::vector<uint32_t> fill;   // scratch: each cell's next free place in order

    static int64_t Cell(int64_t raw, int64_t width) { return raw >= 0 ? raw / width : -((-raw + width - 1) / width); }

    // most: SmallReach's answer, at least 0. False when the outline spans too many cells to file.
    bool Build(const ApproachRequest& q, const Edge& edge, int64_t most) {
        width = most + kAxisSlack;
        cx0 = Cell(edge.x0.raw, width) - 1;
        cy0 = Cell(edge.y0.raw, width) - 1;
        nx = Cell(edge.x1.raw, width) + 2 - cx0;
        ny = Cell(edge.y1.raw, width) + 2 - cy0;
        if (nx > kMostCells || ny > kMostCells || nx * ny > kMostCells) return false;
        const size_t cells = static_cast<size_t>(nx * ny);
        first.assign(cells + 1, 0);
        order.resize(q.takenCount);
        // First pass counts into first[c + 1]; a spot off the filed cells counts nowhere.
        const auto slot = [&](uint64_t j) -> int64_t {
            const int64_t x = Cell(q.taken[j].x.raw, width) - cx0, y = Cell(q.taken[j].y.raw, width) - cy0;
            return x < 0 || x >= nx || y < 0 || y >= ny ? -1 : x * ny + y;
        };
        for (uint64_t j = 0; j < q.takenCount; ++j)
            if (const int64_t c = slot(j); c >= 0) ++first[static_cast<size_t>(c) + 1];
        for (size_t c = 0; c < cells; ++c) first[c + 1] += first[c];
        fill.assign(first.begin(), first.end() - 1);
        for (uint64_t j = 0; j < q.takenCount; ++j)
            if (const int64_t c = slot(j); c >= 0) order[fill[static_cast<size_t>(c)]++] = static_cast<uint32_t>(j);
        return true;
    }

    // Calls near(j) for every spot in the cells round p until it answers true; whether one did.
    template <class F>
    bool Any(Vector2D p, F&& near) const {
        const int64_t cx = Cell(p.x.raw, width) - cx0, cy = Cell(p.y.raw, width) - cy0;
        for (int64_t x = std::max<int64_t>(cx - 1, 0); x <= std::min(cx + 1, nx - 1); ++x) {
            const int64_t y0 = std::max<int64_t>(cy - 1, 0), y1 = std::min(cy + 1, ny - 1);
            if (y1 < y0) continue;
            // The three cells of a column are adjacent in the file.
            const uint32_t from = first[static_cast<size_t>(x * ny + y0)], to = first[static_cast<size_t>(x * ny + y1 + 1)];
            for (uint32_t k = from; k < to; ++k)
                if (near(order[k])) return true;
        }
        return false;
    }
};

} // namespace

StandingSpot FindStandingSpot(const Physics::Grid& grid, const ApproachRequest& q) {
    const Fixed32 step = q.spacing.raw > 0 ? q.spacing : kDefaultStep;
    const Fixed32 half{step.raw / 2};

    Edge edge{q.min.x - q.reach, q.min.y - q.reach, q.max.x + q.reach, q.max.y + q.reach, q.reach};
    Settle(edge.x0, edge.x1);
    Settle(edge.y0, edge.y1);
    edge.W = i128{edge.x1.raw} - edge.x0.raw;
    edge.H = i128{edge.y1.raw} - edge.y0.raw;
    edge.P = 2 * (edge.W + edge.H);
    const i128 W = edge.W, H = edge.H, P = edge.P;

    const Vector2D f = edge.Facing(q.from, half);
    i128 s0, r0, r1;
    if (Near(f.y, edge.y0)) {
        s0 = i128{f.x.raw} - edge.x0.raw, r0 = 0, r1 = W;
    } else if (Near(f.x, edge.x1)) {
        s0 = W + (i128{f.y.raw} - edge.y0.raw), r0 = W, r1 = W + H;
    } else if (Near(f.y, edge.y1)) {
        s0 = W + H + (i128{edge.x1.raw} - f.x.raw), r0 = W + H, r1 = 2 * W + H;
    } else {
        s0 = 2 * W + H + (i128{edge.y1.raw} - f.y.raw), r0 = 2 * W + H, r1 = P;
    }

    const Labelling& labels = Labelled(grid, q.layer);
    const int fx = TileOf(q.from.x), fy = TileOf(q.from.y);
    const int region = grid.OnMap(fx, fy) ? labels.labels[static_cast<size_t>(fx + fy * grid.width)] : -1;

    StandingSpot answer;
    // Most searches end at one of their first candidates: the cells are sorted only for one that goes on.
    const int64_t most = q.takenCount > 0 ? SmallReach(q, edge) : -1;
    // Kept per thread: a search allocates nothing once its thread has filed a crowd this large.
    thread_local TakenCells cells;
    int tested = 0;
    bool celled = false;
    auto fits = [&](Vector2D p) {
        const int x = TileOf(p.x), y = TileOf(p.y);
        if (!grid.Passable(q.layer, x, y)) return false;
        if (region >= 0 && labels.labels[static_cast<size_t>(x + y * grid.width)] != region) return false;
        const auto near = [&](uint64_t j) {
            const Fixed32 dx = p.x - q.taken[j].x, dy = p.y - q.taken[j].y;
            const Fixed32 clearance = q.clearances ? q.clearances[j] : q.spacing;
            if (most >= 0) {
                const int64_t far = clearance.raw + kAxisSlack;
                if (dx.raw >= far || -dx.raw >= far || dy.raw >= far || -dy.raw >= far) return false;
            }
            return Core::FixedMath::LengthBelow(dx, dy, clearance);
        };
        bool crowded = false;
        if (++tested == kLinearCandidates && most >= 0 && q.takenCount > kFewTaken && q.takenCount < UINT32_MAX)
            celled = cells.Build(q, edge, most);
        if (celled) {
            crowded = cells.Any(p, near);
        } else {
            for (uint64_t j = 0; j < q.takenCount && !crowded; ++j) crowded = near(j);
        }
        if (crowded) answer.crowded = 1;
        return !crowded;
    };
    auto pass = [&](int64_t stepRaw, bool faceOnly) {
        // Candidates are capped per pass: a step too fine to count (or of 0 raw units) is widened.
        i128 e = stepRaw;
        if (e <= 0 || P / e > kMostCandidates) e = std::max<i128>(1, (P + kMostCandidates - 1) / kMostCandidates);
        const int64_t n = P <= 0 ? 0 : static_cast<int64_t>(P / e) + 2;
        for (int64_t i = 0; i <= n; ++i) {
            const i128 k = (i + 1) >> 1;
            const i128 s = (i & 1) ? s0 - k * e : s0 + k * e;
            if (faceOnly && (s < r0 || s > r1)) continue;
            const Vector2D p = edge.At(s);
            if (fits(p)) {
                answer = {1, 0, p};
                return true;
            }
        }
        return false;
    };
    if (pass(step.raw >> 2, true) || pass(step.raw, false)) return answer;
    return answer;
}

} // namespace Pathfinding
