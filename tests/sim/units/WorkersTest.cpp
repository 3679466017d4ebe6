#include "UnitsWorld.h"

#include "core/ConfigManager.h"
#include "core/FixedMath.h"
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

// ---------------------------------------------------------------------------------------------------
// Delivery
// ---------------------------------------------------------------------------------------------------

// An island (columns 0 to 15) and the mainland beyond water (24 on): the player's town centres on the
// mainland are nearer than anything on the island, but their ground touches another region.
TEST(Delivery, DropSitesAcrossWaterArePassedOver) {
    LoadSampleTables();
    struct Case { const char* what; bool islandCamp; uint8_t end; int carried; };
    const Case cases[] = {
        {"a farther camp on the island takes the load", true, kIdle, 0},
        {"every site across water: idle with the load", false, kIdle, 10},
    };
    for (const Case& c : cases) {
        Work w;
        w.Water(16, 0, 23, 47);
        w.Building(kTownCentre, 1, 28, 10);
        w.Building(kTownCentre, 1, 30, 24);
        w.Building(kLumberCamp, 1, 26, 12);
        const Entity camp = c.islandCamp ? w.Building(kLumberCamp, 1, 3, 40) : ECS::kNull;
        const Entity v = w.Spawn(kVillager, 1, 13, 10);
        w.Of(v).carried[1] = 10;
        w.Of(v).state = kCarrying;
        w.Step();
        EXPECT_EQ(w.Of(v).drop_site, camp) << c.what;
        const int ticks = w.Until(v, kCarrying, 3000);
        EXPECT_GT(ticks, 0) << c.what;
        EXPECT_EQ(w.Of(v).state, c.end) << c.what;
        EXPECT_EQ(w.Of(v).carried[1], c.carried) << c.what;
        EXPECT_EQ(w.Of(v).drop_site, ECS::kNull) << c.what;
    }
}

TEST(Delivery, ASiteHandsInOnlyWhatItTakesAndTheWorkerGoesBack) {
    LoadSampleTables();
    Work w;
    const Entity bush = w.Object(kBush, 0, 100, 14, 20);
    w.Building(kLumberCamp, 1, 20, 20);
    const Entity v = w.Spawn(kVillager, 1, 16, 20);
    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, bush));
    ECS::Players::Player& player = *ECS::Players::Find(w.r, 1);
    const int64_t wood = ECS::Players::Stock(player, ResourceType::Wood), food = ECS::Players::Stock(player, ResourceType::Food);
    w.Of(v).carried = {3, 5, 0, 0};
    w.Of(v).state = kCarrying;
    ASSERT_GT(w.Until(v, kCarrying, 1000), 0);
    EXPECT_EQ(w.Of(v).carried, (std::array<int32_t, 4>{3, 0, 0, 0})) << "the camp takes no food";
    EXPECT_EQ(ECS::Players::Stock(player, ResourceType::Wood), wood + 5);
    EXPECT_EQ(ECS::Players::Stock(player, ResourceType::Food), food);
    EXPECT_EQ(w.Of(v).state, kGoing) << "back to its bush";
    EXPECT_EQ(w.Of(v).target, bush);
    EXPECT_EQ(w.Of(v).delivered, 5);
}

TEST(Delivery, ADropOffOrderHandsInEvenHalfAUnitAndLeavesTheWorkerIdle) {
    LoadSampleTables();
    Work w;
    const Entity centre = w.Building(kTownCentre, 1, 24, 20);
    const Entity v = w.Spawn(kVillager, 1, 14, 20);
    w.Of(v).kind = 0;
    w.Of(v).gather_progress = Fixed32::FromRaw(1ll << 31);
    ECS::Players::Player& player = *ECS::Players::Find(w.r, 1);
    const Fixed32 food = ECS::Players::Resource(player, 0);
    w.Run(Core::DropOffCommand{ECS::RawOf(v), ECS::RawOf(centre), 1});
    ASSERT_EQ(w.Of(v).state, kCarrying);
    EXPECT_EQ(w.Of(v).drop_ordered, 1);
    ASSERT_GT(w.Until(v, kCarrying, 1000), 0);
    EXPECT_EQ(w.Of(v).state, kIdle);
    EXPECT_EQ(w.Of(v).drop_ordered, 0);
    EXPECT_EQ(w.Of(v).gather_progress, Fixed32{});
    EXPECT_EQ(ECS::Players::Resource(player, 0), food + Fixed32::FromRaw(1ll << 31));
    EXPECT_EQ(ECS::Players::Resource(player, 166), Fixed32::FromRaw(1ll << 31)) << "the food gathered statistic";
}

