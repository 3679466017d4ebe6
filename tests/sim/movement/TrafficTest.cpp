#include "sim/movement/Navigation.h"

#include "tests/sim/MotionWorld.h"
#include "core/Random.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Animals.h"
#include "sim/map/Clearance.h"
#include "sim/map/Regions.h"
#include "sim/movement/Sharing.h"
#include "sim/units/Mortality.h"
#include "sim/units/Units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>

namespace {

using namespace MotionTest;
namespace Nav = ECS::Navigation;

TEST(Traffic, OrderIsAPlainSortOfTileAndEntity) {
    // A small crowded map, and a larger one of long runs of empty tiles between the bodies.
    const std::pair<int, int> sizes[] = {{20, 14}, {150, 90}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(width);
        World w(width, height);
        // Each body's radius is its rules': the two players' walkers differ, a converted unit keeps its
        // former player's, a unit without rules or without an identity has none.
        w.Rules(kWalker, 2).size_x = Core::FromDecimal(0.35);
        Core::Random random(77);
        std::vector<Entity> all;
        for (int i = 0; i < 400; ++i) {
            // Many bodies share tiles; some stand off the map.
            const double x = static_cast<double>(random.NextInt((width + 4) * 100)) / 100.0 - 2.0;
            const double y = static_cast<double>(random.NextInt((height + 4) * 100)) / 100.0 - 2.0;
            all.push_back(w.Spawn(i % 11 == 10 ? 99 : kWalker, At(x, y), static_cast<uint8_t>(1 + i % 2)));
            if (i % 3 == 0) w.PathOf(all.back()).waypoints = {At(1, 1)};
            if (i % 5 == 0) w.registry.Emplace<ECS::Components::RulesOf>(all.back(), ECS::Components::RulesOf{static_cast<uint8_t>(2 - i % 2)});
            if (i % 13 == 12) w.registry.Remove<ECS::Components::Identity>(all.back());
        }
        // Destroying a few reorders the storages, as a real game does.
        for (int i = 0; i < 40; ++i) w.registry.Destroy(all[static_cast<size_t>(i * 7)]);
        int k = 0;
        for (Entity e : all) {
            if (!w.registry.Valid(e)) continue;
            switch (k++ % 23) {
            case 1: w.registry.Emplace<ECS::Components::Building>(e); break;
            case 2: w.registry.Emplace<ECS::Components::Dying>(e); break;
            case 3: w.registry.Emplace<ECS::Components::Corpse>(e); break;
            case 4: w.registry.Emplace<ECS::Components::Flier>(e); break;
            case 5: w.registry.Remove<ECS::Components::Animation>(e); break;
            default: break;
            }
        }
        for (int round = 0; round < 2; ++round) {
            Nav::Survey(w.registry, w.grid);
            std::vector<std::pair<uint64_t, Entity>> expected;
            for (Entity e : w.registry.Entities()) {
                if (!w.registry.Has<ECS::Components::Animation>(e) || w.registry.Has<ECS::Components::Building>(e) ||
                    w.registry.Has<ECS::Components::Dying>(e) || w.registry.Has<ECS::Components::Corpse>(e) ||
                    w.registry.Has<ECS::Components::Flier>(e))
                    continue;
                const Vector2D p = w.Position(e);
                const int x = ECS::Components::TileOf(p.x), y = ECS::Components::TileOf(p.y);
                if (x < 0 || y < 0 || x >= w.grid.width || y >= w.grid.height) continue;
                expected.emplace_back(static_cast<uint64_t>(x + y * w.grid.width), e);
            }
            std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first : ECS::RawOf(a.second) < ECS::RawOf(b.second);
            });
            const Nav::Traffic* traffic = Nav::TrafficOf(w.registry);
            ASSERT_NE(traffic, nullptr);
            ASSERT_EQ(traffic->bodies.size(), expected.size());
            ASSERT_EQ(traffic->first.size(), static_cast<size_t>(w.grid.width * w.grid.height + 1));
            EXPECT_EQ(traffic->first.back(), static_cast<int>(expected.size()));
            // Every tile's first, those of empty tiles too: the bodies on the tiles before it.
            std::vector<int> firsts(traffic->first.size(), 0);
            for (const auto& [tile, e] : expected) ++firsts[static_cast<size_t>(tile) + 1];
            std::partial_sum(firsts.begin(), firsts.end(), firsts.begin());
            EXPECT_EQ(traffic->first, firsts);
            std::set<int64_t> radii;
            for (size_t i = 0; i < expected.size(); ++i) {
                const Nav::Body& b = traffic->bodies[i];
                ASSERT_EQ(b.entity, expected[i].second) << i;
                const int tile = static_cast<int>(expected[i].first);
                EXPECT_LE(traffic->first[static_cast<size_t>(tile)], static_cast<int>(i));
                EXPECT_GT(traffic->first[static_cast<size_t>(tile) + 1], static_cast<int>(i));
                EXPECT_EQ(b.radius, Nav::RadiusOf(w.registry, b.entity)) << i;
                radii.insert(b.radius.raw);
                const ECS::Components::Path& path = w.PathOf(b.entity);
                EXPECT_EQ(b.moving, path.next < path.waypoints.size() ? 1 : 0);
            }
            EXPECT_EQ(radii, (std::set<int64_t>{0, Core::FromDecimal(0.2).raw, Core::FromDecimal(0.35).raw}));
            // Everyone takes a step; the next survey sees the new places.
            for (Entity e : w.registry.Entities())
                if (auto* t = w.registry.TryGet<ECS::Components::Transform>(e)) t->position.x += Core::FromDecimal(0.6);
        }
    }
}

