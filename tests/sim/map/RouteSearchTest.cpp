#include "sim/map/RouteSearch.h"

#include <gtest/gtest.h>

#include <set>

#include "sim/map/Clearance.h"
#include "sim/map/Regions.h"
#include "tests/sim/map/Maps.h"

namespace {

using namespace TerrainTest;
using Pathfinding::Route;
using Pathfinding::Standing;
using Pathfinding::AStar::FindRoute;
using Pathfinding::AStar::Trace;
using Physics::Grid;

const Fixed32 kHalfTile = Fixed32::FromRaw(0x80000000);
const Fixed32 kBody = Fixed32::FromRaw(0x60000000);  // 0.375

Standing BoxAt(int x, int y, Fixed32 r) {
    return {Fixed32::FromInt(x) - r, Fixed32::FromInt(y) - r, Fixed32::FromInt(x) + r, Fixed32::FromInt(y) + r};
}

// The search's own costs, recomputed: 10 / 14, +4 onto a tile beside an impassable one, +40 per body
// centred on the tile, with a crowd of more than 32 bodies' tiles joined to the goal's block ignored.
std::vector<int64_t> OracleCosts(const Grid& g, uint8_t lb, int start, int goal, const std::vector<Standing>& standing) {
    const int w = g.width, h = g.height;
    std::vector<int> crowd(static_cast<size_t>(w * h), 0);
    for (const Standing& s : standing) {
        const int x = ECS::Components::TileOf(Fixed32{(s.minX.raw + s.maxX.raw) / 2});
        const int y = ECS::Components::TileOf(Fixed32{(s.minY.raw + s.maxY.raw) / 2});
        if (g.OnMap(x, y)) ++crowd[static_cast<size_t>(x + y * w)];
    }
    // The crowd joined to the goal: crowded tiles chained by 8-neighbourhood from the goal's 3 x 3 block.
    std::set<int> joined;
    std::vector<int> todo;
    auto near = [&](int cx, int cy) {
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                if (g.OnMap(x, y) && crowd[static_cast<size_t>(x + y * w)] > 0 && joined.insert(x + y * w).second)
                    todo.push_back(x + y * w);
    };
    near(goal % w, goal / w);
    while (!todo.empty()) {
        const int t = todo.back();
        todo.pop_back();
        near(t % w, t / w);
    }
    if (joined.size() > 32)
        for (int t : joined) crowd[static_cast<size_t>(t)] = 0;
    auto beside = [&](int x, int y) {
        for (int cy = y - 1; cy <= y + 1; ++cy)
            for (int cx = x - 1; cx <= x + 1; ++cx)
                if ((cx != x || cy != y) && !g.Passable(lb, cx, cy)) return true;
        return false;
    };
    return Dijkstra(w, h, start, [&](int nx, int ny, int x, int y, bool diagonal) -> int64_t {
        if (!g.Passable(lb, nx, ny) || (diagonal && (!g.Passable(lb, x, ny) || !g.Passable(lb, nx, y)))) return -1;
        return (diagonal ? 14 : 10) + (beside(nx, ny) ? 4 : 0) + 40 * crowd[static_cast<size_t>(nx + ny * w)];
    });
}

struct Query {
    Grid* grid;
    uint8_t lb;
    Vector2D from, to;
    Fixed32 radius;
    std::vector<Standing> standing;
};

// Checks one search against the oracle; answers whether the tile search ran to the goal.
bool CheckAgainstOracle(const Query& q) {
    Trace trace;
    const Route r = FindRoute(*q.grid, q.from, q.to, q.lb, q.radius, q.standing, &trace);
    const Grid& g = *q.grid;
    const int w = g.width;
    const int start = ECS::Components::TileOf(q.from.x) + ECS::Components::TileOf(q.from.y) * w;
    const int goal = ECS::Components::TileOf(q.to.x) + ECS::Components::TileOf(q.to.y) * w;
    if (!trace.searched || !trace.reached || trace.budgetHit) return false;
    const auto costs = OracleCosts(g, q.lb, start, goal, q.standing);
    EXPECT_EQ(trace.cost, costs[static_cast<size_t>(goal)]) << "from tile " << start << " to " << goal;
    // The route is a chain of legal steps from the start to the goal.
    int at = start;
    for (int t : trace.tiles) {
        const int dx = t % w - at % w, dy = t / w - at / w;
        EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx || dy));
        EXPECT_TRUE(g.Passable(q.lb, t % w, t / w));
        at = t;
    }
    EXPECT_EQ(at, goal);
    EXPECT_EQ(r.waypoints.back(), q.to);
    EXPECT_EQ(r.destination, q.to);
    EXPECT_EQ(r.destinationSet, 1);
    // Every smoothed segment keeps the centre on passable tiles; from and to tile centres, a body of
    // half a tile or less is clear along each of them too.
    Vector2D prev = q.from;
    const bool centred = q.from == Centre(start % w, start / w) && q.to == Centre(goal % w, goal / w);
    for (const Vector2D& p : r.waypoints) {
        EXPECT_TRUE(Pathfinding::AStar::MiddleClear(g, prev, p, q.lb));
        if (centred && q.radius <= kHalfTile) {
            EXPECT_TRUE(Pathfinding::AStar::BodyClear(g, prev, p, q.lb, q.radius));
        }
        prev = p;
    }
    return true;
}

