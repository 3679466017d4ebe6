#include "sim/map/Clearance.h"

#include <algorithm>
#include <cstdlib>

#include "core/FixedMath.h"

namespace Pathfinding::AStar {

namespace {

using i128 = __int128;
constexpr i128 kOne = i128{1} << 32;
constexpr i128 kHalf = i128{1} << 31;

int Sign(i128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
i128 Abs(i128 v) { return v < 0 ? -v : v; }

// The tiles the segment passes through, from a's tile to b's: visit(x, y) for each tile entered after
// the start and for both tiles beside an exact corner crossing. Stops with false when visit does.
template <class Visit>
bool Walk(Vector2D a, Vector2D b, Visit&& visit) {
    using ECS::Components::TileOf;
    int64_t x = TileOf(a.x), y = TileOf(a.y);
    const int64_t ex = TileOf(b.x), ey = TileOf(b.y);
    const i128 dx = i128{b.x.raw} - a.x.raw, dy = i128{b.y.raw} - a.y.raw;
    const int stepX = Sign(dx), stepY = Sign(dy);
    const i128 adx = Abs(dx), ady = Abs(dy);
    i128 distX = stepX > 0 ? (i128{x} * kOne + kHalf) - a.x.raw : a.x.raw - (i128{x} * kOne - kHalf);
    i128 distY = stepY > 0 ? (i128{y} * kOne + kHalf) - a.y.raw : a.y.raw - (i128{y} * kOne - kHalf);
    const int64_t limit = (ex > x ? ex - x : x - ex) + (ey > y ? ey - y : y - ey) + 2;
    for (int64_t steps = 0; !(x == ex && y == ey) && steps < limit; ++steps) {
        if (stepX == 0) {
            y += stepY;
        } else if (stepY == 0) {
            x += stepX;
        } else {
            const i128 left = ady * distX, right = adx * distY;
            if (left < right) {
                x += stepX;
                distX += kOne;
            } else if (right < left) {
                y += stepY;
                distY += kOne;
            } else {
                if (!visit(x + stepX, y) || !visit(x, y + stepY)) return false;
                // A segment that ends on this corner may end in a tile beside it (moving +x -y, the
                // corner belongs to the tile on the right): stop there rather than walk on past b.
                if ((x + stepX == ex && y == ey) || (x == ex && y + stepY == ey)) return true;
                x += stepX;
                y += stepY;
                distX += kOne;
                distY += kOne;
            }
        }
        if (!visit(x, y)) return false;
    }
    return true;
}

bool PassableAt(const Physics::Grid& grid, uint8_t lb, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < grid.width && y < grid.height &&
           grid.Passable(lb, static_cast<int>(x), static_cast<int>(y));
}

// The tiles a body square covers: an edge exactly on a tile border does not reach into the next tile.
struct Cover {
    int64_t x0, y0, x1, y1;
    bool operator==(const Cover&) const = default;
    bool Holds(int64_t x, int64_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// One axis of a sweep: sample j lies at from + sign x floor(j x span / last).
struct Axis {
    i128 from;
    int sign;
    i128 span;
    i128 last;
    i128 r;

    bool narrow;  // every product below fits 63 bits: divide in 64 bits
    uint64_t inverse = 0;  // narrow and last >= 2: floor((2^64 - 1) / last), to divide by multiplying

    i128 At(i128 j) const {
        if (narrow) {
            const uint64_t n = static_cast<uint64_t>(j) * static_cast<uint64_t>(span);
            if (inverse == 0) return from + sign * static_cast<int64_t>(n / static_cast<uint64_t>(last));
            // n < 2^60, so the estimate falls short of the quotient by at most one.
            uint64_t q = static_cast<uint64_t>((static_cast<unsigned __int128>(n) * inverse) >> 64);
            if (n - q * static_cast<uint64_t>(last) >= static_cast<uint64_t>(last)) ++q;
            return from + sign * static_cast<int64_t>(q);
        }
        return from + sign * (j * span / last);
    }
    // The first sample whose offset floor(j x span / last) reaches m.
    i128 Reaching(i128 m) const {
        if (m <= 0) return 0;
        if (narrow && m < (i128{1} << 42))
            return (static_cast<int64_t>(m) * static_cast<int64_t>(last) + static_cast<int64_t>(span) - 1) /
                   static_cast<int64_t>(span);
        return (m * last + span - 1) / span;
    }
    // The first sample at which the covered range [lo, hi] of tiles changes (past the last: none).
    i128 NextChange(int64_t lo, int64_t hi) const {
        if (sign == 0 || span == 0) return last;
        i128 mLo, mHi;
        if (sign > 0) {
            mLo = (i128{lo} + 1) * kOne + r - kHalf - 1 - from;
            mHi = (i128{hi} + 1) * kOne - r - kHalf + 1 - from;
        } else {
            mLo = from - (i128{lo} * kOne + r - kHalf - 2);
            mHi = from - (i128{hi} * kOne - r - kHalf);
        }
        return std::min(Reaching(mLo), Reaching(mHi));
    }
};

Cover CoverAt(i128 px, i128 py, i128 r) {
    return Cover{static_cast<int64_t>((px - r + kHalf + 1) >> 32), static_cast<int64_t>((py - r + kHalf + 1) >> 32),
                 static_cast<int64_t>((px + r + kHalf - 1) >> 32), static_cast<int64_t>((py + r + kHalf - 1) >> 32)};
}

// A rectangle of tiles, inclusive; empty when x0 > x1 or y0 > y1.
struct Box {
    int64_t x0, y0, x1, y1;
};
Box Hull(const Cover& a, const Cover& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
Box Meet(const Box& a, const Cover& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
// Runs of a sweep this short are walked sample by sample rather than halved further: halving them
// costs more counts than the squares they hold.
constexpr int64_t kRun = 8;

int64_t FloorDiv(i128 n, i128 d) {
    i128 q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
    return static_cast<int64_t>(q);
}

} // namespace

void CountClosed(const Physics::Grid& grid, uint8_t lb, ClosedCounts& out) {
    const int w = grid.width, h = grid.height;
    out.width = w;
    out.height = h;
    out.words = (w + 63) / 64;
    out.depth = (h + 63) / 64;
    const size_t s = static_cast<size_t>(w) + 1;
    out.sums.assign(s * (static_cast<size_t>(h) + 1), 0);
    out.bits.assign(static_cast<size_t>(out.words) * static_cast<size_t>(std::max(h, 0)), 0);
    out.columns.assign(static_cast<size_t>(out.depth) * static_cast<size_t>(std::max(w, 0)), 0);
    for (int y = 0; y < h; ++y) {
        int32_t row = 0;
        const int32_t* above = out.sums.data() + static_cast<size_t>(y) * s;
        int32_t* here = out.sums.data() + static_cast<size_t>(y + 1) * s;
        uint64_t* bits = out.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(out.words);
        for (int x = 0; x < w; ++x) {
            const bool shut = !grid.Passable(lb, x, y);
            row += shut ? 1 : 0;
            here[x + 1] = above[x + 1] + row;
            if (!shut) continue;
            bits[x / 64] |= uint64_t{1} << (x % 64);
            out.columns[static_cast<size_t>(x) * static_cast<size_t>(out.depth) + static_cast<size_t>(y / 64)] |=
                uint64_t{1} << (y % 64);
        }
    }
}

void RecountClosed(const Physics::Grid& grid, uint8_t lb, const std::vector<int>& flipped, ClosedCounts& out) {
    const int w = grid.width, h = grid.height;
    if (out.width != w || out.height != h) return CountClosed(grid, lb, out);
    int top = h;
    for (int t : flipped) {
        const int x = t % w, y = t / w;
        top = std::min(top, y);
        out.bits[static_cast<size_t>(x / 64) + static_cast<size_t>(y) * static_cast<size_t>(out.words)] ^= uint64_t{1} << (x % 64);
        out.columns[static_cast<size_t>(x) * static_cast<size_t>(out.depth) + static_cast<size_t>(y / 64)] ^= uint64_t{1} << (y % 64);
    }
    // The sums below the highest flipped row, from the bits.
    const size_t s = static_cast<size_t>(w) + 1;
    for (int y = top; y < h; ++y) {
        int32_t row = 0;
        const int32_t* above = out.sums.data() + static_cast<size_t>(y) * s;
        int32_t* here = out.sums.data() + static_cast<size_t>(y + 1) * s;
        const uint64_t* bits = out.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(out.words);
        for (int x = 0; x < w; ++x) {
            row += static_cast<int32_t>((bits[x / 64] >> (x % 64)) & 1);
            here[x + 1] = above[x + 1] + row;
        }
    }
}

bool BodyClearCounted(const Physics::Grid& grid, const ClosedCounts& closed, Vector2D a, Vector2D b, uint8_t lb,
                      Core::Fixed32 radius) {
    using ECS::Components::TileOf;
    const i128 r = radius < kThinnest ? i128{kThinnest.raw} : (radius > kThickest ? i128{kThickest.raw} : i128{radius.raw});
    const Cover first = CoverAt(a.x.raw, a.y.raw, r);
    const Cover end = CoverAt(b.x.raw, b.y.raw, r);
    const Box all = Hull(first, end);
    // Near the map's edge (or with counts of another size) the walk itself answers.
    if (closed.width != grid.width || closed.height != grid.height || !closed.Inside(all.x0, all.y0, all.x1, all.y1))
        return BodyClear(grid, a, b, lb, radius);
    auto count = [&](const Box& q) { return closed.In(q.x0, q.y0, q.x1, q.y1); };
    // Every sample's square and every tile of the centre line lie in the hull of the two end squares.
    if (count(all) == 0) return true;

    // The sweep: every square of samples 1 .. last - 1, outside both end squares, must be open. The
    // squares move monotonically, so those of a run of samples lie in the hull of its two ends: halve
    // a run until its hull has nothing closed outside the end squares, or it is two samples long.
    const Core::Fixed32 fdx = b.x - a.x, fdy = b.y - a.y;
    const Core::Fixed32 len = Core::FixedMath::Sqrt(fdx * fdx + fdy * fdy);
    const int64_t last = (len.raw >> 30) + 1;
    const i128 dx = i128{b.x.raw} - a.x.raw, dy = i128{b.y.raw} - a.y.raw;
    const i128 adx = Abs(dx), ady = Abs(dy);
    const bool narrow = adx < (i128{1} << 40) && ady < (i128{1} << 40) && last < (int64_t{1} << 20);
    const uint64_t inverse = narrow && last >= 2 ? UINT64_MAX / static_cast<uint64_t>(last) : 0;
    const Axis ax{a.x.raw, Sign(dx), adx, last, r, narrow, inverse}, ay{a.y.raw, Sign(dy), ady, last, r, narrow, inverse};
    auto coverOf = [&](int64_t j) { return CoverAt(ax.At(j), ay.At(j), r); };
    auto asBox = [](const Cover& c) { return Box{c.x0, c.y0, c.x1, c.y1}; };
    const int64_t inEnds = count(asBox(first)) + count(asBox(end)) - count(Meet(asBox(first), end));
    auto outside = [&](const Box& q) {
        const int64_t n = count(q);
        if (n == 0 || inEnds == 0) return n;
        const Box f = Meet(q, first), e = Meet(q, end);
        return n - count(f) - count(e) + count(Meet(f, end));
    };
    // A short run, sample by sample: each square it moves onto is counted once.
    auto run = [&](int64_t j0, const Cover& c0, int64_t j1, const Cover& c1) {
        if (outside(asBox(c0)) != 0) return false;
        Cover c = c0;
        for (int64_t j = j0 + 1; j < j1; ++j) {
            const Cover at = coverOf(j);
            if (at == c) continue;
            if (outside(asBox(at)) != 0) return false;
            c = at;
        }
        return c == c1 || outside(asBox(c1)) == 0;
    };
    auto sweep = [&](auto&& self, int64_t j0, const Cover& c0, int64_t j1, const Cover& c1) -> bool {
        if (outside(Hull(c0, c1)) == 0) return true;
        if (c0 == c1) return false;
        if (j1 - j0 <= kRun) return run(j0, c0, j1, c1);
        const int64_t mid = j0 + (j1 - j0) / 2;
        const Cover cm = coverOf(mid);
        // The far half first: a segment one step longer than a clear one is stopped near its end.
        return self(self, mid, cm, j1, c1) && self(self, j0, c0, mid, cm);
    };
    // A sample whose square holds a closed tile outside the end squares stops the walk, whatever the
    // sweep finds elsewhere: the middle one first, where a long walk past an obstacle meets it most,
    // then the quarters and the eighths of a longer one, each a few counts against the sweep's halving
    // down to them.
    if (last >= 4 && outside(asBox(coverOf(last / 2))) != 0) return false;
    for (int64_t parts = 4; parts <= 8 && last >= 2 * parts; parts *= 2)
        for (int64_t k = 1; k < parts; k += 2)
            if (outside(asBox(coverOf(last * k / parts))) != 0) return false;
    if (last >= 2 && !sweep(sweep, 1, coverOf(1), last - 1, coverOf(last - 1))) return false;

    // The centre line: every tile it enters but the two end tiles must be open. The tiles it passes
    // between two points of the segment lie in the hull of theirs, except the corner tiles of an end
    // that lies on a tile border; there, and where a short run still holds something closed, the walk
    // answers.
    auto onBorder = [](Core::Fixed32 v) { return (static_cast<uint64_t>(v.raw) & 0xFFFFFFFFu) == 0x80000000u; };
    if (onBorder(a.x) || onBorder(a.y) || onBorder(b.x) || onBorder(b.y)) return BodyClear(grid, a, b, lb, radius);
    const int64_t sx = TileOf(a.x), sy = TileOf(a.y), ex = TileOf(b.x), ey = TileOf(b.y);
    const bool startClosed = closed.In(sx, sy, sx, sy) != 0;
    const bool endClosed = (ex != sx || ey != sy) && closed.In(ex, ey, ex, ey) != 0;
    // Every point of the segment lies within |d| / 2 last of a sample's exact place on each axis, and
    // a sample is floored by less than a raw unit. With that well under r, every tile the centre line
    // enters lies in some sample's square, and the sweep found those of samples 1 .. last - 1 open
    // outside the end squares: only a closed tile of the end squares can still be in the way.
    const i128 room = 2 * last * r - 8 * last;
    if (adx <= room && ady <= room && inEnds == int64_t{startClosed} + endClosed) return true;
    const i128 half = kHalf * last, unit = kOne * last;
    // The tiles of the point j / last along: one, or both beside a border it lies on exactly.
    struct Span {
        int64_t x0, y0, x1, y1;
    };
    auto tilesAt = [&](int64_t j) {
        const i128 nx = i128{a.x.raw} * last + dx * j + half, ny = i128{a.y.raw} * last + dy * j + half;
        const int64_t x = FloorDiv(nx, unit), y = FloorDiv(ny, unit);
        return Span{nx % unit == 0 ? x - 1 : x, ny % unit == 0 ? y - 1 : y, x, y};
    };
    auto centre = [&](auto&& self, int64_t j0, const Span& p0, int64_t j1, const Span& p1) -> int {
        const Box q{std::min(p0.x0, p1.x0), std::min(p0.y0, p1.y0), std::max(p0.x1, p1.x1), std::max(p0.y1, p1.y1)};
        if (!closed.Inside(q.x0, q.y0, q.x1, q.y1)) return -1;
        int64_t n = count(q);
        if (startClosed && sx >= q.x0 && sx <= q.x1 && sy >= q.y0 && sy <= q.y1) --n;
        if (endClosed && ex >= q.x0 && ex <= q.x1 && ey >= q.y0 && ey <= q.y1) --n;
        if (n == 0) return 1;
        if (j1 - j0 <= 1) return -1;  // cannot tell here
        const int64_t mid = j0 + (j1 - j0) / 2;
        const Span pm = tilesAt(mid);
        const int left = self(self, j0, p0, mid, pm);
        return left != 1 ? left : self(self, mid, pm, j1, p1);
    };
    if (centre(centre, 0, Span{sx, sy, sx, sy}, last, Span{ex, ey, ex, ey}) == 1) return true;
    return BodyClear(grid, a, b, lb, radius);
}

// Sightlines answer "clear" only where no test could fail, and otherwise "blocked" only where a test
// surely fails; BodyClearCounted answers the rest.
//  - a sample's square covers a tile only when the sample lies within 0.5 + r of the tile's centre on
//    both axes, and a sample lies within a raw unit of the segment; the centre line enters only tiles
//    whose closed square it meets. So a segment that misses the square of half-side 0.5 + r round a
//    closed tile (0.5 for the tiles of the start square, which only the centre line must avoid; none
//    for the start tile) cannot be stopped by that tile.
//  - the work is done in 1/1024 tiles from the start point rounded down: the true segment lies within
//    one unit of the rounded one on each axis, so every square grows by a few units, and the answer
//    "clear" stays safe.
//  - the closed tiles are listed once per start point, nearest first, from a rectangle of tiles that
//    grows with the ends asked for; an end needs only those no farther than itself.
//  - "blocked" is answered only from what the walk itself would find: the centre line crossing the
//    inside of a closed tile (other than its two end tiles), or one sample's square, worked out as the
//    walk works it out, holding a closed tile outside both end squares.
namespace {

constexpr int64_t kUnitShift = 22;  // raw units per 1/1024 tile: 2^22
constexpr int64_t kTileUnits = 1024;
constexpr int64_t kSlack = 4;       // units of widening: the rounding, the raw unit of a sample, closed borders
constexpr int64_t kAhead = 2;       // tiles listed beyond the ends asked for, so the rectangle grows less often
constexpr int64_t kFar = int64_t{1} << 36;  // farther than any map: BodyClearCounted answers
constexpr size_t kCrowd = 160;       // closed tiles listed past which BodyClearCounted is as quick: it answers
constexpr int kNear = 4;            // closed tiles near one segment past which BodyClearCounted answers

// The part of a segment inside a box: parameters [ln / ld, hn / hd] of [0, 1], denominators > 0.
struct Part {
    int64_t ln, ld, hn, hd;
};

// Whether the segment from the origin to v meets the box (closed, integer units), and where.
bool SegmentMeets(int64_t vx, int64_t vy, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Part& p) {
    p = Part{0, 1, 1, 1};
    auto axis = [&](int64_t v, int64_t lo, int64_t hi) {
        if (v == 0) return lo <= 0 && 0 <= hi;
        if (v < 0) {
            v = -v;
            const int64_t t = lo;
            lo = -hi;
            hi = -t;
        }
        if (lo * p.ld > p.ln * v) {
            p.ln = lo;
            p.ld = v;
        }
        if (hi * p.hd < p.hn * v) {
            p.hn = hi;
            p.hd = v;
        }
        return true;
    };
    return axis(vx, x0, x1) && axis(vy, y0, y1) && p.ln * p.hd <= p.hn * p.ld;
}

// Whether the segment a + t d, t in [0, 1], meets [x0, x1] x [y0, y1] (raw units), or with `inside`
// its inside (x0, x1) x (y0, y1).
bool SegmentMeetsRaw(i128 ax, i128 ay, i128 dx, i128 dy, i128 x0, i128 y0, i128 x1, i128 y1, bool inside) {
    i128 ln = 0, ld = 1, hn = 1, hd = 1;
    bool lowOpen = false, highOpen = false;
    auto axis = [&](i128 from, i128 d, i128 lo, i128 hi) {
        if (d == 0) return inside ? lo < from && from < hi : lo <= from && from <= hi;
        i128 l = lo - from, h = hi - from;  // t d in [l, h]
        if (d < 0) {
            d = -d;
            const i128 t = l;
            l = -h;
            h = -t;
        }
        if (l * ld > ln * d || (inside && l * ld == ln * d)) {
            ln = l;
            ld = d;
            lowOpen = inside;
        }
        if (h * hd < hn * d || (inside && h * hd == hn * d)) {
            hn = h;
            hd = d;
            highOpen = inside;
        }
        return true;
    };
    if (!axis(ax, dx, x0, x1) || !axis(ay, dy, y0, y1)) return false;
    const i128 lo = ln * hd, hi = hn * ld;
    return lowOpen || highOpen ? lo < hi : lo <= hi;
}

} // namespace

void Sightlines::From(const Physics::Grid& g, const ClosedCounts& counts, Vector2D a, uint8_t layerByte,
                      Core::Fixed32 r) {
    using ECS::Components::TileOf;
    grid = &g;
    closed = &counts;
    lb = layerByte;
    radius = r;
    from = a;
    shared = counts.width == g.width && counts.height == g.height && g.width > 0 && g.height > 0 &&
             counts.bits.size() == static_cast<size_t>(counts.words) * static_cast<size_t>(g.height) &&
             counts.columns.size() == static_cast<size_t>(counts.depth) * static_cast<size_t>(g.width);
    blind = false;
    ax = a.x.raw >> kUnitShift;
    ay = a.y.raw >> kUnitShift;
    sx = TileOf(a.x);
    sy = TileOf(a.y);
    const i128 rr = r < kThinnest ? i128{kThinnest.raw} : (r > kThickest ? i128{kThickest.raw} : i128{r.raw});
    const Cover first = CoverAt(a.x.raw, a.y.raw, rr);
    fx0 = first.x0;
    fy0 = first.y0;
    fx1 = first.x1;
    fy1 = first.y1;
    thin = kTileUnits / 2 + kSlack;
    thick = thin + static_cast<int64_t>((rr + (int64_t{1} << kUnitShift) - 1) >> kUnitShift);
    rx0 = ry0 = 0;
    rx1 = ry1 = -1;
    shadows.clear();
}

void Sightlines::Take(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (x0 > x1 || y0 > y1) return;
    // Lines of bits along the rectangle's longer side: rows of a wide one, columns of a tall one.
    const bool wide = x1 - x0 >= y1 - y0;
    const uint64_t* lines = wide ? closed->bits.data() : closed->columns.data();
    const int64_t stride = wide ? closed->words : closed->depth;
    const int64_t lo = wide ? x0 : y0, hi = wide ? x1 : y1;
    const int64_t k0 = lo / 64, k1 = hi / 64;
    const uint64_t first = ~uint64_t{0} << (lo % 64), last = hi % 64 == 63 ? ~uint64_t{0} : (uint64_t{1} << (hi % 64 + 1)) - 1;
    for (int64_t line = wide ? y0 : x0, end = wide ? y1 : x1; line <= end; ++line) {
        const uint64_t* at = lines + line * stride;
        for (int64_t k = k0; k <= k1; ++k) {
            uint64_t word = at[k] & (k == k0 ? first : ~uint64_t{0}) & (k == k1 ? last : ~uint64_t{0});
            for (; word; word &= word - 1) {
                const int64_t along = k * 64 + __builtin_ctzll(word);
                Add(wide ? along : line, wide ? line : along);
            }
        }
    }
}

void Sightlines::Add(int64_t x, int64_t y) {
    if (x == sx && y == sy) return;
    const bool inFirst = x >= fx0 && x <= fx1 && y >= fy0 && y <= fy1;
    const int64_t half = inFirst ? thin : thick;
    const int64_t cx = x * kTileUnits - ax, cy = y * kTileUnits - ay;
    const int64_t near = std::max(std::abs(cx), std::abs(cy)) - half;
    if (near <= 0) {  // round the start point itself: no direction is safe
        blind = true;
        return;
    }
    shadows.push_back({static_cast<int32_t>(near), static_cast<int32_t>(cx), static_cast<int32_t>(cy),
                       static_cast<int32_t>(half)});
    for (size_t i = shadows.size() - 1; i > 0 && shadows[i - 1].near > shadows[i].near; --i)
        std::swap(shadows[i - 1], shadows[i]);
}

namespace {

enum class Verdict { Clear, Blocked, Unsure };

// The closed tiles a segment from sight.from to b comes near (their squares meet it, over `parts`),
// settled as the walk would settle them: the centre line enters every tile whose inside it crosses and
// none it does not reach (one it only touches at an edge or corner is left to the walk); a sample's
// square can cover the tile only within the part, and never counts in the start or end square.
[[gnu::noinline]] Verdict Settle(const Sightlines& sight, Vector2D b, const Sightlines::Shadow* const* near,
                                 const Part* parts, int nears) {
    using ECS::Components::TileOf;
    const Vector2D a = sight.from;
    const Core::Fixed32 radius = sight.radius;
    const i128 r = radius < kThinnest ? i128{kThinnest.raw} : (radius > kThickest ? i128{kThickest.raw} : i128{radius.raw});
    const i128 dx = i128{b.x.raw} - a.x.raw, dy = i128{b.y.raw} - a.y.raw;
    const Core::Fixed32 fdx = b.x - a.x, fdy = b.y - a.y;
    const int64_t last = (Core::FixedMath::Sqrt(fdx * fdx + fdy * fdy).raw >> 30) + 1;
    const bool narrow = Abs(dx) < (i128{1} << 40) && Abs(dy) < (i128{1} << 40) && last < (int64_t{1} << 20);
    const Axis onX{a.x.raw, Sign(dx), Abs(dx), last, r, narrow}, onY{a.y.raw, Sign(dy), Abs(dy), last, r, narrow};
    const Cover end = CoverAt(b.x.raw, b.y.raw, r);
    const int64_t ex = TileOf(b.x), ey = TileOf(b.y);
    for (int i = 0; i < nears; ++i) {
        const Sightlines::Shadow& s = *near[i];
        const Part& part = parts[i];
        const int64_t tx = (s.cx + sight.ax) / kTileUnits, ty = (s.cy + sight.ay) / kTileUnits;
        if (tx != ex || ty != ey) {
            const i128 x0 = i128{tx} * kOne - kHalf, y0 = i128{ty} * kOne - kHalf;
            if (SegmentMeetsRaw(a.x.raw, a.y.raw, dx, dy, x0, y0, x0 + kOne, y0 + kOne, true)) return Verdict::Blocked;
            if (SegmentMeetsRaw(a.x.raw, a.y.raw, dx, dy, x0, y0, x0 + kOne, y0 + kOne, false)) return Verdict::Unsure;
        }
        if (s.half == sight.thin || end.Holds(tx, ty) || last < 2) continue;
        const i128 j0 = std::max<i128>(1, (i128{part.ln} * last + part.ld - 1) / part.ld);
        const i128 j1 = std::min<i128>(last - 1, i128{part.hn} * last / part.hd);
        for (i128 j = j0; j <= j1; ++j)
            if (CoverAt(onX.At(j), onY.At(j), r).Holds(tx, ty)) return Verdict::Blocked;
    }
    return Verdict::Clear;
}

} // namespace

bool Sightlines::Gather(int64_t tx0, int64_t ty0, int64_t tx1, int64_t ty1, int64_t vx, int64_t vy) {
    const int64_t w = closed->width, h = closed->height;
    if (tx0 < 0 || ty0 < 0 || tx1 >= w || ty1 >= h) return false;
    if (rx0 > rx1) {  // the first end: list ahead only the way it lies
        rx0 = vx < 0 ? std::max<int64_t>(0, tx0 - kAhead) : tx0;
        ry0 = vy < 0 ? std::max<int64_t>(0, ty0 - kAhead) : ty0;
        rx1 = vx > 0 ? std::min(w - 1, tx1 + kAhead) : tx1;
        ry1 = vy > 0 ? std::min(h - 1, ty1 + kAhead) : ty1;
        Take(rx0, ry0, rx1, ry1);
    } else {
        const int64_t nx0 = tx0 < rx0 ? std::max<int64_t>(0, tx0 - kAhead) : rx0;
        const int64_t ny0 = ty0 < ry0 ? std::max<int64_t>(0, ty0 - kAhead) : ry0;
        const int64_t nx1 = tx1 > rx1 ? std::min(w - 1, tx1 + kAhead) : rx1;
        const int64_t ny1 = ty1 > ry1 ? std::min(h - 1, ty1 + kAhead) : ry1;
        Take(nx0, ny0, nx1, ry0 - 1);
        Take(nx0, ry1 + 1, nx1, ny1);
        Take(nx0, ry0, rx0 - 1, ry1);
        Take(rx1 + 1, ry0, nx1, ry1);
        rx0 = nx0;
        ry0 = ny0;
        rx1 = nx1;
        ry1 = ny1;
    }
    if (shadows.size() > kCrowd) blind = true;
    return !blind;
}

bool Sightlines::Clear(Vector2D b) {
    auto exact = [&] { return BodyClearCounted(*grid, *closed, from, b, lb, radius); };
    if (!shared || blind) return exact();
    const int64_t vx = (b.x.raw >> kUnitShift) - ax, vy = (b.y.raw >> kUnitShift) - ay;
    if (vx <= -kFar || vx >= kFar || vy <= -kFar || vy >= kFar) return exact();
    // The tiles whose squares may meet the segment: centres within `thick` of its bounding box.
    const int64_t tx0 = -((thick - std::min<int64_t>(0, vx) - ax) >> 10), tx1 = (std::max<int64_t>(0, vx) + ax + thick) >> 10;
    const int64_t ty0 = -((thick - std::min<int64_t>(0, vy) - ay) >> 10), ty1 = (std::max<int64_t>(0, vy) + ay + thick) >> 10;
    if ((tx0 < rx0 || ty0 < ry0 || tx1 > rx1 || ty1 > ry1) && !Gather(tx0, ty0, tx1, ty1, vx, vy)) return exact();
    // A square of half-side h round c meets the segment only if the line through it passes within
    // h (|vx| + |vy|) of c x v, and c . v lies within as much of [0, |v|^2].
    const int64_t reach = std::max(std::abs(vx), std::abs(vy)), spread = std::abs(vx) + std::abs(vy);
    const int64_t length2 = vx * vx + vy * vy;
    const Shadow* near[kNear];
    Part parts[kNear];
    int nears = 0;
    for (const Shadow& s : shadows) {
        if (s.near > reach) break;
        const int64_t wide = s.half * spread;
        const int64_t side = vx * s.cy - vy * s.cx;
        if (side > wide || side < -wide) continue;
        const int64_t along = vx * s.cx + vy * s.cy;
        if (along < -wide || along - wide > length2) continue;
        Part part{};
        if (!SegmentMeets(vx, vy, s.cx - s.half, s.cy - s.half, s.cx + s.half, s.cy + s.half, part)) continue;
        if (nears == kNear) return exact();
        parts[nears] = part;
        near[nears++] = &s;
    }
    if (nears == 0) return true;
    switch (Settle(*this, b, near, parts, nears)) {
    case Verdict::Clear: return true;
    case Verdict::Blocked: return false;
    default: return exact();
    }
}

bool MiddleClear(const Physics::Grid& grid, Vector2D a, Vector2D b, uint8_t lb) {
    const int64_t sx = ECS::Components::TileOf(a.x), sy = ECS::Components::TileOf(a.y);
    // Most steps of a walk stay on their tile, which enters no other.
    if (sx == ECS::Components::TileOf(b.x) && sy == ECS::Components::TileOf(b.y)) return true;
    return Walk(a, b, [&](int64_t x, int64_t y) {
        return (x == sx && y == sy) || PassableAt(grid, lb, x, y);
    });
}

bool BodyClear(const Physics::Grid& grid, Vector2D a, Vector2D b, uint8_t lb, Core::Fixed32 radius) {
    using ECS::Components::TileOf;
    const int64_t sx = TileOf(a.x), sy = TileOf(a.y), ex = TileOf(b.x), ey = TileOf(b.y);
    const bool centre = Walk(a, b, [&](int64_t x, int64_t y) {
        return (x == sx && y == sy) || (x == ex && y == ey) || PassableAt(grid, lb, x, y);
    });
    if (!centre) return false;

    // A straight sweep moves the square monotonically, so the samples that touch one tile always form a
    // single run; the run misses both ends exactly when the tile lies in neither end square.
    const Core::Fixed32 fdx = b.x - a.x, fdy = b.y - a.y;
    const Core::Fixed32 len = Core::FixedMath::Sqrt(fdx * fdx + fdy * fdy);
    const int64_t last = (len.raw >> 30) + 1;
    const i128 r = radius < kThinnest ? i128{kThinnest.raw} : (radius > kThickest ? i128{kThickest.raw} : i128{radius.raw});
    const i128 dx = i128{b.x.raw} - a.x.raw, dy = i128{b.y.raw} - a.y.raw;
    const int signX = Sign(dx), signY = Sign(dy);
    const i128 adx = Abs(dx), ady = Abs(dy);
    const Cover first = CoverAt(a.x.raw, a.y.raw, r);
    const Cover end = CoverAt(b.x.raw, b.y.raw, r);
    // The square only moves onto other tiles at a few samples: jump from one such sample to the next
    // (the sample where a bound next changes, found exactly) instead of visiting every sample.
    const bool narrow = adx < (i128{1} << 40) && ady < (i128{1} << 40) && last < (int64_t{1} << 20);
    const Axis ax{a.x.raw, signX, adx, last, r, narrow}, ay{a.y.raw, signY, ady, last, r, narrow};
    Cover previous = first;
    i128 j = std::max<i128>(1, std::min(ax.NextChange(first.x0, first.x1), ay.NextChange(first.y0, first.y1)));
    while (j < last) {
        const Cover c = CoverAt(ax.At(j), ay.At(j), r);
        if (c != previous) {
            for (int64_t y = c.y0; y <= c.y1; ++y)
                for (int64_t x = c.x0; x <= c.x1; ++x) {
                    if (previous.Holds(x, y) || first.Holds(x, y) || end.Holds(x, y)) continue;
                    if (!PassableAt(grid, lb, x, y)) return false;
                }
            previous = c;
        }
        j = std::max(j + 1, std::min(ax.NextChange(c.x0, c.x1), ay.NextChange(c.y0, c.y1)));
    }
    return true;
}

} // namespace Pathfinding::AStar
