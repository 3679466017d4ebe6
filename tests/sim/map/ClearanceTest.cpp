/*
 * Compares the segment clearance tests of the path search with slow but exact reference versions.
 * Exact lists the tiles a segment meets, using integer fractions; OracleMiddle and OracleBody
 * build on it, and MiddleClear and BodyClear must give the same answers on random and hand-drawn
 * maps. BodyClear then serves as the reference for BodyClearCounted and Sightlines, which read
 * counts that CountClosed fills beforehand for one grid and layer. The random tests use fixed
 * seeds and tally their answers, so that one-sided input does not pass unnoticed.
 */
#include "sim/map/Clearance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/sim/map/Maps.h"

namespace {

using namespace TerrainTest;
using Pathfinding::AStar::BodyClear;
using Pathfinding::AStar::MiddleClear;
using Physics::Grid;
using i128 = __int128;
using TileXY = std::pair<int64_t, int64_t>;

// Coordinates are 32.32 fixed point and tile centres lie on whole numbers, so tile n covers n -
// 0.5 up to but not including n + 0.5.
constexpr int64_t kOne = int64_t{1} << 32;
constexpr int64_t kHalf = int64_t{1} << 31;

i128 FloorDiv(i128 a, i128 b) {  // b > 0
    // C++ division rounds towards zero, which would put points at negative coordinates in the
    // wrong tile. For -7 / 2 the quotient is -3 with remainder -1, so it is lowered to -4.
    i128 q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}

// A point of the segment at the rational parameter p / q (q > 0).
struct Param {
    i128 p, q;
};
bool Before(Param a, Param b) { return a.p * b.q < b.p * a.q; }
bool Same(Param a, Param b) { return a.p * b.q == b.p * a.q; }

// The exact tiles of a segment: every tile holding a point of it (a border belongs to the larger tile),
// plus both tiles beside each exact tile corner the segment reaches while moving in both axes, the
// corner being one of the tile it comes from: at the start only when it moves towards smaller x and y
// (the start point is then that corner of its own tile), at the end only when the end point lies in
// another tile than the one it comes from.
struct Crossing {
    std::set<TileXY> tiles;
};

// Collects the parameters where the segment meets a border on either axis, sorts them, then looks
// up the tile at each one and at the midpoint of each gap. Between two neighbouring parameters the
// tile cannot change, so these samples miss none. From (0, 0) to (2, 0) the parameters are 0, 1/4,
// 3/4 and 1, giving x tiles 0, 1 and 2.
Crossing Exact(Vector2D a, Vector2D b) {
    const i128 ax = a.x.raw, ay = a.y.raw, dx = i128{b.x.raw} - ax, dy = i128{b.y.raw} - ay;
    std::vector<Param> ts = {{0, 1}, {1, 1}};
    auto borders = [&](i128 from, i128 d) {
        if (d == 0) return;
        const i128 lo = std::min(from, from + d), hi = std::max(from, from + d);
        for (i128 k = FloorDiv(lo, kOne) - 1; k <= FloorDiv(hi, kOne) + 1; ++k) {
            const i128 border = k * kOne + kHalf;
            if (border < lo || border > hi) continue;
            // For a falling coordinate both signs are flipped, which keeps q positive as Before
            // and the tile lookup require.
            ts.push_back(d > 0 ? Param{border - from, d} : Param{from - border, -d});
        }
    };
    borders(ax, dx);
    borders(ay, dy);
    std::sort(ts.begin(), ts.end(), Before);
    // At a tile corner both axes yield the same parameter. Merging them leaves a real gap between
    // neighbours, so the midpoint before a corner lies in the tile the segment comes from.
    ts.erase(std::unique(ts.begin(), ts.end(), Same), ts.end());
    auto tileAt = [&](Param t) {
        // The coordinate a + d * p / q plus a half, floored, with both sides of the division
        // multiplied by q to stay in integers. At a midpoint q holds a product of two spans, so
        // the terms grow as the cube of the length, and spans must stay well below 1024 tiles to
        // fit 128 bits.
        return TileXY{static_cast<int64_t>(FloorDiv(ax * t.q + dx * t.p + kHalf * t.q, kOne * t.q)),
                      static_cast<int64_t>(FloorDiv(ay * t.q + dy * t.p + kHalf * t.q, kOne * t.q))};
    };
    auto onBorder = [&](i128 from, i128 d, Param t) {
        const i128 num = from * t.q + d * t.p - kHalf * t.q, den = kOne * t.q;
        return num % den == 0;
    };
    auto mid = [](Param s, Param t) { return Param{s.p * t.q + t.p * s.q, 2 * s.q * t.q}; };
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    Crossing c;
    for (size_t i = 0; i < ts.size(); ++i) {
        const Param t = ts[i];
        c.tiles.insert(tileAt(t));
        if (i + 1 < ts.size()) c.tiles.insert(tileAt(mid(t, ts[i + 1])));
        if (dx == 0 || dy == 0 || !onBorder(ax, dx, t) || !onBorder(ay, dy, t)) continue;
        // Moving from (0, 0) to (1, 1) meets the corner (0.5, 0.5) half way. The tile before it is
        // (0, 0), so (1, 0) and (0, 1) are added, and a wall in either one blocks the diagonal.
        const TileXY from = i == 0 ? tileAt(t) : tileAt(mid(ts[i - 1], t));
        const bool event = i == 0 ? (sx < 0 && sy < 0) : (i + 1 < ts.size() || from != tileAt(t));
        if (!event) continue;
        c.tiles.insert({from.first + sx, from.second});
        c.tiles.insert({from.first, from.second + sy});
    }
    return c;
}

bool Open(const Grid& g, uint8_t lb, TileXY t) {
    // Tiles off the map count as closed, and the bounds are tested first so that Passable gets
    // indices inside the grid.
    return t.first >= 0 && t.second >= 0 && t.first < g.width && t.second < g.height &&
           g.Passable(lb, static_cast<int>(t.first), static_cast<int>(t.second));
}

TileXY TileOfPoint(Vector2D p) { return {ECS::Components::TileOf(p.x), ECS::Components::TileOf(p.y)}; }

bool OracleMiddle(const Grid& g, Vector2D a, Vector2D b, uint8_t lb) {
    for (const TileXY& t : Exact(a, b).tiles)
        if (t != TileOfPoint(a) && !Open(g, lb, t)) return false;
    return true;
}

int64_t ExactRoot(i128 v) {
    if (v <= 0) return 0;
    // Binary search keeping lo * lo <= v < hi * hi, which needs v below 2^64. It ends with the
    // root rounded down, for example 3 for v = 10.
    int64_t lo = 0, hi = int64_t{1} << 32;
    while (hi - lo > 1) {
        const int64_t m = lo + (hi - lo) / 2;
        (i128{m} * m <= v ? lo : hi) = m;
    }
    return lo;
}

// The sweep done literally: one record per impassable tile touched, with its first and last sample and
// how many samples touched it.
bool OracleBody(const Grid& g, Vector2D a, Vector2D b, uint8_t lb, Fixed32 radius) {
    // The centre line may begin or end in a closed tile, but another closed tile on it blocks
    // whatever the radius.
    for (const TileXY& t : Exact(a, b).tiles)
        if (t != TileOfPoint(a) && t != TileOfPoint(b) && !Open(g, lb, t)) return false;
    const i128 dx = i128{b.x.raw} - a.x.raw, dy = i128{b.y.raw} - a.y.raw;
    const i128 squares = ((dx * dx) >> 32) + ((dy * dy) >> 32);
    // The squares have 32 fraction bits, so the root has 16 and the shift restores 32. L is then
    // the length in whole quarter tiles plus one: one tile gives 4 + 1 = 5, with samples 0 to 5. A
    // zero length still gives 1, so the divisions by L are defined.
    const int64_t len = ExactRoot(squares) << 16;
    const int64_t L = (len >> 30) + 1;
    // Radii under an eighth of a tile, 0x20000000 raw, are raised to it.
    const i128 r = std::max<int64_t>(radius.raw, 0x20000000);
    struct Rec {
        int64_t first, last, count;
    };
    std::map<TileXY, Rec> recs;
    int64_t px0 = 0, px1 = 0, py0 = 0, py1 = 0;
    bool prevFound = false;
    for (int64_t j = 0; j <= L; ++j) {
        const i128 px = a.x.raw + (dx < 0 ? -1 : 1) * (j * (dx < 0 ? -dx : dx) / L);
        const i128 py = a.y.raw + (dy < 0 ? -1 : 1) * (j * (dy < 0 ? -dy : dy) / L);
        // The single raw units added and taken off make the square open, so touching a border is
        // not overlap. With the centre at 0 and a radius of half a tile, both ends floor to tile
        // 0.
        const int64_t x0 = static_cast<int64_t>((px - r + kHalf + 1) >> 32), x1 = static_cast<int64_t>((px + r + kHalf - 1) >> 32);
        const int64_t y0 = static_cast<int64_t>((py - r + kHalf + 1) >> 32), y1 = static_cast<int64_t>((py + r + kHalf - 1) >> 32);
        // The same tiles with none closed add nothing to the records. If the previous sample did
        // touch a closed tile, this one must be counted too, or the tile's run would seem to have
        // a gap.
        if (j > 0 && x0 == px0 && x1 == px1 && y0 == py0 && y1 == py1 && !prevFound) continue;
        px0 = x0, px1 = x1, py0 = y0, py1 = y1;
        prevFound = false;
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) {
                if (Open(g, lb, {x, y})) continue;
                prevFound = true;
                auto [it, fresh] = recs.insert({{x, y}, Rec{j, j, 1}});
                if (!fresh) ++it->second.count, it->second.last = j;
            }
    }
    // A closed tile is tolerated when its contact is one unbroken run that includes the first or
    // last sample. With L = 5, samples 0 to 2 or 4 to 5 pass, 2 to 3 fail as contact mid-move, and
    // 0 together with 5 fails because a count of 2 is not 5 - 0 + 1.
    for (const auto& [tile, rec] : recs)
        if (rec.count != rec.last - rec.first + 1 || (rec.first != 0 && rec.last != L)) return false;
    return true;
}