TEST(RouteSearch, CostEqualsAnUnbudgetedDijkstraOnTheArtMaps) {
    const uint8_t player1 = Physics::LayerByte(0, 1);
    int searched = 0;
    for (const ArtMap& m : Maps()) {
        Grid g;
        Build(g, m.rows);
        g.SetGatePasses(1, 1 << 2);
        for (uint8_t lb : {kLand, player1, Physics::LayerByte(0, 2), kWater}) {
            for (int from = 0; from < g.width * g.height; from += 7)
                for (int to = 3; to < g.width * g.height; to += 11) {
                    Query q{&g, lb, Centre(from % g.width, from / g.width), Centre(to % g.width, to / g.width), kBody, {}};
                    searched += CheckAgainstOracle(q);
                }
        }
    }
    EXPECT_GT(searched, 200);
}

TEST(RouteSearch, CostEqualsAnUnbudgetedDijkstraOnRandomMapsWithBodies) {
    std::mt19937 rng(3);
    int searched = 0;
    for (int m = 0; m < 30; ++m) {
        Grid g;
        Random(g, 18 + m % 7, 14 + m % 5, rng, 12 + m % 20, 6);
        std::uniform_int_distribution<int> x(0, g.width - 1), y(0, g.height - 1);
        std::uniform_int_distribution<int64_t> frac(-0x7FFFFFFF, 0x7FFFFFFF);
        for (int i = 0; i < 30; ++i) {
            // Each row drawn before its column, one statement at a time: the order of a call's
            // arguments is the compiler's, and the maps must not depend on it.
            const int fy = y(rng), fx = x(rng), ty = y(rng), tx = x(rng);
            Query q{&g, kLand, Centre(fx, fy), Centre(tx, ty), kBody, {}};
            if (i % 2) {  // off-centre points, thin and fat bodies
                q.from.x += Fixed32{frac(rng)};
                q.to.y += Fixed32{frac(rng)};
                q.radius = Fixed32{frac(rng) + 0x80000000};
            }
            const int bodies = i % 3 == 0 ? 0 : 1 + i % 5;
            for (int b = 0; b < bodies; ++b) {
                const int by = y(rng), bx = x(rng);
                q.standing.push_back(BoxAt(bx, by, kBody));
            }
            searched += CheckAgainstOracle(q);
        }
    }
    EXPECT_GT(searched, 150);
}

// The route's smoothing recomputed over every box, without the search's cells: from each anchor on to
// the last of a run of clear points, a segment clear when the body fits along it on the map and it touches
// no box grown by half the radius, leaving out the boxes over the start or the goal and, once the route
// is known, those centred on one of its tiles.
struct PlainSmoothing {
    const Query& q;
    const Grid& g;
    std::set<int> route;

