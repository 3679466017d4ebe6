#include "sim/movement/Movement.h"

#include "tests/sim/MotionWorld.h"
#include "core/FixedMath.h"
#include "sim/movement/Formations.h"
#include "sim/units/Workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using namespace MotionTest;
namespace Move = ECS::Systems::MovementSystem;
namespace Nav = ECS::Navigation;
using ECS::Components::Path;
using ECS::Components::Sprite;

void Step(World& w) {
    Nav::Survey(w.registry, w.grid);
    Move::Update(w.registry, w.grid, 16);
}

TEST(Movement, OneTileASecondIsItsExactRawDistancePerStep) {
    World w;
    const Entity e = w.Spawn(kWalker, At(3, 5));
    w.PathOf(e).waypoints = {At(13, 5)};
    Step(w);
    EXPECT_EQ(w.Position(e).x.raw - At(3, 5).x.raw, 68719476);
    // Later steps measure the rest of the way through the root's 16 fraction bits: never short, and
    // at most a few millionths of a tile long.
    for (int step = 2; step <= 10; ++step) {
        const Vector2D before = w.Position(e);
        Step(w);
        EXPECT_GE(w.Position(e).x.raw - before.x.raw, 68719476);
        EXPECT_LE(w.Position(e).x.raw - before.x.raw, 68719476 + 1024);
        EXPECT_EQ(w.Position(e).y, At(3, 5).y);
    }
    EXPECT_EQ(w.registry.Get<Sprite>(e).facing, 224);
    // A speed cap below the unit's own speed holds it back; a unit without rules walks 0.8 a second.
    const Entity capped = w.Spawn(kWalker, At(3, 7));
    w.PathOf(capped).waypoints = {At(13, 7)};
    w.PathOf(capped).speedCap = Core::FromDecimal(0.5);
    Step(w);
    EXPECT_EQ(w.Position(capped).x.raw - At(3, 7).x.raw, (Core::FromDecimal(0.5).raw * 16) / 1000);
    const Entity bare = w.registry.Create();
    w.registry.Emplace<ECS::Components::Transform>(bare, ECS::Components::Transform{At(3, 9), At(3, 9)});
    w.registry.Emplace<Sprite>(bare);
    w.registry.Emplace<Path>(bare).waypoints = {At(10, 9)};
    Step(w);
    EXPECT_EQ(w.Position(bare).x.raw - At(3, 9).x.raw, 0x346DC5D);
}

TEST(Movement, WaypointsReachedExactlyOrPassedWithTheRestOfTheBudget) {
    World w;
    w.Rules(kWalker).speed = Core::FromDecimal(125.0);  // 2.0 tiles a step
    const Entity exact = w.Spawn(kWalker, At(5, 5));
    w.PathOf(exact).waypoints = {At(9, 5), At(9, 9)};
    const Entity carry = w.Spawn(kWalker, At(5, 12));
    w.PathOf(carry).waypoints = {At(6.5, 12), At(6.5, 18)};
    Step(w);
    EXPECT_EQ(w.Position(exact), At(7, 5));
    EXPECT_EQ(w.Position(carry), At(6.5, 12.5));
    EXPECT_EQ(w.PathOf(carry).next, 1u);
    Step(w);
    EXPECT_EQ(w.Position(exact), At(9, 5));
    EXPECT_EQ(w.PathOf(exact).next, 1u);
    Step(w);
    EXPECT_EQ(w.Position(exact), At(9, 7));
    Step(w);
    Step(w);
    EXPECT_EQ(w.Position(exact), At(9, 9));
    EXPECT_TRUE(w.PathOf(exact).waypoints.empty());  // arrived: the walk is reset, the component stays
    EXPECT_EQ(w.PathOf(exact).destinationSet, 0);
}

TEST(Movement, CutsACornerWhenTheBodyFitsStraight) {
    World w;
    const Entity e = w.Spawn(kWalker, At(5, 5));
    w.PathOf(e).waypoints = {At(5.5, 5), At(5.5, 9)};
    Step(w);
    EXPECT_EQ(w.PathOf(e).next, 1u);
    EXPECT_EQ(w.registry.Get<Sprite>(e).facing, Core::FixedMath::WorldVectorToHeading(Core::FromDecimal(0.5), Fixed32::FromInt(4)));
}

