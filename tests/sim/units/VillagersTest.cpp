/*
 * Checks which job a villager takes for a target and which unit an entity is shown as. A target's
 * class is looked up in the tasks of the job units first and its resource kind decides when no
 * task names it; the look-up also reports whether the target must be hunted. The recorded job then
 * leads through a short unit name to a job unit, which is shown if it has an interface card. The
 * last two cases use small tables of their own for situations the shared sample does not hold.
 */
#include "UnitsWorld.h"

#include "sim/art/Animation.h"
#include "sim/Villagers.h"
#include "tests/sim/Tables.h"

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
using ECS::Villagers::JobForTarget;

// One target to be built: unit and kind can each be left out, so the look-up by class and the
// fallback by resource kind can be tried apart.
struct TargetCase {
    const char* what;
    int32_t unit;         // -1: no Identity
    int kind;             // Resource kind, -1 without a Resource
    VillagerJob job;
    bool hunted;
};

// The sample's job units name their targets by class: the lumberjack trees (15), the forager bushes (7),
// the hunter deer (9) and wolves (10) with hunt tasks, the farmer farms (49), the shepherd sheep (58),
// the fisher fish (5), the miners gold (32) and stone (8).
TEST(Villagers, AGatherTargetAsksForTheJobWhoseTaskNamesIt) {
    LoadSampleTables();
    // The kinds are 0 for food, 1 for wood, 2 for gold and 3 for stone. No job unit has a task on
    // the relic, so it serves to show the fallback: with kind 2 it asks for a gold miner, with
    // kind 9 for a forager.
    const TargetCase cases[] = {
        {"tree", kTree, 1, VillagerJob::Lumberjack, false},
        {"gold mine", kGoldMine, 2, VillagerJob::GoldMiner, false},
        {"stone mine", kStoneMine, 3, VillagerJob::StoneMiner, false},
        {"berry bush", kBush, 0, VillagerJob::Forager, false},
        {"deer, hunted", kDeer, 0, VillagerJob::Hunter, true},
        {"wolf, hunted without a Resource", kWolf, -1, VillagerJob::Hunter, true},
        {"sheep", kSheep, 0, VillagerJob::Shepherd, false},
        {"fish", kFish, 0, VillagerJob::Fisher, false},
        {"farm", kFarm, 0, VillagerJob::Farmer, false},
        {"relic holding gold: no task, by its kind", kRelic, 2, VillagerJob::GoldMiner, false},
        {"relic holding food: by its kind", kRelic, 0, VillagerJob::Forager, false},
        {"relic holding stone: by its kind", kRelic, 3, VillagerJob::StoneMiner, false},
        {"a kind beyond the four: forager", kRelic, 9, VillagerJob::Forager, false},
        {"no Identity, wood", -1, 1, VillagerJob::Lumberjack, false},
        {"a soldier: neither task nor Resource", kSpearman, -1, VillagerJob::Plain, false},
        {"nothing at all", -1, -1, VillagerJob::Plain, false},
    };
    World w;
    for (const TargetCase& c : cases) {
        // Made bare and not through the spawn helper, so the entity has exactly the parts its row
        // names; a spawned wolf, for one, would also carry Combat.
        const Entity e = w.r.Create();
        if (c.unit >= 0) w.r.Emplace<Identity>(e, Identity{c.unit});
        if (c.kind >= 0) w.r.Emplace<Resource>(e, Resource{.kind = static_cast<uint8_t>(c.kind), .amount = 50});
        bool hunted = !c.hunted;  // must be written either way
        EXPECT_EQ(JobForTarget(w.r, e, hunted), c.job) << c.what;
        EXPECT_EQ(hunted, c.hunted) << c.what;
    }
    // Starts as true because a null target must still write the flag.
    bool hunted = true;
    EXPECT_EQ(JobForTarget(w.r, ECS::kNull, hunted), VillagerJob::Plain);
    EXPECT_FALSE(hunted);
}

// The job and the female flag reach the entity only in rows with animation set; in the other row
// they mean nothing.
struct ShownCase {
    const char* what;
    int32_t unit;        // -1: no Identity
    bool animation;
    VillagerJob job;
    bool female;
    int32_t shown;
};

TEST(Villagers, AnEntityIsShownAsItsJobUnitWhenThatHasACard) {
    LoadSampleTables();
    // Plain and None keep the entity's own unit, but the value 40 goes through the name look-up
    // and ends at BAS, so the spearman of that row is shown as unit 83 and not as itself.
    const ShownCase cases[] = {
        {"plain villager: its own unit although VMBAS exists", kVillagerF, true, VillagerJob::Plain, true, kVillagerF},
        {"no job recorded", kVillager, true, VillagerJob::None, false, kVillager},
        {"lumberjack", kVillager, true, VillagerJob::Lumberjack, false, kLumberjack},
        {"female lumberjack", kVillagerF, true, VillagerJob::Lumberjack, true, kLumberjack + 1},
        {"forager", kVillager, true, VillagerJob::Forager, false, kForager},
        {"a job above 11 is looked up as BAS", kSpearman, true, static_cast<VillagerJob>(40), false, kVillager},
        {"no Animation", kSpearman, false, VillagerJob::None, false, kSpearman},
        {"no Identity", -1, true, VillagerJob::Plain, false, -1},
    };
    World w;
    for (const ShownCase& c : cases) {
        const Entity e = w.r.Create();
        if (c.unit >= 0) w.r.Emplace<Identity>(e, Identity{c.unit});
        if (c.animation) {
            Animation a;
            a.villagerJob = c.job;
            a.female = c.female ? 1 : 0;
            w.r.Emplace<Animation>(e, a);
        }
        EXPECT_EQ(ECS::Villagers::DisplayUnit(w.r, e), c.shown) << c.what;
    }
}