    static bool Over(const Standing& s, Vector2D c, Fixed32 r) {
        return s.minX < c.x + r && c.x - r < s.maxX && s.minY < c.y + r && c.y - r < s.maxY;
    }
    bool Clear(Vector2D a, Vector2D b, bool crossed) const {
        const Fixed32 grow{q.radius.raw / 2};
        for (const Standing& s : q.standing) {
            if (Over(s, q.from, q.radius) || Over(s, q.to, q.radius)) continue;
            const int centre = Pathfinding::CentreTile(g, s);
            if (crossed && centre >= 0 && route.count(centre)) continue;
            if (Pathfinding::AStar::SegmentTouches(a, b, {s.minX - grow, s.minY - grow, s.maxX + grow, s.maxY + grow}))
                return false;
        }
        return Pathfinding::AStar::BodyClear(g, a, b, q.lb, q.radius);
    }
    std::vector<Vector2D> Of(const Trace& trace) {
        route.insert(trace.tiles.begin(), trace.tiles.end());
        std::vector<Vector2D> points{q.from};
        for (int t : trace.tiles) points.push_back(Centre(t % g.width, t / g.width));
        if (trace.reached) points.back() = q.to;
        std::vector<Vector2D> out;
        for (size_t anchor = 0, i = 1; i < points.size();) {
            size_t j = i;
            while (j + 1 < points.size() && Clear(points[anchor], points[j + 1], true)) ++j;
            out.push_back(points[j]);
            anchor = j;
            i = j + 1;
        }
        return out;
    }
};

TEST(RouteSearch, SmoothingAgreesWithATestOfEveryBox) {
    // Long routes across maps of several 8-tile cells, through crowds of bodies of every size, some
    // standing on the cells' borders, others reaching over them or off the map.
    std::mt19937 rng(11);
    int compared = 0, straight = 0;
    for (int m = 0; m < 24; ++m) {
        Grid g;
        Random(g, 33 + m % 9 * 3, 29 + m % 5 * 4, rng, 4 + m % 6, 2);
        std::uniform_int_distribution<int> x(0, g.width - 1), y(0, g.height - 1), pick(0, 99);
        std::uniform_int_distribution<int64_t> frac(-0x7FFFFFFF, 0x7FFFFFFF);
        std::vector<Standing> bodies;
        for (int c = 0; c < 5; ++c) {  // crowds
            const int cx = x(rng), cy = y(rng);
            for (int k = 0; k < 14; ++k) {
                const Fixed32 r = pick(rng) < 10 ? Fixed32::FromRaw(0x180000000) : pick(rng) < 50 ? kBody : Fixed32::FromRaw(0x30000000);
                const Vector2D at{Fixed32::FromInt(cx + k % 5 - 2) + Fixed32{frac(rng) / 2}, Fixed32::FromInt(cy + k / 5 - 1) + Fixed32{frac(rng) / 2}};
                bodies.push_back({at.x - r, at.y - r, at.x + r, at.y + r});
            }
        }
        for (int k = 0; k < 20; ++k) {  // on the cells' borders, a raw unit either side, and off the map
            const Fixed32 r = pick(rng) < 30 ? Fixed32::FromRaw(0x100000000) : kBody;
            const int64_t bx = (int64_t{8 * (1 + k % 4)} << 32) - (int64_t{1} << 31) + (k % 3) - 1;
            const Vector2D at{Fixed32::FromRaw(bx), Fixed32::FromInt(y(rng))};
            bodies.push_back({at.x - r, at.y - r, at.x + r, at.y + r});
            const Vector2D swapped{Fixed32::FromInt(x(rng)), Fixed32::FromRaw(bx)};
            bodies.push_back({swapped.x - r, swapped.y - r, swapped.x + r, swapped.y + r});
        }
        bodies.push_back(BoxAt(-2, y(rng), kBody));
        bodies.push_back(BoxAt(x(rng), g.height + 1, Fixed32::FromInt(2)));
        for (int i = 0; i < 12; ++i) {
            // Across the map one way or the other, and off-centre points with thin and fat walkers.
            // Each row drawn before its column, one statement at a time (see above).
            const int fy = y(rng), fx = x(rng) % 6, ty = y(rng), tx = g.width - 1 - x(rng) % 6;
            Query q{&g, kLand, Centre(fx, fy), Centre(tx, ty), kBody, bodies};
            if (i % 3 == 1) {
                const int ay = y(rng) % 6, ax = x(rng);
                q.from = Centre(ax, ay);
                const int by = g.height - 1 - y(rng) % 6, bx = x(rng);
                q.to = Centre(bx, by);
            }
            if (i % 2) {
                q.from.x += Fixed32{frac(rng)};
                q.to.y += Fixed32{frac(rng)};
                q.radius = Fixed32{frac(rng) / 2 + 0x50000000};
            }
            Trace trace;
            const Route r = FindRoute(g, q.from, q.to, q.lb, q.radius, q.standing, &trace);
            PlainSmoothing plain{q, g, {}};
            if (!trace.searched) {
                if (r.waypoints.size() == 1 && plain.Clear(q.from, q.to, false)) ++straight;
                continue;
            }
            EXPECT_FALSE(plain.Clear(q.from, q.to, false)) << "map " << m << " query " << i << ": a straight walk";
            EXPECT_EQ(r.waypoints, plain.Of(trace)) << "map " << m << " query " << i;
            ++compared;
        }
    }
    EXPECT_GT(compared, 150);
    EXPECT_GT(straight, 0);
}