Fixed32 RandomCoordinate(std::mt19937& rng, int lo, int hi) {
    // Of six kinds, one gives a tile centre, one a border, two a multiple of an eighth from -4/8
    // to 3/8, and two any raw offset. Plain random offsets would hardly hit the borders and
    // corners, where the tile rules matter.
    std::uniform_int_distribution<int> tile(lo, hi), kind(0, 5), eighth(-4, 3);
    std::uniform_int_distribution<int64_t> any(-kHalf, kHalf - 1);
    const int64_t whole = int64_t{tile(rng)} * kOne;
    switch (kind(rng)) {
    case 0: return Fixed32{whole};
    case 1: return Fixed32{whole - kHalf};
    case 2: case 3: return Fixed32{whole + eighth(rng) * (kOne / 8)};
    default: return Fixed32{whole + any(rng)};
    }
}

TEST(Clearance, AgreesWithAnExactBruteForceOnRandomShortSegments) {
    std::mt19937 rng(17);
    // In tiles these are 0, 1/16, 3/8, 1/2 and 1.25; the first two lie under the smallest radius
    // that is swept.
    const Fixed32 radii[] = {Fixed32{0}, Fixed32{0x10000000}, Fixed32{0x60000000}, Fixed32{0x80000000},
                             Fixed32::FromRaw(0x140000000)};
    int blocked = 0, clear = 0;
    for (int m = 0; m < 8; ++m) {
        Grid g;
        Random(g, 10, 9, rng, 18 + 3 * m, 0);
        for (int s = 0; s < 500; ++s) {
            const Vector2D a{RandomCoordinate(rng, -1, 10), RandomCoordinate(rng, -1, 9)};
            Vector2D b{RandomCoordinate(rng, -1, 10), RandomCoordinate(rng, -1, 9)};
            if (s % 4 == 0) {  // exact diagonals pass through tile corners
                const int64_t d = (int64_t{s % 7} - 3) * kHalf;
                b = {a.x + Fixed32{d}, a.y + Fixed32{s % 8 < 4 ? d : -d}};
            } else if (s % 4 == 1) {
                b = a;
                b.x += Fixed32{(int64_t{s % 9} - 4) * kHalf};
            }
            const bool middle = MiddleClear(g, a, b, kLand);
            ASSERT_EQ(middle, OracleMiddle(g, a, b, kLand)) << "map " << m << " segment " << s;
            (middle ? clear : blocked)++;
            for (Fixed32 r : radii)
                ASSERT_EQ(BodyClear(g, a, b, kLand, r), OracleBody(g, a, b, kLand, r))
                    << "map " << m << " segment " << s << " radius raw " << r.raw << " a " << a.x.raw << "," << a.y.raw
                    << " b " << b.x.raw << "," << b.y.raw;
        }
    }
    EXPECT_GT(clear, 300);
    EXPECT_GT(blocked, 300);
}