TEST(Navigation, QueriesAnswerFixedDefaultsForMissingData) {
    World w;
    const Entity unit = w.Spawn(kWalker, At(4, 4), 2);
    EXPECT_EQ(Nav::LayerOf(w.registry, w.grid, unit) & 0xFF, 2 << 3);
    EXPECT_EQ(Nav::RadiusOf(w.registry, unit), Core::FromDecimal(0.2));
    const Entity bare = w.registry.Create();
    EXPECT_EQ(Nav::LayerOf(w.registry, w.grid, bare), 0);
    EXPECT_EQ(Nav::RadiusOf(w.registry, bare), Fixed32{});
    EXPECT_EQ(Nav::RegionOf(w.registry, w.grid, bare), -1);
    EXPECT_EQ(Nav::Toward(w.registry, w.grid, bare, At(3, 3)), At(3, 3));
    EXPECT_TRUE(Nav::CanStand(w.registry, w.grid, unit, At(5, 5)));
    EXPECT_FALSE(Nav::CanStand(w.registry, w.grid, unit, At(-3, 5)));
    // The gap to a target's box grown by the mover's radius.
    const Entity target = w.Spawn(kWalker, At(10, 4));
    EXPECT_EQ(Nav::GapAt(w.registry, unit, At(10.3, 4.3), target), Fixed32{});
    EXPECT_EQ(Nav::GapAt(w.registry, unit, At(13.4, 4), target), Core::FromDecimal(3.0));
}

TEST(Navigation, AConvertedUnitKeepsItsRulesLayerUnderItsNewOwnersBits) {
    World w;
    w.grid.restrictionLayers = {0, 1};
    w.grid.layerCount = 2;
    w.Rules(kWalker, 1).terrain_restriction = 1;
    const Entity unit = w.Spawn(kWalker, At(4, 4), 2);
    EXPECT_EQ(Nav::LayerOf(w.registry, w.grid, unit) & 0xFF, 2 << 3);
    w.registry.Emplace<ECS::Components::RulesOf>(unit, ECS::Components::RulesOf{1});
    EXPECT_EQ(Nav::LayerOf(w.registry, w.grid, unit) & 0xFF, (2 << 3) | 1);
    EXPECT_EQ(Nav::LayerOfUnit(w.registry, w.grid, 1, kWalker), 1);
    EXPECT_EQ(Nav::LayerOfUnit(w.registry, w.grid, 2, kWalker), 0);
    EXPECT_EQ(Nav::LayerOfUnit(w.registry, w.grid, 1, 99), 0);
}