TEST(RouteSearch, ABigCrowdAtTheGoalAddsNothing) {
    Grid g;
    Build(g, {"...............",
              "......#........",
              "......#........",
              "......#........",
              "...............",
              "..............."});
    std::vector<Standing> crowd;
    for (int y = 0; y < 6; ++y)
        for (int x = 8; x < 15; ++x) crowd.push_back(BoxAt(x, y, kBody));  // 42 tiles joined to the goal
    ASSERT_GT(crowd.size(), 32u);
    Query big{&g, kLand, Centre(2, 2), Centre(12, 2), kBody, crowd};
    EXPECT_TRUE(CheckAgainstOracle(big));
    crowd.resize(20);
    Query small{&g, kLand, Centre(2, 2), Centre(12, 2), kBody, crowd};
    EXPECT_TRUE(CheckAgainstOracle(small));
}

TEST(RouteSearch, EdgeAnswers) {
    Grid g;
    Build(g, {"......~~......",
              "..#...~~..##..",
              "..#...~~......",
              "......~~......"});
    const std::vector<Standing> none;
    struct Case {
        const char* situation;
        Vector2D from, to;
        std::vector<Standing> standing;
        size_t waypoints;  // 0: no route; 1: straight to the goal
    } cases[] = {
        {"nothing in the way", Centre(0, 3), Centre(5, 3), {}, 1},
        {"same tile", Centre(1, 1), {Fixed32::FromInt(1) + kBody, Fixed32::FromInt(1)}, {}, 1},
        {"straight onto an impassable goal", Centre(9, 2), Centre(10, 1), {}, 1},
        {"start off the map", Centre(-1, 0), Centre(3, 3), {}, 0},
        {"goal off the map", Centre(3, 3), Centre(3, 4), {}, 0},
        {"goal across the river", Centre(4, 1), Centre(9, 1), {}, 0},
        {"goal in the water, blocked", Centre(1, 0), Centre(6, 1), {BoxAt(4, 0, kBody), BoxAt(4, 1, kBody)}, 0},
        {"body standing on the goal", Centre(0, 3), Centre(4, 3), {BoxAt(4, 3, kBody)}, 1},
        {"body between, same tile, passable", Centre(4, 3), {Fixed32::FromInt(4) + kBody, Fixed32::FromInt(3)},
         {Standing{Fixed32::FromInt(4) + Fixed32::FromRaw(0x18000000), Fixed32::FromInt(3) - kBody,
                   Fixed32::FromInt(4) + Fixed32::FromRaw(0x20000000), Fixed32::FromInt(3) + kBody}}, 1},
    };
    for (const Case& c : cases) {
        const Route r = FindRoute(g, c.from, c.to, kLand, Fixed32::FromRaw(0x10000000), c.standing);
        ASSERT_EQ(r.waypoints.size(), c.waypoints) << c.situation;
        if (c.waypoints == 1) {
            EXPECT_EQ(r.waypoints[0], c.to) << c.situation;
            EXPECT_EQ(r.destinationSet, 1);
        } else {
            EXPECT_EQ(r.destinationSet, 0) << c.situation;
        }
    }
    // Routing round a body that stands between, where walking round is cheaper than through it.
    Trace trace;
    const Standing body = BoxAt(10, 2, kBody);
    const Route round = FindRoute(g, Centre(8, 2), Centre(13, 2), kLand, kBody, {body}, &trace);
    EXPECT_TRUE(trace.searched);
    ASSERT_GE(round.waypoints.size(), 2u);
    EXPECT_EQ(round.waypoints.back(), Centre(13, 2));
    EXPECT_EQ(std::count(trace.tiles.begin(), trace.tiles.end(), 10 + 2 * g.width), 0);
    const Fixed32 grow{kBody.raw / 2};
    const Standing grown{body.minX - grow, body.minY - grow, body.maxX + grow, body.maxY + grow};
    Vector2D prev = Centre(8, 2);
    for (const Vector2D& p : round.waypoints) {
        EXPECT_FALSE(Pathfinding::AStar::SegmentTouches(prev, p, grown));
        prev = p;
    }
}

