#include "UnitsWorld.h"

#include "sim/buildings/Buildings.h"
#include "sim/map/Searched.h"

namespace ApproachTests {

using namespace UnitsTest;
using namespace ECS::Components;

constexpr int32_t kHouse = 70;
constexpr uint8_t kIdle = 0, kGathering = 2, kBuilding = 4;

struct Shore : World {
        void Step(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) sim->Update(ECS::kStepMs);
    }
    Worker& Of(Entity e) { return r.Get<Worker>(e); }
    void Water(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) grid.SetTerrain(x, y, Core::TerrainType::DeepWater);
    }
    Entity Mine(int64_t x, int64_t y) {
        const Entity e = Spawn(kGoldMine, 0, x, y);
        r.Remove<Health>(e);
        r.Emplace<ECS::Components::Resource>(e, ECS::Components::Resource{.kind = 2, .amount = 800});
        return e;
    }
};

// Water down columns 16 and 17 but for row 20, where a third player's gate stands: the land labels join
// the banks through it, but these workers may not pass, so a search for the far bank spends its whole
// budget. A mate works the target there, so the worker that finds no way may be waiting for the mate to
// move on; it must not wait for ever, searching again every step: it gives the target up.
TEST(Approach, AWorkerThatFindsNoWayToAMatesTargetGivesItUp) {
    LoadSampleTables();
    struct Case { const char* what; bool build; uint8_t work; };
    const Case cases[] = {
        {"a gatherer", false, kGathering},
        {"a builder", true, kBuilding},
    };
    for (const Case& c : cases) {
        Shore w;
        w.Water(16, 0, 17, 19);
        w.Water(16, 21, 17, 47);
        for (int x : {16, 17}) {
            w.grid.SetWalkable(x, 20, false);
            ASSERT_TRUE(w.grid.SetGate(x, 20, 3));
        }
        const Entity target = c.build ? ECS::Buildings::Place(w.r, w.grid, kHouse, 1, 20, 20, false) : w.Mine(19, 20);
        ASSERT_NE(target, ECS::kNull) << c.what;
        const Entity mate = w.Spawn(kVillager, 1, 24, 20);
        const Entity walker = w.Spawn(kVillager, 1, 15, 20);
        for (Entity v : {mate, walker}) {
            if (c.build) ECS::Orders::PutToWork(w.r, v, target);
            else ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, target)) << c.what;
        }
        for (int t = 0; t < 600 && !w.Of(mate).working; ++t) w.Step();
        ASSERT_TRUE(w.Of(mate).working) << c.what;
        w.Step(60);

        const int64_t before = Pathfinding::g_searched.load();
        w.Step(100);
        EXPECT_EQ(Pathfinding::g_searched.load(), before) << c.what << ": no search once given up";
        const Worker& held = w.Of(walker);
        EXPECT_EQ(held.state, kIdle) << c.what;
        EXPECT_EQ(c.build ? held.site : held.target, ECS::kNull) << c.what;
        EXPECT_EQ(held.approach_failures, 0) << c.what << ": a new start counts afresh";
        EXPECT_EQ(w.Of(mate).state, c.work) << c.what << ": the mate works on";
        EXPECT_TRUE(w.r.Valid(target)) << c.what;
    }
}

// Two mines across a strait from the worker, near as the crow flies: the way over is another player's
// gate, or round the strait's far end, longer than a search for so near a goal may look. The land labels
// join the banks either way. A worker sent to one must not take the other in turn, a search each step, for
// ever: past the gate it takes neither (its own searches' regions divide the banks), and one that reaches
// none of the targets it tries in a row stops after the limit.
TEST(Approach, AWorkerThatReachesNoneOfTheResourcesNearItStops) {
    LoadSampleTables();
    struct Case { const char* what; bool gate; int steps; };
    const Case cases[] = {
        {"past another player's gate", true, 3},
        {"round the strait's far end", false, 60},
    };
    for (const Case& c : cases) {
        Shore w;
        if (c.gate) {
            w.Water(16, 0, 17, 19);
            w.Water(16, 21, 17, 47);
            for (int x : {16, 17}) {
                w.grid.SetWalkable(x, 20, false);
                ASSERT_TRUE(w.grid.SetGate(x, 20, 3));
            }
        } else {
            // A wall, not water: the searches' distance bounds know the ground, not what stands on it.
            for (int y = 0; y <= 44; ++y)
                for (int x : {16, 17}) w.grid.SetWalkable(x, y, false);
        }
        const Entity sent = w.Mine(19, 18);
        const Entity other = w.Mine(22, 18);
        const Entity walker = w.Spawn(kVillager, 1, 15, c.gate ? 20 : 18);
        ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, walker, sent)) << c.what;
        w.Step(c.steps);
        const Worker& held = w.Of(walker);
        EXPECT_EQ(held.state, kIdle) << c.what;
        EXPECT_EQ(held.target, ECS::kNull) << c.what;
        const int64_t before = Pathfinding::g_searched.load();
        w.Step(50);
        EXPECT_EQ(Pathfinding::g_searched.load(), before) << c.what << ": no search once stopped";
        EXPECT_TRUE(w.r.Valid(sent) && w.r.Valid(other)) << c.what;
    }
}

} // namespace ApproachTests
