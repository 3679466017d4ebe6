#include "tests/sim/units/UnitsWorld.h"

#include "sim/units/Mortality.h"

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
namespace D = ECS::Duties;

void Step(World& w, int times = 1) {
    for (int i = 0; i < times; ++i) D::Update(w.r, w.grid, 16);
}

bool Walking(const World& w, Entity e) {
    const Path* p = w.r.TryGet<Path>(e);
    return p && p->next < p->waypoints.size();
}

// Puts the unit at the point with its walk over, as the movement stage leaves an arrived walker.
void Arrive(World& w, Entity e, Vector2D at) {
    w.r.Get<Transform>(e).position = at;
    w.r.Remove<Path>(e);
}

Vector2D Tiles(double x, double y) {
    return {Fixed32::FromRaw(static_cast<int64_t>(x * 4294967296.0)), Fixed32::FromRaw(static_cast<int64_t>(y * 4294967296.0))};
}

TEST(Duties, APatrolWalksBackAndForthUntilStopped) {
    LoadSampleTables();
    World w;
    const Entity u = w.Spawn(kSpearman, 1, 10, 10);
    w.Run(Core::PatrolCommand{{ECS::RawOf(u)}, Fixed32::FromInt(20), Fixed32::FromInt(10), 1});
    ASSERT_TRUE(w.r.Has<Duty>(u));
    EXPECT_EQ(w.r.Get<Duty>(u).from, At(10, 10));
    for (int leg = 0; leg < 4; ++leg) {
        Step(w);
        const Vector2D goal = leg % 2 == 0 ? At(20, 10) : At(10, 10);
        ASSERT_TRUE(Walking(w, u)) << leg;
        EXPECT_EQ(w.r.Get<Path>(u).waypoints.back(), goal) << leg;
        // A walker is left alone; within half a tile of the goal it turns.
        Step(w);
        EXPECT_EQ(w.r.Get<Path>(u).waypoints.back(), goal);
        Arrive(w, u, Tiles(leg % 2 == 0 ? 19.6 : 10.4, 10));
    }
    // A fight comes first.
    w.r.Get<Combat>(u).state = 1;
    Step(w);
    EXPECT_FALSE(w.r.Has<Path>(u));
    w.r.Get<Combat>(u).state = 0;
    w.Run(Core::StopCommand{ECS::RawOf(u), 1});
    EXPECT_FALSE(w.r.Has<Duty>(u));
}

TEST(Duties, AFollowerKeepsWithinReachAndReplansAtMostEvery500Ms) {
    LoadSampleTables();
    World w;
    const Entity leader = w.Spawn(kSpearman, 1, 20, 20);
    const Entity follower = w.Spawn(kSpearman, 1, 22, 20);
    w.Run(Core::FollowCommand{{ECS::RawOf(follower)}, ECS::RawOf(leader), 1});
    ASSERT_TRUE(w.r.Has<Duty>(follower));
    // 2.0 tiles away and walking (its route fresh): it walks on; within 1.5 it stops.
    w.r.Get<Duty>(follower).countdown = 500;
    w.GiveWalk(follower, 21, 20);
    Step(w);
    EXPECT_EQ(w.r.Get<Path>(follower).waypoints.back(), At(21, 20));
    w.r.Get<Transform>(follower).position = Tiles(21.4, 20);
    Step(w);
    EXPECT_FALSE(w.r.Has<Path>(follower));
    Step(w);
    EXPECT_FALSE(w.r.Has<Path>(follower)) << "a standing follower within reach stays";

    // 3 tiles away: a route to the point 1.5 tiles from the leader on its side.
    w.r.Get<Transform>(follower).position = At(23, 20);
    Step(w);
    ASSERT_TRUE(Walking(w, follower));
    EXPECT_EQ(w.r.Get<Path>(follower).waypoints.back(), Tiles(21.5, 20));
    EXPECT_EQ(w.r.Get<Duty>(follower).countdown, 500);
    w.GiveWalk(follower, 40, 40);  // a walk of its own, to see when it is replaced
    Step(w, 31);
    EXPECT_EQ(w.r.Get<Path>(follower).waypoints.back(), At(40, 40));
    Step(w);
    EXPECT_EQ(w.r.Get<Path>(follower).waypoints.back(), Tiles(21.5, 20));

    // The leader gone from the map: the duty ends.
    w.PutInside(leader, w.Building(kBarracks, 1, 5, 5));
    Step(w);
    EXPECT_FALSE(w.r.Has<Duty>(follower));
}

TEST(Duties, AGuardAttacksOnlyThoseNearItselfWhoAttackItsCharge) {
    LoadSampleTables();
    struct Case { const char* name; int64_t enemyX; bool engaged; };
    // Guard at (20, 20), charge at (24, 20); the enemy aims at the charge from (enemyX, 20).
    for (const Case c : {Case{"5 tiles from the guard", 15, true}, Case{"7 tiles from the guard", 27, false}}) {
        World w;
        const Entity guard = w.Spawn(kSpearman, 1, 20, 20);
        const Entity charge = w.Spawn(kVillager, 1, 24, 20);
        const Entity enemy = w.Spawn(kSpearman, 2, c.enemyX, 20);
        w.r.Get<Combat>(enemy).target = charge;
        w.Run(Core::GuardCommand{{ECS::RawOf(guard)}, ECS::RawOf(charge), 1});
        Step(w);
        // An engagement is made instead of a route back to the charge.
        EXPECT_EQ(w.r.Has<Path>(guard), !c.engaged) << c.name;
        EXPECT_EQ(w.r.Get<Duty>(guard).countdown, c.engaged ? 0 : 500) << c.name;
    }
    // A guard or follower named with a dead charge, or with itself, is only stopped.
    World w;
    const Entity guard = w.Spawn(kSpearman, 1, 20, 20);
    const Entity charge = w.Spawn(kVillager, 1, 24, 20);
    ECS::Mortality::Kill(w.r, w.grid, charge);
    w.Run(Core::GuardCommand{{ECS::RawOf(guard)}, ECS::RawOf(charge), 1});
    w.Run(Core::FollowCommand{{ECS::RawOf(guard)}, ECS::RawOf(guard), 1});
    EXPECT_FALSE(w.r.Has<Duty>(guard));
    // A dead unit's duty ends.
    const Entity other = w.Spawn(kVillager, 1, 30, 20);
    w.Run(Core::GuardCommand{{ECS::RawOf(guard)}, ECS::RawOf(other), 1});
    ASSERT_TRUE(w.r.Has<Duty>(guard));
    w.r.Get<Health>(guard).hitPoints = 0;
    Step(w);
    EXPECT_FALSE(w.r.Has<Duty>(guard));
}

} // namespace