TEST(RouteSearch, GatesLetThroughOwnersAndAlliesOnly) {
    Grid g;
    Build(g, {"....#....",
              "....a....",
              "....#....",
              "....x....",
              "....#...."});
    g.SetGatePasses(2, 1 << 3);
    struct Case {
        const char* situation;
        int player;
        bool through;
    } cases[] = {{"owner", 2, true}, {"ally", 3, true}, {"stranger", 4, false}, {"nobody", 0, false},
                 {"owner of the locked gate", 1, false}};
    for (const Case& c : cases) {
        Trace trace;
        const Route r = FindRoute(g, Centre(1, 3), Centre(7, 3), Physics::LayerByte(0, c.player), kBody, {}, &trace);
        EXPECT_EQ(trace.reached == 1, c.through) << c.situation;
        ASSERT_FALSE(r.waypoints.empty()) << c.situation << ": walks to the nearest explored tile at least";
        if (!c.through) {
            EXPECT_EQ(r.waypoints.back(), Centre(3, 3)) << c.situation << ": the closest tile on this side";
            EXPECT_FALSE(trace.budgetHit);
        }
    }
}

TEST(RouteSearch, BudgetRunsOutBehindALongWallAndEndsNearest) {
    std::vector<std::string> rows(40, std::string(40, '.'));
    for (int y = 0; y < 39; ++y) rows[static_cast<size_t>(y)][20] = '#';
    Grid g;
    Build(g, rows);
    Trace trace;
    const Route r = FindRoute(g, Centre(17, 2), Centre(21, 2), kLand, kBody, {}, &trace);
    EXPECT_EQ(trace.budget, (4 + 4) * 64);
    EXPECT_TRUE(trace.budgetHit);
    EXPECT_EQ(trace.expansions, trace.budget + 1);
    ASSERT_FALSE(r.waypoints.empty());
    EXPECT_EQ(r.waypoints.back(), Centre(19, 2)) << "the expanded tile nearest the goal by the heuristic";
    EXPECT_EQ(r.destinationSet, 1);
    // Next to the wall nothing expanded is nearer than the start: no waypoints.
    EXPECT_TRUE(FindRoute(g, Centre(19, 2), Centre(21, 2), kLand, kBody, {}, &trace).waypoints.empty());
    EXPECT_TRUE(trace.budgetHit);
    const Route far = FindRoute(g, Centre(19, 2), Centre(35, 2), kLand, kBody, {}, &trace);
    EXPECT_EQ(trace.budget, 20000);
    EXPECT_TRUE(trace.reached);
    EXPECT_EQ(far.waypoints.back(), Centre(35, 2));
}