TEST(Navigation, TowardFindsTheNearestReachableTile) {
    World w(30, 30);
    const Entity unit = w.Spawn(kWalker, At(5, 15));
    EXPECT_EQ(Nav::Toward(w.registry, w.grid, unit, At(8.3, 15.2)), At(8.3, 15.2));
    // A wall across the map at x = 15 makes an island of the east side.
    for (int y = 0; y < 30; ++y) w.grid.SetWalkable(15, y, false);
    const Vector2D goal = Nav::Toward(w.registry, w.grid, unit, At(18, 15));
    EXPECT_LT(ECS::Components::TileOf(goal.x), 15);
    EXPECT_EQ(Pathfinding::RegionAt(w.grid, ECS::Components::TileOf(goal.x), ECS::Components::TileOf(goal.y), 1 << 3),
              Nav::RegionOf(w.registry, w.grid, unit));
    // Far beyond 32 rings of its region: the point comes back unchanged.
    World big(90, 90);
    for (int y = 0; y < 90; ++y) big.grid.SetWalkable(20, y, false);
    const Entity far = big.Spawn(kWalker, At(5, 5));
    EXPECT_EQ(Nav::Toward(big.registry, big.grid, far, At(70, 5)), At(70, 5));
    // Standing on a tile without a region: unchanged.
    big.grid.SetWalkable(5, 5, false);
    EXPECT_EQ(Nav::Toward(big.registry, big.grid, far, At(70, 5)), At(70, 5));
}

TEST(Navigation, RouteStepsRoundStandingBodiesOnly) {
    World w(30, 30);
    const Entity mover = w.Spawn(kWalker, At(5, 15));
    const Entity body = w.Spawn(kWalker, At(12, 15));
    w.Rules(kWalker).size_x = w.Rules(kWalker).size_y = Core::FromDecimal(0.45);
    Nav::Survey(w.registry, w.grid);
    const ECS::Components::Path free = Nav::Route(w.registry, w.grid, mover, At(5, 15), At(20, 15), body, Fixed32{});
    ASSERT_FALSE(free.waypoints.empty());
    EXPECT_EQ(free.target, body);
    const ECS::Components::Path round = Nav::Route(w.registry, w.grid, mover, At(5, 15), At(20, 15), ECS::kNull, Fixed32{});
    ASSERT_FALSE(round.waypoints.empty());
    EXPECT_NE(round.waypoints, free.waypoints);
    // Walking, or marching with the mover, the body is no obstacle.
    w.PathOf(body).waypoints = {At(12, 20)};
    Nav::Survey(w.registry, w.grid);
    EXPECT_EQ(Nav::Route(w.registry, w.grid, mover, At(5, 15), At(20, 15), ECS::kNull, Fixed32{}).waypoints, free.waypoints);
    w.PathOf(body).waypoints.clear();
    Nav::Survey(w.registry, w.grid);
    std::vector<Entity> group{mover, body};
    std::sort(group.begin(), group.end(), [](Entity a, Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); });
    EXPECT_EQ(Nav::Route(w.registry, w.grid, mover, At(5, 15), At(20, 15), ECS::kNull, Fixed32{}, &group).waypoints,
              free.waypoints);
    EXPECT_EQ(Nav::Route(w.registry, w.grid, mover, At(5, 15), At(20, 15), ECS::kNull, Fixed32{}).waypoints,
              round.waypoints) << "the list holds for the one request it is given to";
    // A body far outside the rectangle of the two points is not considered.
    w.registry.Get<ECS::Components::Transform>(body).position = At(12, 25);
    Nav::Survey(w.registry, w.grid);
    EXPECT_EQ(Nav::Route(w.registry, w.grid, mover, At(5, 15), At(20, 15), ECS::kNull, Fixed32{}).waypoints, free.waypoints);
}

