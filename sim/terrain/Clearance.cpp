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

    i128 At(i128 j) const {
        if (narrow) return from + sign * (static_cast<int64_t>(j) * static_cast<int64_t>(span) / static_cast<int64_t>(last));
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

} // namespace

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