TEST(RouteSearch, ACallersBoundHoldsTheBudgetBelowItsOwnNeverAbove) {
    std::vector<std::string> rows(40, std::string(40, '.'));
    for (int y = 0; y < 39; ++y) rows[static_cast<size_t>(y)][20] = '#';
    Grid g;
    Build(g, rows);
    Trace whole;
    const Route unbounded = FindRoute(g, Centre(17, 2), Centre(35, 2), kLand, kBody, {}, &whole);
    ASSERT_TRUE(whole.reached);
    ASSERT_GT(whole.expansions, 300);
    struct Case {
        const char* situation;
        int most, budget;
        bool reached;
    } cases[] = {{"held to none is held to one", 0, 1, false},
                 {"held below what the walk needs", 300, 300, false},
                 {"held just to what it needs", whole.expansions, whole.expansions, true},
                 {"held above its own budget", 50000, 20000, true},
                 {"no bound", Pathfinding::AStar::kMostTiles, 20000, true}};
    for (const Case& c : cases) {
        Trace trace;
        const Route r = FindRoute(g, Centre(17, 2), Centre(35, 2), kLand, kBody, {}, &trace, c.most);
        EXPECT_EQ(trace.budget, c.budget) << c.situation;
        EXPECT_EQ(trace.reached == 1, c.reached) << c.situation;
        EXPECT_EQ(trace.budgetHit == 1, !c.reached) << c.situation;
        EXPECT_LE(trace.expansions, c.budget + 1) << c.situation;
        if (c.reached) {
            EXPECT_EQ(r.waypoints, unbounded.waypoints) << c.situation << ": a bound it keeps within changes nothing";
            continue;
        }
        // Run out: the walk ends short of the wall's far side, at the searched tile nearest the goal.
        if (!r.waypoints.empty()) EXPECT_LT(r.waypoints.back().x, Centre(20, 2).x) << c.situation;
        // The same bound over a view of no bodies searches the same way.
        Trace among;
        const Route viewed =
            Pathfinding::AStar::FindRouteAmong(g, Centre(17, 2), Centre(35, 2), kLand, kBody, {}, &among, c.most);
        EXPECT_EQ(viewed.waypoints, r.waypoints) << c.situation;
        EXPECT_EQ(among.expansions, trace.expansions) << c.situation;
    }
}

TEST(RouteSearch, EqualCostsBreakTheSameWayEveryTime) {
    Grid g;
    Build(g, {"..........",
              "..........",
              "....##....",
              "....##....",
              "..........",
              ".........."});
    Trace a, b;
    const Route first = FindRoute(g, Centre(2, 2), Centre(7, 3), kLand, kBody, {}, &a);
    const Route second = FindRoute(g, Centre(2, 2), Centre(7, 3), kLand, kBody, {}, &b);
    ASSERT_TRUE(a.searched);
    EXPECT_EQ(a.tiles, b.tiles);
    EXPECT_EQ(first.waypoints, second.waypoints);
    EXPECT_EQ(a.expansions, b.expansions);
}

TEST(RouteSearch, PrefersATileAwayFromTheWall) {
    Grid g;
    Build(g, {"............",
              "............",
              "............",
              "############"});
    Trace trace;
    // A body at the goal's row forces a search; the cheapest way keeps off the wall row.
    FindRoute(g, Centre(0, 2), Centre(11, 2), kLand, kBody, {BoxAt(6, 2, kBody)}, &trace);
    ASSERT_TRUE(trace.searched);
    for (int t : trace.tiles) {
        if (t % g.width != 0 && t % g.width != 11) {
            EXPECT_LT(t / g.width, 2) << "tile " << t;
        }
    }
}

} // namespace