TEST(Movement, ArrivesWithinRangeOfTheTargetsGrownBox) {
    World w(30, 30);
    const Entity target = w.Spawn(kPost, At(15, 10));
    for (double range : {0.0, 1.0, 3.0}) {
        const Entity e = w.Spawn(kWalker, At(5, 10));
        Path& p = w.PathOf(e);
        p.waypoints = {At(15, 10)};
        p.target = target;
        p.range = Core::FromDecimal(range);
        for (int i = 0; i < 1000 && !w.PathOf(e).waypoints.empty(); ++i) Step(w);
        ASSERT_TRUE(w.PathOf(e).waypoints.empty());
        EXPECT_EQ(w.PathOf(e).target, ECS::kNull);
        // The box reaches 0.2 + 0.2 from the target's centre; arrival stops within one step of range - 0.02.
        // Range 0 needs the unit inside the box; otherwise within range - 0.02 of it.
        const Fixed32 gap = At(15, 10).x - Core::FromDecimal(0.4) - w.Position(e).x;
        const Fixed32 need = range == 0.0 ? Fixed32{} : Core::FromDecimal(range) - Core::FromDecimal(0.02);
        EXPECT_LE(gap, need) << range;
        EXPECT_GT(gap + Fixed32::FromRaw(68719476), need) << range;
        w.registry.Destroy(e);
    }
}

// One step's walkers, each in a state the one walked before it could hand on: a walker
// arriving at its target, one standing in that target's box on its way elsewhere, one blocked by a
// wall, one without rules. Each walks as it would alone.
TEST(Movement, AWalkerKeepsNothingOfTheWalkerBeforeIt) {
    World w(30, 30);
    for (int y = 0; y < 30; ++y)
        if (y != 20) w.grid.SetWalkable(10, y, false);
    // The walk goes through the walkers last made first: made here in the reverse of the walk's order.
    const Entity bare = w.registry.Create();
    w.registry.Emplace<ECS::Components::Transform>(bare, ECS::Components::Transform{At(20, 25), At(20, 25)});
    w.registry.Emplace<Sprite>(bare);
    w.registry.Emplace<Path>(bare).waypoints = {At(27, 25)};
    const Entity blocked = w.Spawn(kWalker, At(9.49, 5));
    w.PathOf(blocked).waypoints = {At(12, 5)};
    const Entity passing = w.Spawn(kWalker, At(15.3, 10));
    w.PathOf(passing).waypoints = {At(15.3, 16)};
    const Entity post = w.Spawn(kPost, At(15, 10));
    const Entity arriving = w.Spawn(kWalker, At(16, 10));
    w.PathOf(arriving).waypoints = {At(15, 10)};
    w.PathOf(arriving).target = post;
    w.PathOf(arriving).range = Fixed32::FromInt(1);
    Step(w);
    EXPECT_TRUE(w.PathOf(arriving).waypoints.empty());
    EXPECT_EQ(w.Position(arriving), At(16, 10));
    // Inside the box the walker before it arrived at, but going elsewhere: it walks on.
    ASSERT_FALSE(w.PathOf(passing).waypoints.empty());
    EXPECT_GT(w.Position(passing).y, At(15.3, 10).y);
    EXPECT_EQ(w.PathOf(passing).destination, At(15.3, 16));
    // Blocked where it stood: a new route, its facing as it was.
    EXPECT_EQ(w.Position(blocked), At(9.49, 5));
    EXPECT_EQ(w.PathOf(blocked).reroutes, 1);
    EXPECT_FALSE(w.PathOf(blocked).waypoints.empty());
    EXPECT_EQ(w.registry.Get<Sprite>(blocked).facing, 224);
    EXPECT_EQ(w.Position(bare).x.raw - At(20, 25).x.raw, 0x346DC5D);
}