TEST(Clearance, LongSegmentsAgreeToo) {
    std::mt19937 rng(23);
    Grid g;
    Random(g, 400, 6, rng, 1, 0);
    int clear = 0;
    for (int s = 0; s < 60; ++s) {
        // Starts and ends lie at least 259 tiles apart, so a sweep takes more than a thousand
        // samples and rounding errors would have room to show.
        const Vector2D a{RandomCoordinate(rng, 0, 40), RandomCoordinate(rng, 0, 5)};
        const Vector2D b{RandomCoordinate(rng, 300, 399), RandomCoordinate(rng, 0, 5)};
        for (Fixed32 r : {Fixed32{0}, Fixed32{0x60000000}}) {
            const bool body = BodyClear(g, a, b, kLand, r);
            ASSERT_EQ(body, OracleBody(g, a, b, kLand, r)) << "segment " << s;
            clear += body;
        }
    }
    EXPECT_GT(clear, 0);
}

Vector2D At(double x, double y) {
    return {Fixed32{static_cast<int64_t>(x * 4294967296.0)}, Fixed32{static_cast<int64_t>(y * 4294967296.0)}};
}

TEST(Clearance, TheSituationsThatMatter) {
    Grid g;
    Build(g, {"..........",
              ".#........",
              "#.........",
              "...#......",
              "..........",
              "######.#.."});
    // Closed tiles lie at (1, 1), (0, 2), (3, 3), (7, 5) and from (0, 5) to (5, 5). A closed end
    // tile stops the middle but not the body. A body at y = 4.2 with radius 0.5 reaches 4.7, past
    // the border of row 5 at 4.5; at y = 4.38 the raised radius of 0.125 reaches 4.505, and at 4.1
    // just 4.225.
    struct Case {
        const char* situation;
        Vector2D a, b;
        Fixed32 radius;
        bool middle, body;
    } cases[] = {
        {"along a border the row with the larger number counts", At(4, 2.5), At(9, 2.5), Fixed32{0}, true, true},
        {"along a border beside a wall row", At(0.5, 4.5), At(5, 4.5), Fixed32{0}, false, false},
        {"corner between two walls meeting corner to corner", At(0, 1), At(1, 2), Fixed32{0}, false, false},
        {"out of an impassable tile", At(1, 1), At(3, 1), Fixed32{0}, true, true},
        {"into an impassable end tile", At(3, 1), At(1, 1), Fixed32{0}, false, true},
        {"body sliding a short way along a wall it overlaps", At(1, 4.2), At(1.4, 4.2), Fixed32{0x80000000}, true, true},
        {"a long slide overlaps the wall's middle tiles", At(0, 4.2), At(5, 4.2), Fixed32{0x80000000}, true, false},
        {"body brushing one tile mid-move", At(1, 3.6), At(5, 3.6), Fixed32{0x20000000}, true, false},
        {"radius 0 sweeps as an eighth", At(1, 4.38), At(5, 4.38), Fixed32{0}, true, false},
        {"a little more clearance passes", At(1, 4.1), At(5, 4.1), Fixed32{0}, true, true},
        {"touching one wall at the start and another mid-move", At(5.2, 4.2), At(9.4, 4.2), Fixed32{0x80000000}, true, false},
        {"ending exactly on a corner that belongs to the tile beside", At(2, 4.2), At(2.5, 3.5), Fixed32{0}, true, true},
        {"zero length on a wall", At(1, 1), At(1, 1), Fixed32{0x80000000}, true, true},
        {"off the map, touched only towards the end", At(8, 0), At(8, -1), Fixed32{0}, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MiddleClear(g, c.a, c.b, kLand), c.middle) << c.situation;
        EXPECT_EQ(BodyClear(g, c.a, c.b, kLand, c.radius), c.body) << c.situation;
        EXPECT_EQ(OracleMiddle(g, c.a, c.b, kLand), c.middle) << c.situation << " (oracle)";
        EXPECT_EQ(OracleBody(g, c.a, c.b, kLand, c.radius), c.body) << c.situation << " (oracle)";
    }
}

