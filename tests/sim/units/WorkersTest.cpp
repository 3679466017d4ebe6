#include "UnitsWorld.h"

#include "core/ConfigManager.h"
#include "sim/terrain/Animation.h"
#include "sim/units/Felling.h"
#include "sim/units/Mortality.h"
#include "sim/units/Villagers.h"

#include <vector>

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
using Core::ResourceType;

constexpr int32_t kTownCentre = 109, kLumberCamp = 562, kMill = 68, kHouse = 70, kRam = 35, kStump = 834;
constexpr uint8_t kIdle = 0, kGoing = 1, kGathering = 2, kCarrying = 3, kBuilding = 4, kRepairing = 5;

void LoadTerrainArt() {
    testing::internal::CaptureStdout();
    const bool ok = Core::ConfigManager::Get().LoadTerrainData(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/terrain.json");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);
}

// A world whose steps run the whole tick, with map objects as map generation leaves them (no Health).
struct Work : World {
    explicit Work(int size = 48) : World(size) {}

    void Step(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) sim->Update(ECS::kStepMs);
    }
    Entity Object(int32_t unit, uint8_t kind, int32_t amount, Vector2D at) {
        const Entity e = Spawn(unit, 0, at);
        r.Remove<Health>(e);
        r.Emplace<ECS::Components::Resource>(e, ECS::Components::Resource{kind, amount});
        return e;
    }
    Entity Object(int32_t unit, uint8_t kind, int32_t amount, int64_t x, int64_t y) { return Object(unit, kind, amount, At(x, y)); }
    Worker& Of(Entity e) { return r.Get<Worker>(e); }
    // Runs until the worker's state differs from `state`, at most `limit` ticks; the ticks taken.
    int Until(Entity e, uint8_t state, int limit) {
        for (int t = 1; t <= limit; ++t) {
            Step();
            if (Of(e).state != state) return t;
        }
        return -1;
    }
    void Water(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) grid.SetTerrain(x, y, Core::TerrainType::DeepWater);
    }
};

// A point in quarter tiles.
Vector2D Quarter(int64_t x4, int64_t y4) { return {Fixed32::FromRaw(x4 << 30), Fixed32::FromRaw(y4 << 30)}; }

// ---------------------------------------------------------------------------------------------------
// Building: one builder takes the train time rounded up to whole ticks; n builders at work together raise
// the site (n + 2) / 3 times as fast as one.
// ---------------------------------------------------------------------------------------------------

TEST(Building, TicksToRaiseATenSecondSiteByBuilderCount) {
    LoadSampleTables();
    struct Case { const char* what; int builders; bool atWorkFromTheStart; bool aegis; int ticks; };
    const Case cases[] = {
        {"one builder", 1, false, false, 626},
        {"two builders counted at work every tick", 2, true, false, 469},
        {"three builders counted at work every tick", 3, true, false, 376},
        {"the instant-build cheat", 1, false, true, 1},
    };
    // Standing spots just outside the house's box (18.5 .. 20.5), in reach and apart from each other.
    const Vector2D spots[] = {Quarter(83, 76), Quarter(83, 80), Quarter(73, 76)};
    for (const Case& c : cases) {
        Work w;
        w.RulesCopy(kHouse).train_time = 10;
        if (c.aegis) ECS::Cheats::TogglesOf(w.r).instantBuild |= static_cast<uint16_t>(1u << 1);
        const Entity site = ECS::Buildings::Place(w.r, w.grid, kHouse, 1, 20, 20, false);
        ASSERT_NE(site, ECS::kNull);
        std::vector<Entity> builders;
        for (int i = 0; i < c.builders; ++i) {
            const Entity b = w.Spawn(kVillager, 1, spots[i]);
            ECS::Orders::PutToWork(w.r, b, site);
            w.Of(b).working = c.atWorkFromTheStart ? 1 : 0;
            builders.push_back(b);
        }
        int ticks = 0;
        while (ticks < 2000 && w.r.Get<Building>(site).progress < Fixed32::FromInt(1)) {
            w.Step();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.what;
        EXPECT_EQ(w.r.Get<Building>(site).complete, 1) << c.what << ": the completion stage finishes it";
        EXPECT_EQ(w.r.Get<Health>(site).hitPoints, w.r.Get<Health>(site).maximum) << c.what;
    }
}

TEST(Building, TheFirstProgressBeginsTheConstructionOnce) {
    LoadSampleTables();
    Work w;
    const Entity site = ECS::Buildings::Place(w.r, w.grid, kHouse, 1, 20, 20, false);
    const Entity b = w.Spawn(kVillager, 1, Quarter(83, 80));
    ECS::Orders::PutToWork(w.r, b, site);
    w.Step(5);
    int begun = 0;
    for (const ECS::Events::Event& e : ECS::Events::Read(w.r)->events)
        if (e.kind == ECS::Events::Kind::ConstructionBegun) {
            ++begun;
            EXPECT_EQ(e.entity, site);
            EXPECT_EQ(e.value, kHouse);
            EXPECT_EQ(e.player, 1);
        }
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(w.r.Get<Building>(site).footprintHeld, 1) << "the first builder's arrival holds the ground";
    EXPECT_GT(w.r.Get<Health>(site).hitPoints, 1);
}

// ---------------------------------------------------------------------------------------------------
// Gathering rates: the per-tick gain truncates, so whole units come a tick later than the rate says.
// ---------------------------------------------------------------------------------------------------

TEST(Gathering, TicksToGatherByRate) {
    LoadSampleTables();
    struct Case { const char* what; bool rules; int64_t workValue; int units; int ticks; };
    const Case cases[] = {
        {"no rules for the job: one unit a second, the first on the 63rd tick", false, 0, 1, 63},
        {"work value 0.625 and no work rate: ten units in 1001 ticks", true, 2684354560ll, 10, 1001},
    };
    for (const Case& c : cases) {
        Work w;
        Core::Rules::UnitRules& forager = w.RulesCopy(kForager);
        if (!c.rules) forager.present = 0;
        for (int i = 0; i < forager.task_count; ++i) forager.tasks[static_cast<size_t>(i)].WorkValue1 = Fixed32::FromRaw(c.workValue);
        forager.work_rate = Fixed32{};
        const Entity bush = w.Object(kBush, 0, 100, 20, 20);
        const Entity v = w.Spawn(kVillager, 1, Quarter(83, 80));
        ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, bush));
        EXPECT_EQ(w.Of(v).job, static_cast<uint8_t>(VillagerJob::Forager));
        w.Step();
        ASSERT_EQ(w.Of(v).state, kGathering) << c.what << ": already in reach";
        int ticks = 1;
        while (ticks < 3000 && w.Of(v).carried[0] < c.units) {
            w.Step();
            ++ticks;
        }
        // The arrival tick gathers nothing; count from the first gathering tick.
        EXPECT_EQ(ticks - 1, c.ticks) << c.what;
        EXPECT_EQ(w.r.Get<ECS::Components::Resource>(bush).amount, 100 - c.units) << c.what;
    }
}

