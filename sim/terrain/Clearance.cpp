#include "sim/terrain/Clearance.h"

#include <algorithm>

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
    const size_t s = static_cast<size_t>(w) + 1;
    out.sums.assign(s * (static_cast<size_t>(h) + 1), 0);
    for (int y = 0; y < h; ++y) {
        int32_t row = 0;
        const int32_t* above = out.sums.data() + static_cast<size_t>(y) * s;
        int32_t* here = out.sums.data() + static_cast<size_t>(y + 1) * s;
        for (int x = 0; x < w; ++x) {
            row += grid.Passable(lb, x, y) ? 0 : 1;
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
    auto sweep = [&](auto&& self, int64_t j0, const Cover& c0, int64_t j1, const Cover& c1) -> bool {
        if (outside(Hull(c0, c1)) == 0) return true;
        if (c0 == c1) return false;
        if (j1 - j0 <= 1) return outside(asBox(c0)) == 0 && outside(asBox(c1)) == 0;
        const int64_t mid = j0 + (j1 - j0) / 2;
        const Cover cm = coverOf(mid);
        return self(self, j0, c0, mid, cm) && self(self, mid, cm, j1, c1);
    };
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

bool MiddleClear(const Physics::Grid& grid, Vector2D a, Vector2D b, uint8_t lb) {
    const int64_t sx = ECS::Components::TileOf(a.x), sy = ECS::Components::TileOf(a.y);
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