TEST(Delivery, ADropOffOrderToASiteThatTakesNothingOfTheLoadChangesNothing) {
    LoadSampleTables();
    struct Case { const char* what; int32_t site; uint8_t owner; uint8_t player; bool takes; };
    const Case cases[] = {
        {"own town centre", kTownCentre, 1, 1, true},
        {"another player's town centre", kTownCentre, 2, 1, false},
        {"a mill for a load of wood", kMill, 1, 1, false},
        {"stamped with another player", kTownCentre, 1, 2, false},
    };
    for (const Case& c : cases) {
        Work w;
        const Entity site = w.Building(c.site, c.owner, 24, 20);
        const Entity v = w.Spawn(kVillager, 1, 14, 20);
        w.Of(v).carried[1] = 4;
        const uint64_t before = w.Image();
        w.Run(Core::DropOffCommand{ECS::RawOf(v), ECS::RawOf(site), c.player});
        EXPECT_EQ(w.Image() != before, c.takes) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------------
// Crews and farms
// ---------------------------------------------------------------------------------------------------

TEST(Crews, WorkersOfOneTargetStandAtDistinctSpots) {
    LoadSampleTables();
    Work w;
    const Entity mine = w.Object(kGoldMine, 2, 800, 20, 20);
    std::vector<Entity> crew;
    for (int i = 0; i < 3; ++i) {
        crew.push_back(w.Spawn(kVillager, 1, 12, 19 + i));
        ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, crew.back(), mine));
    }
    for (int t = 0; t < 600; ++t) {
        w.Step();
        if (w.Of(crew[0]).state == kGathering && w.Of(crew[1]).state == kGathering && w.Of(crew[2]).state == kGathering) break;
    }
    for (Entity v : crew) ASSERT_EQ(w.Of(v).state, kGathering);
    const Fixed32 spacing = Fixed32::FromRaw(ECS::Navigation::RadiusOf(w.r, crew[0]).raw * 2);
    for (size_t i = 0; i < crew.size(); ++i)
        for (size_t j = i + 1; j < crew.size(); ++j) {
            const Vector2D a = w.Position(crew[i]), b = w.Position(crew[j]);
            const Fixed32 dx = a.x - b.x, dy = a.y - b.y;
            EXPECT_GE(Core::FixedMath::Sqrt(dx * dx + dy * dy), spacing - Fixed32::FromRaw(1 << 20)) << i << " and " << j;
        }
}

struct Field : Work {
    Entity farm = ECS::kNull;
    Field() {
        LoadTerrainArt();
        farm = ECS::Buildings::Place(r, grid, kFarm, 1, 20, 20, true);
        EXPECT_NE(farm, ECS::kNull);
    }
    Entity Farmer(int64_t x, int64_t y) {
        const Entity v = Spawn(kVillager, 1, x, y);
        EXPECT_TRUE(ECS::Orders::GatherFrom(r, v, farm));
        return v;
    }
};

TEST(Farms, AFarmerWorksFromFreshSpotsInsideTheField) {
    LoadSampleTables();
    Field w;
    ASSERT_EQ(w.r.Get<ECS::Components::Resource>(w.farm).amount, 175);
    const Entity v = w.Farmer(14, 20);
    ASSERT_GT(w.Until(v, kGoing, 1000), 0);
    ASSERT_EQ(w.Of(v).state, kGathering);
    EXPECT_EQ(w.Of(v).on_field, 1);
    const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(w.Position(w.farm), kFarm);
    const Fixed32 margin = Fixed32::FromRaw(1288490188);
    std::vector<Vector2D> spots;
    for (int t = 0; t < 2000 && spots.size() < 4; ++t) {
        const uint32_t before = w.Of(v).field_spots;
        w.Step();
        if (w.Of(v).field_spots != before) spots.push_back(w.Of(v).field_spot);
    }
    ASSERT_EQ(spots.size(), 4u) << "a new spot after each unit of food";
    for (size_t i = 0; i < spots.size(); ++i) {
        EXPECT_GE(spots[i].x, box.minX + margin);
        EXPECT_LE(spots[i].x, box.maxX - margin);
        EXPECT_GE(spots[i].y, box.minY + margin);
        EXPECT_LE(spots[i].y, box.maxY - margin);
        if (i > 0) {
            EXPECT_NE(spots[i], spots[i - 1]);
        }
    }
    EXPECT_EQ(w.Of(v).state, kGathering) << "it keeps farming while it steps";
    EXPECT_GE(w.Of(v).carried[0], 3);
}

TEST(Farms, ASecondFarmerLeavesAFieldAnotherWorks) {
    LoadSampleTables();
    Field w;
    const Entity first = w.Farmer(14, 20);
    ASSERT_GT(w.Until(first, kGoing, 1000), 0);
    const Entity second = w.Farmer(26, 20);
    w.Step();
    EXPECT_NE(w.Of(second).target, w.farm);
    EXPECT_EQ(w.Of(second).state, kIdle) << "no other resource near";
    EXPECT_EQ(w.Of(first).target, w.farm);
}

TEST(Farms, AFieldThatRunsOutIsDestroyedAndLeavesDeadGround) {
    LoadSampleTables();
    Field w;
    w.r.Get<ECS::Components::Resource>(w.farm).amount = 2;
    const Entity v = w.Farmer(14, 20);
    int ticks = 0;
    while (ticks < 1000 && w.r.Valid(w.farm)) {
        w.Step();
        ++ticks;
    }
    ASSERT_FALSE(w.r.Valid(w.farm));
    EXPECT_EQ(w.grid.GetTile(20, 20).terrain, Core::TerrainType::FarmDead);
    bool notice = false;
    for (const ECS::Events::Event& e : ECS::Events::Read(w.r)->events) notice |= e.kind == ECS::Events::Kind::ResourceExhausted;
    EXPECT_TRUE(notice);
    EXPECT_EQ(w.Of(v).carried[0], 2);
    EXPECT_EQ(w.Of(v).state, kCarrying);
}

} // namespace