// The searches' file of the bodies standing still is what filing those bodies afresh gives: each
// tile's in index order, their ids, the reach of the widest; walking bodies left out.
TEST(Navigation, StillFileIsTheStandingBodiesFiledByTile) {
    // The last on a larger map, of long runs of empty tiles between the bodies.
    const double radii[] = {0.2, 0.45, 1.5, 7.0, 0.3};
    for (const double radius : radii) {
        const bool wide = radius == 0.3;
        World w(wide ? 100 : 24, wide ? 70 : 18);
        w.Rules(kWalker).size_x = w.Rules(kWalker).size_y = Core::FromDecimal(radius);
        Core::Random random(91);
        for (int i = 0; i < 300; ++i) {
            // Crowded tiles, halves that round up, bodies past the edges.
            const double x = static_cast<double>(random.NextInt((w.grid.width + 2) * 100)) / 100.0 - 1.0;
            const double y = static_cast<double>(random.NextInt((w.grid.height + 2) * 100)) / 100.0 - 1.0;
            const Entity e = w.Spawn(kWalker, At(x, y));
            if (i % 4 == 0) w.PathOf(e).waypoints = {At(1, 1)};
        }
        const Entity mover = w.Spawn(kWalker, At(2, 2));
        Nav::Survey(w.registry, w.grid);
        Nav::Route(w.registry, w.grid, mover, At(2, 2), At(20, 15), ECS::kNull, Fixed32{});
        const Nav::Traffic* traffic = Nav::TrafficOf(w.registry);
        ASSERT_NE(traffic, nullptr);
        std::vector<Pathfinding::Standing> boxes;
        std::vector<uint32_t> ids;
        for (const Nav::Body& b : traffic->bodies)
            if (!b.moving) {
                boxes.push_back({b.position.x - b.radius, b.position.y - b.radius, b.position.x + b.radius,
                                 b.position.y + b.radius});
                ids.push_back(ECS::RawOf(b.entity));
            }
        ASSERT_GT(boxes.size(), 100u);
        Pathfinding::StandingFile expected;
        Pathfinding::FileStanding(w.grid, boxes, &ids, expected);
        const Pathfinding::StandingFile& file = traffic->still;
        SCOPED_TRACE(radius);
        EXPECT_EQ(file.width, expected.width);
        EXPECT_EQ(file.height, expected.height);
        EXPECT_EQ(file.first, expected.first);
        EXPECT_EQ(file.ids, expected.ids);
        EXPECT_EQ(file.tiles, expected.tiles);
        EXPECT_EQ(file.reach, expected.reach);
        EXPECT_TRUE(file.loose.empty());
        EXPECT_TRUE(expected.loose.empty());
        ASSERT_EQ(file.boxes.size(), expected.boxes.size());
        for (size_t k = 0; k < file.boxes.size(); ++k) {
            const Pathfinding::Standing& a = file.boxes[k];
            const Pathfinding::Standing& b = expected.boxes[k];
            EXPECT_TRUE(a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY) << "box " << k;
        }
    }
}