TEST(Movement, BodiesOnTopOfOneAnotherArePushedOppositeWaysById) {
    // A walker whose step ends exactly on a standing body is pushed sideways: the lower id along
    // (-m.y, m.x), the higher along (m.y, -m.x), never further than its own walk m.
    const Fixed32 walk = Fixed32::FromRaw(68719476);
    Fixed32 sideways[2];
    for (int lowWalks = 0; lowWalks < 2; ++lowWalks) {
        World w;
        const Entity first = w.Spawn(kWalker, At(5, 8));
        const Entity second = w.Spawn(kWalker, At(5, 8));
        ASSERT_LT(ECS::RawOf(first), ECS::RawOf(second));
        const Entity walker = lowWalks ? first : second;
        const Entity standing = lowWalks ? second : first;
        w.registry.Get<ECS::Components::Transform>(standing).position.x += walk;
        w.PathOf(walker).waypoints = {At(15, 8)};
        Step(w);
        EXPECT_EQ(w.Position(walker).x, At(5, 8).x + walk);
        sideways[lowWalks] = w.Position(walker).y - At(5, 8).y;
        EXPECT_EQ(w.Position(standing), (Vector2D{At(5, 8).x + walk, At(5, 8).y}));  // standing still: not pushed
        EXPECT_EQ(w.registry.Get<Sprite>(walker).facing, 224);  // the facing follows the walk, not the push
    }
    EXPECT_GT(sideways[1].raw, 0);
    EXPECT_LT(sideways[0].raw, 0);
    // The same length up to the floor of the negative products.
    EXPECT_LE(std::abs(sideways[1].raw + sideways[0].raw), 16);
    EXPECT_LE(sideways[1], walk);
}

TEST(Movement, APushReachesAcrossTileBordersAsFarAsTheWidestBody) {
    // A walker ends its step beside a standing body in the next row of tiles (or the one after): pushed
    // away exactly when the body's tile is one of the nine round its own and the gap is under 0.75 x the
    // sum of their radii, however wide the standing body is.
    const Fixed32 walk = Fixed32::FromRaw(68719476);
    struct Case {
        double radius;  // the standing body's
        double at;      // the walker's y off its tile's centre
        double gap;     // the body's y off the walker's
    };
    const Case cases[] = {{0.2, 0.45, 0.29}, {0.2, 0.45, 0.31}, {0.2, -0.45, -0.29}, {1.5, 0.05, 1.2},
                          {1.5, -0.05, -1.2}, {1.5, -0.1, 1.3},  {0.9, 0.3, 0.8},     {1.5, 0.45, 1.2}};
    for (const Case& c : cases) {
        World w;
        w.Rules(kPost, 2).size_x = Core::FromDecimal(c.radius);
        const Vector2D from{At(5, 8).x, At(5, 8).y + Core::FromDecimal(c.at)};
        const Entity walker = w.Spawn(kWalker, from);
        const Entity post = w.Spawn(kPost, {from.x + walk, from.y + Core::FromDecimal(c.gap)}, 2);
        const int rows = std::abs(ECS::Components::TileOf(w.Position(post).y) - ECS::Components::TileOf(from.y));
        ASSERT_GE(rows, 1) << c.gap;
        w.PathOf(walker).waypoints = {{At(15, 8).x, from.y}};
        Step(w);
        const Fixed32 reach = (Core::FromDecimal(0.2) + Core::FromDecimal(c.radius)) * Core::FromDecimal(0.75);
        const Fixed32 gap = c.gap > 0 ? Core::FromDecimal(c.gap) : -Core::FromDecimal(c.gap);
        const Fixed32 moved = w.Position(walker).y - from.y;
        EXPECT_EQ(w.Position(walker).x, from.x + walk) << c.radius << " " << c.gap;
        if (rows == 1 && gap < reach) EXPECT_TRUE(c.gap > 0 ? moved.raw < 0 : moved.raw > 0) << c.radius << " " << c.gap;
        else EXPECT_EQ(moved.raw, 0) << c.radius << " " << c.gap;
    }
}