TEST(Clearance, AHugeBodyIsSweptAsTheThickestAndAnswersAtOnce) {
    Grid g;
    Build(g, {"........", "........", "...#....", "........"});
    const Vector2D a = At(0, 0), b = At(7, 0);
    // The oracle is left out, as it would visit a square about 2^31 tiles wide. A radius of 16
    // already covers this 8 by 4 map from both ends, so the larger one can change nothing.
    EXPECT_EQ(BodyClear(g, a, b, kLand, Fixed32::FromInt(1 << 30)), BodyClear(g, a, b, kLand, Fixed32::FromInt(16)));
    EXPECT_TRUE(BodyClear(g, a, b, kLand, Fixed32::FromInt(1 << 30))) << "every tile lies in both end squares";
}

} // namespace

namespace {

// The counted test answers exactly as the walk: random segments of every length and slope, ends on
// tile centres, borders and corners or anywhere, thin to fat bodies, near and off the map's edge.
TEST(BodyClearCounted, AnswersAsTheWalkOnRandomMaps) {
    std::mt19937 rng(29);
    int clear = 0, blocked = 0;
    for (int m = 0; m < 24; ++m) {
        Grid g;
        Random(g, 12 + m % 9 * 3, 10 + m % 5 * 4, rng, 2 + m % 6 * 4, 3);
        for (uint8_t lb : {kLand, kWater}) {
            Pathfinding::AStar::ClosedCounts counts;
            Pathfinding::AStar::CountClosed(g, lb, counts);
            auto coordinate = [&](int side) {
                // Runs from -1 to side, one tile beyond the map at both ends. The fractions then
                // pick the centre, a border, a quarter tile, or one raw unit to either side of the
                // centre.
                const int64_t whole = static_cast<int64_t>(rng() % static_cast<unsigned>(side + 2)) - 1;
                static constexpr int64_t kFractions[] = {0, kHalf, -kHalf, kHalf / 2, 1, -1};
                const int64_t fraction = rng() % 3 == 0 ? static_cast<int64_t>(rng() % kOne) - kHalf : kFractions[rng() % 6];
                return Fixed32{whole * kOne + fraction};
            };
            for (int i = 0; i < 400; ++i) {
                Vector2D a{coordinate(g.width), coordinate(g.height)};
                Vector2D b{coordinate(g.width), coordinate(g.height)};
                if (i % 3 == 0) {  // tile centres, as route smoothing asks
                    a = Centre(static_cast<int>(rng() % static_cast<unsigned>(g.width)), static_cast<int>(rng() % static_cast<unsigned>(g.height)));
                    b = Centre(static_cast<int>(rng() % static_cast<unsigned>(g.width)), static_cast<int>(rng() % static_cast<unsigned>(g.height)));
                }
                if (i % 7 == 0) b.y = a.y;
                // Using the y distance for x as well gives a slope of 45 degrees; when i is also a
                // multiple of 7 that distance is 0 and the segment has no length.
                if (i % 11 == 0) b = {a.x + (b.y - a.y), b.y};  // diagonal through corners
                static constexpr int64_t kRadii[] = {0, 0x20000000, 0x60000000, 0x80000000, 0xC0000000, 0x100000000, 0x1A0000000};
                const Fixed32 r{kRadii[rng() % 7]};
                const bool want = BodyClear(g, a, b, lb, r);
                ASSERT_EQ(Pathfinding::AStar::BodyClearCounted(g, counts, a, b, lb, r), want)
                    << "map " << m << " from " << a.x.raw << "," << a.y.raw << " to " << b.x.raw << "," << b.y.raw
                    << " radius " << r.raw << " walk says " << want;
                (want ? clear : blocked) += 1;
            }
        }
    }
    EXPECT_GT(clear, 1500);
    EXPECT_GT(blocked, 1500);
}

// Long walks, straight and slanted, that end just past a lone closed tile: whether the body is stopped
// is settled by the last few squares before the end square, which a sweep tests one by one.
TEST(BodyClearCounted, AnswersAsTheWalkForEndsJustPastAnObstacle) {
    Grid g;
    Build(g, {"....................", "....................", "....................", "....................",
              "....................", "....................", "....................", "..........#.........",
              "....................", "....................", "....................", "....................",
              "....................", "...................."});
    Pathfinding::AStar::ClosedCounts counts;
    Pathfinding::AStar::CountClosed(g, kLand, counts);
    const Vector2D wall = Centre(10, 7);
    int clear = 0, blocked = 0;
    // The offsets ox and oy move the end by quarter tiles, up to 2 tiles to either side of the
    // closed one on both axes. With 17 * 17 ends, 7 starts and 3 radii this makes 6069 segments.
    for (const int64_t r : {int64_t{0x20000000}, int64_t{0x60000000}, int64_t{0xC0000000}})
        for (int ox = -8; ox <= 8; ++ox)
            for (int oy = -8; oy <= 8; ++oy) {
                // The end within two tiles of the closed one, in eighths; the start far off on the other side.
                const Vector2D b{wall.x + Fixed32{int64_t{ox} * (kOne / 4)}, wall.y + Fixed32{int64_t{oy} * (kOne / 4)}};
                for (const auto& [sx, sy] : {std::pair{0, 0}, {0, 13}, {19, 0}, {19, 13}, {2, 7}, {10, 0}, {5, 13}}) {
                    const Vector2D a = Centre(sx, sy);
                    const bool want = BodyClear(g, a, b, kLand, Fixed32{r});
                    ASSERT_EQ(Pathfinding::AStar::BodyClearCounted(g, counts, a, b, kLand, Fixed32{r}), want)
                        << "from " << sx << "," << sy << " to " << b.x.raw << "," << b.y.raw << " radius " << r;
                    (want ? clear : blocked) += 1;
                }
            }
    EXPECT_GT(clear, 500);
    EXPECT_GT(blocked, 500);
}

// Counts of a stale size are not trusted: the walk answers.
TEST(BodyClearCounted, CountsOfAnotherSizeFallBackToTheWalk) {
    Grid g;
    Build(g, {"......", "..#...", "......"});
    // Left unfilled, so its size does not match the grid. One segment crosses the closed tile (2,
    // 1) and the other runs along open row 0, so a fixed answer in place of a walk would fail one
    // of them.
    Pathfinding::AStar::ClosedCounts none;
    const Vector2D a = Centre(0, 1), b = Centre(5, 1);
    EXPECT_FALSE(Pathfinding::AStar::BodyClearCounted(g, none, a, b, kLand, Fixed32{}));
    EXPECT_TRUE(Pathfinding::AStar::BodyClearCounted(g, none, Centre(0, 0), Centre(5, 0), kLand, Fixed32{}));
}

} // namespace