// A walker sent where another's route goes joins it where its walk is shortest: at a corner when the
// way on is walled off, farther along when it can walk straight there; too far off, too wide or to a
// goal too far from the route's, and in the next step, it finds nothing to join.
TEST(Navigation, SharedWalksAreJoinedWhereTheWalkIsShortestAndLastOneStep) {
    World w(40, 30);
    for (int y = 12; y <= 20; ++y) w.grid.SetWalkable(8, y, false);
    w.Rules(kArcher).size_x = Core::FromDecimal(0.3);
    const Entity first = w.Spawn(kWalker, At(5, 15));
    const Entity beside = w.Spawn(kWalker, At(6, 16));
    const Entity past = w.Spawn(kWalker, At(10, 16));
    const Entity distant = w.Spawn(kWalker, At(22, 15));
    const Entity wide = w.Spawn(kArcher, At(6, 15));
    Nav::Survey(w.registry, w.grid);
    const Vector2D goal = At(30, 15);
    const ECS::Components::Path path = Nav::Route(w.registry, w.grid, first, At(5, 15), goal, ECS::kNull, Fixed32{});
    ASSERT_GE(path.waypoints.size(), 2u) << "the wall bends the route";
    ASSERT_LE(path.waypoints.size(), Nav::kJoinPoints);
    Nav::ShareWalk(w.registry, w.grid, first, goal, path);

    const Nav::SharedJoin behind = Nav::SharedWalkFor(w.registry, w.grid, beside, goal);
    ASSERT_NE(behind.path, nullptr);
    EXPECT_LT(behind.at, path.waypoints.size() - 1) << "the wall stands between it and the goal";
    const ECS::Components::Path joined = Nav::Joined(behind);
    EXPECT_TRUE(std::equal(joined.waypoints.begin(), joined.waypoints.end(), path.waypoints.begin() + static_cast<long>(behind.at)));
    EXPECT_EQ(joined.waypoints.size(), path.waypoints.size() - behind.at);

    const Nav::SharedJoin ahead = Nav::SharedWalkFor(w.registry, w.grid, past, goal);
    ASSERT_NE(ahead.path, nullptr);
    EXPECT_EQ(ahead.at, path.waypoints.size() - 1) << "past the wall it walks straight on, not back to the corner";
    EXPECT_EQ(Nav::Joined(ahead).waypoints, std::vector<Vector2D>{goal});

    // A stone between it and every waypoint, none between it and the first walker's start.
    w.grid.SetWalkable(7, 17, false);
    const Entity hemmed = w.Spawn(kWalker, At(6, 19));
    const uint8_t lb = static_cast<uint8_t>(Nav::LayerOf(w.registry, w.grid, hemmed));
    for (const Vector2D& p : path.waypoints)
        ASSERT_FALSE(Pathfinding::AStar::BodyClear(w.grid, At(6, 19), p, lb, Nav::RadiusOf(w.registry, hemmed)));
    ASSERT_TRUE(Pathfinding::AStar::BodyClear(w.grid, At(6, 19), At(5, 15), lb, Nav::RadiusOf(w.registry, hemmed)));
    const Nav::SharedJoin back = Nav::SharedWalkFor(w.registry, w.grid, hemmed, goal);
    ASSERT_NE(back.path, nullptr);
    std::vector<Vector2D> viaStart{At(5, 15)};
    viaStart.insert(viaStart.end(), path.waypoints.begin(), path.waypoints.end());
    EXPECT_EQ(Nav::Joined(back).waypoints, viaStart) << "by way of the first walker's start";
    w.grid.SetWalkable(7, 17, true);

    EXPECT_EQ(Nav::SharedWalkFor(w.registry, w.grid, distant, goal).path, nullptr) << "seventeen tiles off";
    EXPECT_EQ(Nav::SharedWalkFor(w.registry, w.grid, wide, goal).path, nullptr) << "a wider body";
    EXPECT_EQ(Nav::SharedWalkFor(w.registry, w.grid, beside, At(13, 15)).path, nullptr) << "a goal seventeen tiles off";
    Nav::Survey(w.registry, w.grid);
    EXPECT_EQ(Nav::SharedWalkFor(w.registry, w.grid, beside, goal).path, nullptr) << "the next step";
}