TEST(Movement, PushesStopAtWalls) {
    World w;
    for (int x = 0; x < 24; ++x) w.grid.SetWalkable(x, 9, false);
    // Walking along +x right under the wall: the lower id would be pushed towards +y, into it.
    const Entity a = w.Spawn(kWalker, At(5, 8.45));
    const Entity b = w.Spawn(kWalker, At(5, 8.45));
    for (Entity e : {a, b}) w.PathOf(e).waypoints = {At(15, 8.45)};
    for (int i = 0; i < 20; ++i) {
        Step(w);
        for (Entity e : {a, b}) ASSERT_LT(w.Position(e).y, At(5, 8.5).y);
    }
}

TEST(Movement, BlockedUnitsRerouteAtMostFourTimes) {
    World w;
    for (int y = 0; y < 24; ++y)
        if (y != 20) w.grid.SetWalkable(10, y, false);
    // Sent straight through a wall that has a way round: re-routed.
    const Entity e = w.Spawn(kWalker, At(9.49, 5));  // the next step enters the wall's tile
    w.PathOf(e).waypoints = {At(12, 5)};
    w.PathOf(e).reroutes = 3;
    Step(w);
    EXPECT_EQ(w.PathOf(e).reroutes, 4);
    EXPECT_FALSE(w.PathOf(e).waypoints.empty());
    EXPECT_EQ(w.PathOf(e).destination, At(12, 5));
    // With the limit reached, the next block ends the walk where it stands.
    w.PathOf(e).waypoints = {At(12, 5)};
    w.PathOf(e).next = 0;
    const uint8_t facing = w.registry.Get<Sprite>(e).facing;
    const Vector2D at = w.Position(e);
    Step(w);
    EXPECT_TRUE(w.PathOf(e).waypoints.empty());
    EXPECT_EQ(w.PathOf(e).reroutes, 0);
    EXPECT_EQ(w.Position(e), at);
    EXPECT_EQ(w.registry.Get<Sprite>(e).facing, facing);
    // No route at all: the walk ends.
    w.grid.SetWalkable(10, 20, false);
    w.PathOf(e).waypoints = {At(12, 5)};
    Step(w);
    EXPECT_TRUE(w.PathOf(e).waypoints.empty());
}

TEST(Movement, WithoutSpriteNothingMoves) {
    World w;
    const Entity e = w.Spawn(kWalker, At(5, 5));
    w.registry.Remove<Sprite>(e);
    w.PathOf(e).waypoints = {At(9, 5)};
    Step(w);
    EXPECT_EQ(w.Position(e), At(5, 5));
}

TEST(Movement, SecondUnitToAnOccupiedPointStandsAside) {
    World w;
    const Entity first = w.Spawn(kWalker, At(12, 12));
    const Entity second = w.Spawn(kWalker, At(6, 12));
    w.PathOf(second).waypoints = {At(12, 12)};
    for (int i = 0; i < 1000 && !w.PathOf(second).waypoints.empty(); ++i) Step(w);
    EXPECT_TRUE(w.PathOf(second).waypoints.empty());
    EXPECT_EQ(w.PathOf(second).detours, 1);
    const Vector2D a = w.Position(first), b = w.Position(second);
    EXPECT_GE(Core::FixedMath::Sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)), Core::FromDecimal(0.4));
    // A body that cannot move (speed 0) on the spot: the walker just stops.
    const Entity post = w.Spawn(kPost, At(12, 4));
    const Entity third = w.Spawn(kWalker, At(6, 4));
    w.PathOf(third).waypoints = {At(12, 4)};
    for (int i = 0; i < 1000 && !w.PathOf(third).waypoints.empty(); ++i) Step(w);
    EXPECT_EQ(w.PathOf(third).detours, 0);
    EXPECT_LE(w.Position(third).x, w.Position(post).x - Core::FromDecimal(0.4) + Fixed32::FromRaw(68719476));
}