TEST(Villagers, NamesAndShownJobs) {
    // The name is V, then M or F, then three letters for the job, so a female farmer gives VFFAR.
    // None and the value 12, one past the last job, both give BAS.
    EXPECT_EQ(ECS::Villagers::DatName(VillagerJob::Farmer, true), "VFFAR");
    EXPECT_EQ(ECS::Villagers::DatName(VillagerJob::Repairer, false), "VMREP");
    EXPECT_EQ(ECS::Villagers::DatName(VillagerJob::None, false), "VMBAS");
    EXPECT_EQ(ECS::Villagers::DatName(static_cast<VillagerJob>(12), false), "VMBAS");
    struct Case { uint8_t state, kind, job; VillagerJob shown; };
    // Each row is state, kind, recorded job. States 4 and 5 give builder and repairer whatever the
    // rest says, and 0 and the unknown 6 give plain. In states 1 to 3 a recorded job goes first,
    // as in {2, 0, 6} for the hunter, and otherwise the kind decides, with the forager for an
    // unknown kind such as 7.
    const Case cases[] = {
        {1, 2, 0, VillagerJob::GoldMiner}, {0, 2, 0, VillagerJob::Plain}, {3, 1, 0, VillagerJob::Lumberjack},
        {2, 0, 6, VillagerJob::Hunter},    {4, 2, 6, VillagerJob::Builder}, {5, 0, 0, VillagerJob::Repairer},
        {2, 3, 0, VillagerJob::StoneMiner}, {1, 7, 0, VillagerJob::Forager}, {6, 1, 7, VillagerJob::Plain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ECS::Villagers::JobOf(c.state, c.kind, c.job), c.shown) << int{c.state} << " " << int{c.kind};
}

// Cases the shared sample must not carry: a target two jobs name, and a job unit without a card.
// The job units keep their sample ids, so the per-process job unit caches agree with the sample's.
constexpr const char* kTwoJobsRules = R"(
    "805": {"class": 4, "tasks": [[5, 9, -1, 0, 0.0, 0.3, 0, -1, 1, -1, -1]]},
    "809": {"class": 4, "tasks": [[110, 9, -1, 0, 0.0, 0.4, 0, -1, 1, -1, -1]]},
    "3": {"class": 9}, "811": {"class": 4}, "83": {"class": 4}, "6": {"class": 12})";
// These names tie the rows above to jobs. VMFOR (805) and VMHUN (809) both have a task on class 9,
// the class of unit 3, while unit 6 is of class 12, which no task here names.
constexpr const char* kTwoJobsNames = R"(
    "805": {"id": 805, "name": "VMFOR"}, "809": {"id": 809, "name": "VMHUN"}, "3": {"id": 3, "name": "DEERX"},
    "811": {"id": 811, "name": "VMLUM"}, "83": {"id": 83, "name": "VMBAS"}, "6": {"id": 6, "name": "BOARX"})";

TEST(Villagers, TheJobOrderDecidesATargetTwoJobsName) {
    SimTest::Built tables;
    tables.Rules(kTwoJobsRules);
    tables.Names(kTwoJobsNames);
    World w(tables.Data());
    const Entity deer = w.r.Create();
    w.r.Emplace<Identity>(deer, Identity{3});
    // Set to true beforehand, since the forager's task wins and it is no hunt: the flag must come
    // back false although the hunter's task names the deer too.
    bool hunted = true;
    EXPECT_EQ(JobForTarget(w.r, deer, hunted), VillagerJob::Forager) << "the forager comes before the hunter";
    EXPECT_FALSE(hunted);

    const Entity boar = w.r.Create();
    w.r.Emplace<Identity>(boar, Identity{6});
    EXPECT_EQ(JobForTarget(w.r, boar, hunted), VillagerJob::Plain) << "class 12 is nobody's";
}

TEST(Villagers, AJobUnitWithoutACardShowsTheVillagersOwnUnit) {
    SimTest::Built tables;
    tables.Rules(kTwoJobsRules);
    tables.Names(kTwoJobsNames);
    // Cards exist for 805 and 83 alone, so unit 809 can be found by its name but not shown.
    tables.Cards(R"("805": {"name": "Forager"}, "83": {"name": "Villager"})");
    World w(tables.Data());
    // Makes a fresh villager for each job, so no answer can depend on the job asked about before.
    auto shown = [&](VillagerJob job) {
        const Entity e = w.r.Create();
        w.r.Emplace<Identity>(e, Identity{kVillager});
        Animation a;
        a.villagerJob = job;
        w.r.Emplace<Animation>(e, a);
        return ECS::Villagers::DisplayUnit(w.r, e);
    };
    EXPECT_EQ(shown(VillagerJob::Forager), kForager);
    EXPECT_EQ(shown(VillagerJob::Hunter), kVillager) << "VMHUN exists but has no card";
    EXPECT_EQ(shown(VillagerJob::Shepherd), kVillager) << "no VMSHE at all";
}

} // namespace