// A walker sent near where another's route goes follows it and leaves it for its own goal: every leg of
// its walk clear of the walls for its body, its walk ending on its own goal, and no join where its way
// off is walled, its start or goal lies too far, the route stopped short of its goal, or following it
// would be more roundabout than the route was.
TEST(Navigation, ANearGoalIsReachedAlongAnotherGoalsRouteWhenTheWayOffIsClear) {
    World w(60, 40);
    // A wall the route bends round, open below y = 24; a wall round the second goal, open to the north.
    for (int y = 4; y <= 24; ++y) w.grid.SetWalkable(14, y, false);
    for (int x = 33; x <= 39; ++x) w.grid.SetWalkable(x, 8, false);
    for (int y = 2; y <= 8; ++y) w.grid.SetWalkable(33, y, false), w.grid.SetWalkable(39, y, false);
    const Entity first = w.Spawn(kWalker, At(8, 14));
    struct Case {
        const char* name;
        double x, y;      // the walker
        double gx, gy;    // its goal
        bool joins;
    };
    const Case cases[] = {
        {"a block mate sent three tiles beside the goal", 9, 15, 33, 17, true},
        {"twelve tiles off, to a goal twelve tiles off", 4, 26, 40, 26, true},
        {"a goal behind a wall from every way off", 9, 15, 36, 5, false},
        {"a goal sixteen tiles on past the route's", 9, 15, 52, 16, true},
        {"a goal seventeen tiles on past the route's", 9, 15, 53, 16, false},
        {"seventeen tiles off the route's start", 8, 31, 34, 16, false},
        {"following the route back would be roundabout", 20, 14, 20, 18, false},
    };
    std::vector<Entity> walkers;
    for (const Case& test : cases) walkers.push_back(w.Spawn(kWalker, At(test.x, test.y)));
    Nav::Survey(w.registry, w.grid);
    const Vector2D goal = At(36, 16);
    const ECS::Components::Path path = Nav::Route(w.registry, w.grid, first, At(8, 14), goal, ECS::kNull, Fixed32{});
    ASSERT_GE(path.waypoints.size(), 2u) << "the wall bends the route";
    ASSERT_EQ(path.destination, goal);
    Nav::ShareWalk(w.registry, w.grid, first, goal, path);
    const uint8_t lb = static_cast<uint8_t>(Nav::LayerOf(w.registry, w.grid, first));
    const Fixed32 radius = Nav::RadiusOf(w.registry, first);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& test = cases[i];
        SCOPED_TRACE(test.name);
        const Vector2D own = At(test.gx, test.gy);
        const Nav::SharedJoin join = Nav::SharedWalkFor(w.registry, w.grid, walkers[i], own);
        ASSERT_EQ(join.path != nullptr, test.joins);
        if (!test.joins) continue;
        EXPECT_TRUE(join.near);
        const ECS::Components::Path walk = Nav::Joined(join);
        ASSERT_FALSE(walk.waypoints.empty());
        EXPECT_EQ(walk.waypoints.back(), own);
        EXPECT_EQ(walk.destination, own);
        EXPECT_EQ(walk.destinationSet, 1);
        Vector2D from = At(test.x, test.y);
        for (const Vector2D& to : walk.waypoints) {
            EXPECT_TRUE(Pathfinding::AStar::BodyClear(w.grid, from, to, lb, radius));
            from = to;
        }
        // It follows the route searched: all but its last waypoint are the route's, in order.
        for (size_t k = 0; k + 1 < walk.waypoints.size(); ++k)
            EXPECT_NE(std::find(path.waypoints.begin(), path.waypoints.end(), walk.waypoints[k]), path.waypoints.end());
    }

    // A route that stopped short of its goal leads no one to a goal near it.
    ECS::Components::Path partial = path;
    partial.destination = At(35, 16);
    Nav::Survey(w.registry, w.grid);
    Nav::ShareWalk(w.registry, w.grid, first, goal, partial);
    EXPECT_EQ(Nav::SharedWalkFor(w.registry, w.grid, walkers[0], At(33, 17)).path, nullptr);
}

// The join tests' reach: 64-bit differences compared as they are, wider ones (points far off any map)
// exactly too, at the reach itself and across both ends of the 64-bit range.
TEST(Navigation, WithinIsExactAtTheReachAndForDifferencesPast64Bits) {
    struct Case {
        int64_t px, py, qx, qy;
        int tiles;
        bool within;
    };
    constexpr int64_t kTile = int64_t{1} << 32, kTop = INT64_MAX, kBottom = INT64_MIN;
    const Case cases[] = {
        {0, 0, 6 * kTile, 0, 6, true},                 // at the reach
        {0, 0, 6 * kTile + 1, 0, 6, false},            // a raw unit past it
        {5, 6 * kTile + 6, 5, 5, 6, false},            // past it on y, the other way
        {-6 * kTile, 3, 0, 3, 6, true},
        {kTop, 0, kBottom, 0, 16, false},              // the difference overflows 64 bits: wrapped, it is -1
        {kBottom, 0, kTop, 0, 16, false},
        {0, kTop, 0, kBottom, 16, false},
        {kBottom, 0, 0, 0, 16, false},                 // exactly -2^63, which fits
        {kTop, kBottom, kTop - 16 * kTile, kBottom + 16 * kTile, 16, true},
        {0, 0, 0, 0, 0, true},
        {0, 0, 1, 0, -1, false},                       // a reach below nothing holds nothing
    };
    for (const Case& c : cases) {
        const Vector2D p{Core::Fixed32::FromRaw(c.px), Core::Fixed32::FromRaw(c.py)};
        const Vector2D q{Core::Fixed32::FromRaw(c.qx), Core::Fixed32::FromRaw(c.qy)};
        EXPECT_EQ(Nav::Detail::Within(p, q, c.tiles), c.within) << c.px << " " << c.py << " " << c.qx << " " << c.qy;
    }
}

} // namespace