TEST(Movement, ACrowdPassesAGapWithoutOverlapAndNobodyStuck) {
    World w(32, 32);
    for (int y = 0; y < 32; ++y)
        if (y < 14 || y > 16) w.grid.SetWalkable(14, y, false);
    std::vector<Entity> crowd;
    for (int i = 0; i < 16; ++i) crowd.push_back(w.Spawn(kWalker, At(4 + (i % 4) * 1.0, 10 + (i / 4) * 1.5)));
    Nav::Survey(w.registry, w.grid);
    const auto spots = ECS::Formations::Layout(w.registry, crowd, At(24, 15), Core::Formation::Line);
    ASSERT_EQ(spots.size(), crowd.size());
    for (const auto& [e, spot] : spots) {
        const Vector2D goal = Nav::Toward(w.registry, w.grid, e, spot);
        ECS::Components::Path path = Nav::Route(w.registry, w.grid, e, w.Position(e), goal, ECS::kNull, Fixed32{});
        ASSERT_FALSE(path.waypoints.empty());
        w.registry.Replace<Path>(e, path);
    }
    int steps = 0;
    auto walking = [&] {
        return std::any_of(crowd.begin(), crowd.end(), [&](Entity e) { return !w.PathOf(e).waypoints.empty(); });
    };
    while (walking() && steps < 6000) {
        Step(w);
        ++steps;
    }
    EXPECT_FALSE(walking()) << "still walking after " << steps << " steps";
    for (size_t i = 0; i < crowd.size(); ++i) {
        const Vector2D p = w.Position(crowd[i]);
        EXPECT_GT(p.x, Fixed32::FromInt(15)) << i;  // through the gap
        for (size_t j = i + 1; j < crowd.size(); ++j) {
            const Vector2D q = w.Position(crowd[j]);
            const Fixed32 d = Core::FixedMath::Sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
            EXPECT_GE(d, Core::FromDecimal(0.3)) << i << " " << j;
        }
    }
}

// Walkers made one after another that differ in the player alone or the unit alone: each walks at the
// speed, and stands in the traffic index with the radius, of its own player's rules for its unit.
TEST(Movement, EachWalkerReadsItsOwnPlayersRulesForItsUnit) {
    World w(32, 32);
    struct Kind {
        uint8_t player;
        int32_t unit;
        double speed, radius;
    };
    const Kind kinds[] = {{1, kWalker, 1.0, 0.2}, {1, kArcher, 1.5, 0.3}, {2, kArcher, 0.5, 0.25}, {2, kWalker, 2.0, 0.35}};
    for (const Kind& k : kinds) {
        w.Rules(k.unit, k.player).speed = Core::FromDecimal(k.speed);
        w.Rules(k.unit, k.player).size_x = Core::FromDecimal(k.radius);
    }
    // Every change of kind between neighbours in the storages, both ways; rows 2 tiles apart push no one.
    const int order[] = {0, 1, 2, 3, 0, 2, 1, 3, 3, 0, 0, 1};
    std::vector<std::pair<Entity, Kind>> walkers;
    for (int i = 0; i < static_cast<int>(std::size(order)); ++i) {
        const Kind& k = kinds[order[i]];
        const Entity e = w.Spawn(k.unit, At(3, 2 + 2 * i), k.player);
        w.PathOf(e).waypoints = {At(20, 2 + 2 * i)};
        walkers.emplace_back(e, k);
    }
    Step(w);
    const Nav::Traffic* traffic = Nav::TrafficOf(w.registry);
    ASSERT_NE(traffic, nullptr);
    for (const auto& [walker, k] : walkers) {
        const Entity e = walker;
        EXPECT_EQ(w.Position(e).x.raw - At(3, 0).x.raw, Core::FromDecimal(k.speed).raw * 16 / 1000)
            << "player " << int{k.player} << " unit " << k.unit;
        const auto body = std::find_if(traffic->bodies.begin(), traffic->bodies.end(),
                                       [&](const Nav::Body& b) { return b.entity == e; });
        ASSERT_NE(body, traffic->bodies.end());
        EXPECT_EQ(body->radius, Core::FromDecimal(k.radius)) << "player " << int{k.player} << " unit " << k.unit;
    }
}

} // namespace