TEST(Gathering, ALastSmallRemainderIsTakenAndTheWorkerMovesOn) {
    LoadSampleTables();
    struct Case { const char* what; int carriedBefore; bool another; uint8_t next; int carriedAfter; };
    const Case cases[] = {
        {"room left and another bush near: on to it", 5, true, kGoing, 8},
        {"room left but nothing near: home", 5, false, kCarrying, 8},
        {"full after the remainder: home", 7, true, kCarrying, 10},
    };
    for (const Case& c : cases) {
        Work w;
        const Entity bush = w.Object(kBush, 0, 3, 20, 20);
        const Entity other = c.another ? w.Object(kBush, 0, 50, 22, 20) : ECS::kNull;
        const Entity v = w.Spawn(kVillager, 1, Quarter(83, 80));
        ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, bush));
        w.Step();
        ASSERT_EQ(w.Of(v).state, kGathering);
        w.Of(v).carried[0] = c.carriedBefore;
        w.Of(v).gather_progress = Fixed32::FromInt(5) - Fixed32::FromRaw(1);
        w.Step();
        EXPECT_FALSE(w.r.Valid(bush)) << c.what << ": exhausted in that tick";
        EXPECT_EQ(w.Of(v).carried[0], c.carriedAfter) << c.what;
        EXPECT_EQ(w.Of(v).state, c.next) << c.what;
        EXPECT_EQ(w.Of(v).target, other) << c.what;
    }
}

// A felled tree runs out under the lumberjack and leaves its stump; the lumberjack carries its wood on.
TEST(Gathering, ALumberjackFellsTheTreeAndItsStumpStaysWhenItRunsOut) {
    LoadSampleTables();
    LoadTerrainArt();
    Work w;
    const Entity tree = w.Object(kTree, 1, 4, 20, 20);
    ASSERT_TRUE(ECS::Felling::Standing(w.r, tree));
    const Entity camp = w.Building(kLumberCamp, 1, 26, 20);
    const Entity v = w.Spawn(kVillager, 1, Quarter(83, 80));
    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, tree));
    w.Step(2);
    ASSERT_EQ(w.Of(v).state, kGathering);
    EXPECT_EQ(w.Of(v).felling, tree) << "the tree must fall first";
    EXPECT_EQ(w.Of(v).carried[1], 0);
    int ticks = 0;
    while (ticks < 2000 && w.r.Valid(tree)) {
        w.Step();
        ++ticks;
    }
    ASSERT_FALSE(w.r.Valid(tree));
    EXPECT_EQ(w.Of(v).carried[1], 4);
    Entity stump = ECS::kNull;
    for (Entity e : w.r.View<Corpse, Sprite>())
        if (w.r.Get<Sprite>(e).art == Core::ConfigManager::Get().GetObjectArt(kStump).slp) stump = e;
    ASSERT_NE(stump, ECS::kNull);
    EXPECT_EQ(w.Position(stump), At(20, 20));
    EXPECT_EQ(w.Of(v).state, kCarrying);
    const int64_t wood = ECS::Players::Stock(*ECS::Players::Find(w.r, 1), ResourceType::Wood);
    ticks = 0;
    while (ticks < 2000 && w.Of(v).state == kCarrying) {
        w.Step();
        ++ticks;
    }
    EXPECT_EQ(w.Of(v).state, kIdle) << "a plain villager with no target stands after delivering";
    EXPECT_EQ(ECS::Players::Stock(*ECS::Players::Find(w.r, 1), ResourceType::Wood), wood + 4);
    EXPECT_TRUE(w.r.Valid(camp));
}

} // namespace