namespace {

// Many tests from one start point answer as the walk answers each: ends reached by route-like walks
// of tile steps and by jumps anywhere, from starts on tile centres, borders or anywhere, over maps
// from open to crowded, with bodies from the thinnest to wider than the map.
TEST(Sightlines, AnswerAsTheWalkFromEveryStart) {
    struct Situation {
        const char* name;
        int width, height, wallPct, waterPct;
        int64_t radius;
        bool centred;  // starts and ends on tile centres, as route smoothing asks
    };
    static constexpr Situation kSituations[] = {
        {"open ground, a thin body", 48, 40, 2, 1, 0x20000000, true},
        {"open ground, a body of three eighths", 48, 40, 3, 1, 0x60000000, true},
        {"open ground, a body of half a tile, starts anywhere", 44, 44, 3, 2, 0x80000000, false},
        {"scattered rocks, a body of three quarters", 40, 36, 12, 4, 0xC0000000, true},
        {"crowded ground, no body", 36, 36, 30, 10, 0, true},
        {"some rocks, a body of a quarter, starts anywhere", 36, 30, 6, 2, 0x40000000, false},
        {"small map, bodies wider than it", 14, 12, 6, 4, 0x1000000000, true},
    };
    std::mt19937 rng(97);
    for (const Situation& c : kSituations) {
        int clear = 0, blocked = 0;
        // Being reused, it would show anything left over from an earlier start, map or layer as a
        // wrong answer.
        Pathfinding::AStar::Sightlines sight;  // one for every start, map and layer, as a search keeps it
        for (int m = 0; m < 3; ++m) {
            Grid g;
            Random(g, c.width, c.height, rng, c.wallPct, c.waterPct);
            for (uint8_t lb : {kLand, kWater}) {
                Pathfinding::AStar::ClosedCounts counts;
                Pathfinding::AStar::CountClosed(g, lb, counts);
                auto anywhere = [&](int side) {
                    static constexpr int64_t kFractions[] = {0, kHalf, -kHalf, kHalf / 2, 1, -1};
                    const int64_t whole = static_cast<int64_t>(rng() % static_cast<unsigned>(side));
                    const int64_t fraction = rng() % 2 ? static_cast<int64_t>(rng() % kOne) - kHalf : kFractions[rng() % 6];
                    return Fixed32{whole * kOne + fraction};
                };
                for (int s = 0; s < 12; ++s) {
                    int x = static_cast<int>(rng() % static_cast<unsigned>(g.width));
                    int y = static_cast<int>(rng() % static_cast<unsigned>(g.height));
                    const Vector2D a = c.centred ? Centre(x, y) : Vector2D{anywhere(g.width), anywhere(g.height)};
                    const Fixed32 r{c.radius};
                    // Fixes everything but the end point, so it must come before the Clear calls
                    // and be repeated when the grid, counts, start, layer or radius change.
                    sight.From(g, counts, a, lb, r);
                    int dx = 0, dy = 0, run = 0;
                    for (int e = 0; e < 40; ++e) {
                        // A direction lasts for 1 to 8 ends, as the draw of 0 to 7 counts the
                        // repeats after the first. The direction (0, 0) asks for the same end
                        // again.
                        if (run-- <= 0) {
                            dx = static_cast<int>(rng() % 3) - 1;
                            dy = static_cast<int>(rng() % 3) - 1;
                            run = static_cast<int>(rng() % 8);
                        }
                        x = std::clamp(x + dx, 0, g.width - 1);
                        y = std::clamp(y + dy, 0, g.height - 1);
                        Vector2D b = Centre(x, y);
                        // Every ninth end jumps elsewhere without moving x and y, so the walk
                        // resumes from where it was.
                        if (e % 9 == 8) b = c.centred ? Centre(static_cast<int>(rng() % static_cast<unsigned>(g.width)),
                                                                static_cast<int>(rng() % static_cast<unsigned>(g.height)))
                                                      : Vector2D{anywhere(g.width), anywhere(g.height)};
                        const bool want = BodyClear(g, a, b, lb, r);
                        ASSERT_EQ(sight.Clear(b), want)
                            << c.name << ", map " << m << " from " << a.x.raw << "," << a.y.raw << " to " << b.x.raw
                            << "," << b.y.raw << " radius " << r.raw << " walk says " << want;
                        (want ? clear : blocked) += 1;
                    }
                }
            }
        }

        EXPECT_GT(clear, 100) << c.name;
        EXPECT_GT(blocked, 100) << c.name;
    }
}

// Counts of another size than the grid (or none) are not trusted: every test is the walk's.
TEST(Sightlines, CountsOfAnotherSizeFallBackToTheWalk) {
    Grid g;
    Build(g, {"......", "..#...", "......"});
    Pathfinding::AStar::ClosedCounts none;
    Pathfinding::AStar::Sightlines sight;
    sight.From(g, none, Centre(0, 1), kLand, Fixed32{});
    // The closed tile (2, 1) lies on the way to (5, 1), while the thin body ending at (1, 1)
    // reaches 1.125, short of that tile's border at 1.5.
    EXPECT_FALSE(sight.Clear(Centre(5, 1)));
    EXPECT_TRUE(sight.Clear(Centre(1, 1)));
}

} // namespace
