/*
 * Drives whole simulation steps and checks what workers do: raising sites, gathering, hunting,
 * delivering, farming, repairing, and obeying work orders. A case usually sets up a small map,
 * gives an order or writes a worker's state directly, steps until the state changes, and compares
 * ticks, loads and stocks with worked numbers. A worker passes from going to gathering to carrying
 * and back, and several cases start in the middle of that round to reach one transition quickly.
 * Where timing counts, villagers are placed beside their work, since a walk would add ticks to the
 * result.
 */
#include "UnitsWorld.h"

#include "core/ConfigManager.h"
#include "core/FixedMath.h"
#include "sim/art/Animation.h"
#include "sim/units/Felling.h"
#include "sim/units/Mortality.h"
#include "sim/units/Repairs.h"
#include "sim/buildings/Walls.h"
#include "sim/Villagers.h"
#include "sim/sight/Vision.h"

#include <algorithm>
#include <vector>

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
using Core::ResourceType;

constexpr int32_t kWorkersTownCentre = 109, kWorkersLumberCamp = 562, kWorkersMill = 68, kWorkersHouse = 70, kWorkersRam = 35, kWorkersStump = 834, kWorkersRepairer = 819;
// These must stay equal to the numbers kept in the worker's state field, because the tests compare
// them directly.
constexpr uint8_t kIdle = 0, kGoing = 1, kGathering = 2, kCarrying = 3, kBuilding = 4, kRepairing = 5;

// Loads into the process-wide configuration, apart from the sample tables. The captured output has
// to be released before the assertion, which would otherwise return with the capture still
// running.
void WorkersLoadTerrainArt() {
    testing::internal::CaptureStdout();
    const bool ok = Core::ConfigManager::Get().LoadTerrainData(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/terrain.json");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);
}

// A world whose steps run the whole tick, with map objects as map generation leaves them (no Health).
struct Work : World {
    explicit Work(int size = 48) : World(size) {}

    // One tick is one update of the fixed step length. The worked numbers in this file rest on 16
    // ms: 0.25 a second, for example, is raw 17179869 a tick, which is 0.004.
    void Step(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) sim->Update(ECS::kStepMs);
    }
    // Made by nature, player 0. A spawned unit comes with Health, which is taken off again before
    // the resource is put on.
    Entity Object(int32_t unit, uint8_t kind, int32_t amount, Vector2D at) {
        const Entity e = Spawn(unit, 0, at);
        r.Remove<Health>(e);
        // The component needs its full name here because the base world has a member function
        // called Resource that hides it.
        r.Emplace<ECS::Components::Resource>(e, ECS::Components::Resource{.kind = kind, .amount = amount});
        return e;
    }
    Entity Object(int32_t unit, uint8_t kind, int32_t amount, int64_t x, int64_t y) { return Object(unit, kind, amount, At(x, y)); }
    // The reference leads into packed storage, where removals move entries, so fetch it again
    // after a step and do not hold on to it.
    Worker& Of(Entity e) { return r.Get<Worker>(e); }
    // Runs until the worker's state differs from `state`, at most `limit` ticks; the ticks taken.
    int Until(Entity e, uint8_t state, int limit) {
        // The step comes before the look, so a worker that has already left the state gives 1 and
        // not 0. Callers check for more than 0 because running out of ticks gives -1.
        for (int t = 1; t <= limit; ++t) {
            Step();
            if (Of(e).state != state) return t;
        }
        return -1;
    }
    // Both corners are included, so equal corners turn a single tile to water.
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
    // Ten seconds are 625 ticks of 16 ms, and one builder is expected to need 626. Two work at (2
    // + 2) / 3 = 4/3 of that pace, 468.75 ticks, so 469. Three work at 5/3, which is 375 exactly,
    // and the count is again one higher at 376.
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
        // Written before the site is placed; the row belongs to player 1, who also owns the site
        // and the builders.
        w.RulesCopy(kWorkersHouse).train_time = 10;
        // The toggle is a mask with one bit for each player, so bit 1 stands for player 1.
        if (c.aegis) ECS::Cheats::TogglesOf(w.r).instantBuild |= static_cast<uint16_t>(1u << 1);
        const Entity site = ECS::Buildings::Place(w.r, w.grid, kWorkersHouse, 1, 20, 20, false);
        ASSERT_NE(site, ECS::kNull);
        std::vector<Entity> builders;
        for (int i = 0; i < c.builders; ++i) {
            const Entity b = w.Spawn(kVillager, 1, spots[i]);
            ECS::Orders::PutToWork(w.r, b, site);
            // The crew's pace depends on who is marked as working. Setting the mark by hand makes
            // the first tick count the full crew, and the figures of 469 and 376 rest on that.
            w.Of(b).working = c.atWorkFromTheStart ? 1 : 0;
            builders.push_back(b);
        }
        int ticks = 0;
        // The bound ends the loop when progress stalls, and the count of 2000 then fails the
        // comparison below.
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
    const Entity site = ECS::Buildings::Place(w.r, w.grid, kWorkersHouse, 1, 20, 20, false);
    const Entity b = w.Spawn(kVillager, 1, Quarter(83, 80));
    ECS::Orders::PutToWork(w.r, b, site);
    // Five ticks and not one, so a notice raised again on a later tick would be counted as well.
    w.Step(5);
    int begun = 0;
    for (const ECS::Events::Event& e : ECS::Events::Read(w.r)->events)
        if (e.kind == ECS::Events::Kind::ConstructionBegun) {
            ++begun;
            EXPECT_EQ(e.entity, site);
            EXPECT_EQ(e.value, kWorkersHouse);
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
    // At one unit a second, 62.5 ticks make a unit, so it comes on the 63rd. Raw 2684354560 is
    // 0.625, and ten units at that rate take 16 seconds or 1000 ticks. The gain of 0.01 a tick is
    // cut to raw 42949672, so 1000 ticks fall just short of ten and one more is needed.
    const Case cases[] = {
        {"no rules for the job: one unit a second, the first on the 63rd tick", false, 0, 1, 63},
        {"work value 0.625 and no work rate: ten units in 1001 ticks", true, 2684354560ll, 10, 1001},
    };
    for (const Case& c : cases) {
        Work w;
        Core::Rules::UnitRules& forager = w.RulesCopy(kForager);
        // Marks the row as absent while its contents stay, so the gatherer has to fall back on one
        // unit a second.
        if (!c.rules) forager.present = 0;
        // Every listed task gets the value, so it does not matter which of them names the bush.
        for (int i = 0; i < forager.task_count; ++i) forager.tasks[static_cast<size_t>(i)].WorkValue1 = Fixed32::FromRaw(c.workValue);
        // A work rate of zero must not be multiplied in: the second case still gains 0.625 a
        // second.
        forager.work_rate = Fixed32{};
        const Entity bush = w.Object(kBush, 0, 100, 20, 20);
        // At (20.75, 20) the villager already stands within reach of the bush at (20, 20), so the
        // first step changes its state without a walk.
        const Entity v = w.Spawn(kVillager, 1, Quarter(83, 80));
        ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, bush));
        EXPECT_EQ(w.Of(v).job, static_cast<uint8_t>(VillagerJob::Forager));
        w.Step();
        ASSERT_EQ(w.Of(v).state, kGathering) << c.what << ": already in reach";
        // Counts the arrival step already made, which is taken off again in the comparison below.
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
    // The bush has 3 food left and a villager carries 10. From 5 the load grows to 8 and there is
    // room to go on; from 7 it grows to 10 and the worker must go home.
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
        // One raw step below 5, so the next tick's gain makes five whole units while the bush
        // holds 3. The load may grow by 3 only.
        w.Of(v).gather_progress = Fixed32::FromInt(5) - Fixed32::FromRaw(1);
        w.Step();
        EXPECT_FALSE(w.r.Valid(bush)) << c.what << ": exhausted in that tick";
        EXPECT_EQ(w.Of(v).carried[0], c.carriedAfter) << c.what;
        EXPECT_EQ(w.Of(v).state, c.next) << c.what;
        // In the full row the worker has the other bush as its target while it is still carrying
        // the load home. Without another bush the target is null.
        EXPECT_EQ(w.Of(v).target, other) << c.what;
    }
}

// A tree deep in a wood cannot be stood beside: the lumberjack sent to it takes the nearest tree it can
// reach, for a wood one and two trees deep round the one named.
TEST(Gathering, ALumberjackSentIntoAWoodCutsItsEdge) {
    LoadSampleTables();
    WorkersLoadTerrainArt();
    // Depth 1 gives a block of 9 trees and depth 2 one of 25, both round the tree at (20, 20).
    for (const int depth : {1, 2}) {
        Work w;
        std::vector<Entity> wood;
        Entity inner = ECS::kNull;
        for (int y = 20 - depth; y <= 20 + depth; ++y)
            for (int x = 20 - depth; x <= 20 + depth; ++x) {
                const Entity tree = w.Object(kTree, 1, 100, x, y);
                // Its tile blocked, as the map's trees stand.
                w.grid.SetWalkable(x, y, false);
                w.grid.tiles[static_cast<size_t>(x + y * w.grid.width)].tree = 1;
                if (x == 20 && y == 20) inner = tree;
                // Keeps the outer ring alone, 8 trees or 16. These are the ones that open ground
                // touches.
                if (x == 20 - depth || x == 20 + depth || y == 20 - depth || y == 20 + depth) wood.push_back(tree);
            }
        const Entity v = w.Spawn(kVillager, 1, 10, 20);
        ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, inner)) << depth;
        // About 20 seconds, which covers the walk of some eight tiles and the choice of another
        // tree.
        w.Step(1240);
        EXPECT_EQ(w.Of(v).state, kGathering) << "a wood " << depth << " deep";
        // Any tree of the ring will do, since the exact choice depends on the way the villager
        // comes.
        EXPECT_NE(std::find(wood.begin(), wood.end(), w.Of(v).target), wood.end())
            << "a wood " << depth << " deep: the lumberjack works no tree of its edge";
    }
}

// A felled tree runs out under the lumberjack and leaves its stump; the lumberjack carries its wood on.
TEST(Gathering, ALumberjackFellsTheTreeAndItsStumpStaysWhenItRunsOut) {
    LoadSampleTables();
    WorkersLoadTerrainArt();
    Work w;
    // Four wood is less than a full load of 10, so the tree gives out before the lumberjack has to
    // leave it.
    const Entity tree = w.Object(kTree, 1, 4, 20, 20);
    ASSERT_TRUE(ECS::Felling::Standing(w.r, tree));
    const Entity camp = w.Building(kWorkersLumberCamp, 1, 26, 20);
    const Entity v = w.Spawn(kVillager, 1, Quarter(83, 80));
    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, tree));
    // The first steps bring the worker into the gathering state, but a standing tree yields
    // nothing: the felling mark is set and the load stays at 0.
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
    // The stump is a new entity whose number the test cannot know, so it is looked for among the
    // corpses by the picture of the stump unit.
    Entity stump = ECS::kNull;
    for (Entity e : w.r.View<Corpse, Sprite>())
        if (w.r.Get<Sprite>(e).art == Core::ConfigManager::Get().GetObjectArt(kWorkersStump).slp) stump = e;
    ASSERT_NE(stump, ECS::kNull);
    EXPECT_EQ(w.Position(stump), At(20, 20));
    EXPECT_EQ(w.Of(v).state, kCarrying);
    // Read before the load arrives, so the rise of exactly 4 shows that nothing was lost between
    // the tree and the camp.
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
// Hunting: the villager's combat kills the animal; the carcass it leaves holds the animal's food, the
// hunter gathers it under the hunter's rules while it decays, and carries it home.
// ---------------------------------------------------------------------------------------------------

TEST(Hunting, AVillagerKillsADeerAndGathersAndDeliversItsCarcass) {
    LoadSampleTables();
    constexpr int32_t kDeerRemains = 848;
    Work w;
    const Entity centre = w.Building(kWorkersTownCentre, 1, 36, 20);
    const Entity deer = w.Spawn(kDeer, 0, 20, 20);
    // Spawning gives the deer no food; the amount put on here is what its carcass must hold later.
    w.r.Emplace<ECS::Components::Resource>(deer, ECS::Components::Resource{.kind = 0, .amount = 140});  // the sample's deer
    const Entity v = w.Spawn(kVillager, 1, 14, 20);
    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, deer));
    EXPECT_EQ(w.Of(v).job, static_cast<uint8_t>(VillagerJob::Hunter));
    // One step turns the order into a hunt: the deer is noted as hunted and also becomes the
    // target of the villager's Combat, which does the killing.
    w.Step();
    EXPECT_EQ(w.Of(v).hunted, deer);
    ASSERT_TRUE(w.r.Has<Combat>(v));
    EXPECT_EQ(w.r.Get<Combat>(v).target, deer) << "the hunt goes through the villager's combat";

    // The chase: the deer flees once struck; the hunter never gives it up.
    int laid = 0;
    // Starts at 2 because one step has been made. The chase ends when the worker's target is a
    // corpse, and until then the villager must stay in the going state on every tick.
    for (int t = 2; t <= 4000 && laid == 0; ++t) {
        w.Step();
        const Entity target = w.Of(v).target;
        if (w.r.Valid(target) && w.r.Has<Corpse>(target)) {
            laid = t;
        } else {
            ASSERT_EQ(w.Of(v).state, kGoing) << "tick " << t;
        }
    }
    ASSERT_GT(laid, 0) << "the deer was never killed";
    // The carcass is an entity of its own that the worker has been turned to; the deer's number is
    // no longer valid.
    const Entity carcass = w.Of(v).target;
    EXPECT_FALSE(w.r.Valid(deer));
    EXPECT_EQ(w.r.Get<Identity>(carcass).unit, kDeerRemains);
    EXPECT_EQ(w.r.Get<Corpse>(carcass).sourceUnit, kDeer);
    EXPECT_EQ(w.r.Get<ECS::Components::Resource>(carcass).amount, 140);
    EXPECT_EQ(w.r.Get<ECS::Components::Resource>(carcass).kind, 0);

    // The hunter's meat rate of 0.41 a second gains raw 28174985 a tick: ten units take 1525 ticks.
    const int arrived = w.Until(v, kGoing, 200);
    ASSERT_GT(arrived, 0);
    ASSERT_EQ(w.Of(v).state, kGathering);
    EXPECT_EQ(w.Of(v).job, static_cast<uint8_t>(VillagerJob::Hunter));
    // Ten units need 42949672960 / 28174985, about 1524.4 ticks, which gives 1525 whole ones.
    const int gathered = w.Until(v, kGathering, 3000);
    EXPECT_EQ(gathered, 1525);
    EXPECT_EQ(w.Of(v).state, kCarrying);
    EXPECT_EQ(w.Of(v).carried[0], 10);
    // A decay of 0.25 food a second takes raw 17179869 a stage, counted from the stage that laid it.
    const int64_t stages = arrived + gathered + 1;
    // The shift by 32 bits keeps the whole units lost. After 1600 stages, for example, 1600 x
    // 0.004 = 6.4 food would have decayed, and 6 are taken off along with the 10 gathered.
    EXPECT_EQ(w.r.Get<ECS::Components::Resource>(carcass).amount, 140 - 10 - ((stages * 17179869) >> 32));

    ECS::Players::Player& player = *ECS::Players::Find(w.r, 1);
    // Slot 0 is the food in stock and slot 166 the food gathered in total. A delivery has to raise
    // both by the same 10.
    const Fixed32 food = ECS::Players::Resource(player, 0), gatheredFood = ECS::Players::Resource(player, 166);
    // More than one tick is asked for, since a delivery on the first would mean that no way was
    // walked.
    ASSERT_GT(w.Until(v, kCarrying, 3000), 1) << "a walk to the town centre";
    EXPECT_EQ(ECS::Players::Resource(player, 0), food + Fixed32::FromInt(10));
    EXPECT_EQ(ECS::Players::Resource(player, 166), gatheredFood + Fixed32::FromInt(10));
    EXPECT_EQ(w.Of(v).delivered, 10);
    EXPECT_EQ(w.Of(v).state, kGoing) << "back to the carcass";
    EXPECT_EQ(w.Of(v).target, carcass);
    EXPECT_TRUE(w.r.Valid(centre));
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
        // The water runs over the full height of the map, so no way leads round it.
        w.Water(16, 0, 23, 47);
        w.Building(kWorkersTownCentre, 1, 28, 10);
        w.Building(kWorkersTownCentre, 1, 30, 24);
        w.Building(kWorkersLumberCamp, 1, 26, 12);
        const Entity camp = c.islandCamp ? w.Building(kWorkersLumberCamp, 1, 3, 40) : ECS::kNull;
        // The mainland camp is about 13 tiles away and the island camp more than 30, so a choice
        // by distance alone would pick the wrong one.
        const Entity v = w.Spawn(kVillager, 1, 13, 10);
        // The load and the state are written directly, which starts the worker at the search for a
        // drop site without a gathering phase. With no target to return to, it ends idle.
        w.Of(v).carried[1] = 10;
        w.Of(v).state = kCarrying;
        w.Step();
        // The camp is null in the second row, so the same line demands that no site at all is
        // chosen there.
        EXPECT_EQ(w.Of(v).drop_site, camp) << c.what;
        const int ticks = w.Until(v, kCarrying, 3000);
        EXPECT_GT(ticks, 0) << c.what;
        EXPECT_EQ(w.Of(v).state, c.end) << c.what;
        EXPECT_EQ(w.Of(v).carried[1], c.carried) << c.what;
        EXPECT_EQ(w.Of(v).drop_site, ECS::kNull) << c.what;
    }
}

// A camp whose ground is water up to its far edge: land of the carrier's region touches the tiles round
// its footprint, so the search takes it, but no spot round it can be stood on. The carrier passes it and
// every nearer site over, and takes the next one beyond it, or ends idle with its load.
TEST(Delivery, ASiteWithNoStandingSpotIsPassedOverByDistance) {
    LoadSampleTables();
    struct Case { const char* what; bool fartherCamp; int carried; };
    const Case cases[] = {
        {"a farther camp takes the load", true, 0},
        {"no other site: idle with the load", false, 10},
    };
    for (const Case& c : cases) {
        Work w;
        // The camp's box is 18.5 .. 20.5 and its spots lie 0.2 beyond, on tiles 18 to 21: all water. The
        // tiles round its footprint reach to 22, which is land.
        w.Water(18, 18, 21, 21);
        const Entity moated = w.Building(kWorkersLumberCamp, 1, 20, 20);
        const Entity farther = c.fartherCamp ? w.Building(kWorkersLumberCamp, 1, 34, 20) : ECS::kNull;
        // Ten tiles west of the moated camp and 24 west of the farther one, so the moated camp is
        // tried first.
        const Entity v = w.Spawn(kVillager, 1, 10, 20);
        w.Of(v).carried[1] = 10;
        w.Of(v).state = kCarrying;
        const int64_t wood = ECS::Players::Stock(*ECS::Players::Find(w.r, 1), ResourceType::Wood);
        w.Step();
        EXPECT_EQ(w.Of(v).drop_site, ECS::kNull) << c.what << ": the moated camp is given up at once";
        // The distance given up on, from x = 10 to x = 20, is remembered. The next search looks
        // beyond it and so cannot come back to the same camp.
        EXPECT_EQ(w.Of(v).skip_distance, Fixed32::FromInt(10)) << c.what << ": its distance";
        EXPECT_EQ(w.Of(v).state, kCarrying) << c.what;
        // Giving up and choosing anew take a step each; the worker stays in the carrying state in
        // between.
        w.Step();
        EXPECT_EQ(w.Of(v).drop_site, farther) << c.what;
        EXPECT_GT(w.Until(v, kCarrying, 3000), 0) << c.what;
        EXPECT_EQ(w.Of(v).state, kIdle) << c.what;
        EXPECT_EQ(w.Of(v).carried[1], c.carried) << c.what;
        // With the farther camp the stock grows by 10 - 0 = 10, and without it by 10 - 10 = 0.
        EXPECT_EQ(ECS::Players::Stock(*ECS::Players::Find(w.r, 1), ResourceType::Wood), wood + 10 - c.carried) << c.what;
        EXPECT_TRUE(w.r.Valid(moated));
    }
}

TEST(Delivery, ASiteHandsInOnlyWhatItTakesAndTheWorkerGoesBack) {
    LoadSampleTables();
    Work w;
    const Entity bush = w.Object(kBush, 0, 100, 14, 20);
    w.Building(kWorkersLumberCamp, 1, 20, 20);
    const Entity v = w.Spawn(kVillager, 1, 16, 20);
    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, bush));
    ECS::Players::Player& player = *ECS::Players::Find(w.r, 1);
    const int64_t wood = ECS::Players::Stock(player, ResourceType::Wood), food = ECS::Players::Stock(player, ResourceType::Food);
    // The places follow the resource kinds, so this is 3 food and 5 wood, a mixed load for a camp
    // that takes wood.
    w.Of(v).carried = {3, 5, 0, 0};
    w.Of(v).state = kCarrying;
    ASSERT_GT(w.Until(v, kCarrying, 1000), 0);
    EXPECT_EQ(w.Of(v).carried, (std::array<int32_t, 4>{3, 0, 0, 0})) << "the camp takes no food";
    EXPECT_EQ(ECS::Players::Stock(player, ResourceType::Wood), wood + 5);
    EXPECT_EQ(ECS::Players::Stock(player, ResourceType::Food), food);
    EXPECT_EQ(w.Of(v).state, kGoing) << "back to its bush";
    EXPECT_EQ(w.Of(v).target, bush);
    // The tally counts the 5 wood handed in and not the 3 food that stay with the worker.
    EXPECT_EQ(w.Of(v).delivered, 5);
}

TEST(Delivery, ADropOffOrderHandsInEvenHalfAUnitAndLeavesTheWorkerIdle) {
    LoadSampleTables();
    Work w;
    const Entity centre = w.Building(kWorkersTownCentre, 1, 24, 20);
    const Entity v = w.Spawn(kVillager, 1, 14, 20);
    w.Of(v).kind = 0;
    // Half a unit of food still in progress; nothing is in the carried load itself. An ordinary
    // count of whole units would have nothing to deliver here.
    w.Of(v).gather_progress = Fixed32::FromRaw(1ll << 31);
    ECS::Players::Player& player = *ECS::Players::Find(w.r, 1);
    const Fixed32 food = ECS::Players::Resource(player, 0);
    w.Run(Core::DropOffCommand{ECS::RawOf(v), ECS::RawOf(centre), 1});
    ASSERT_EQ(w.Of(v).state, kCarrying);
    // This mark tells an ordered delivery from one at the end of gathering: the worker stops
    // afterwards. It must be cleared on arrival, or the next delivery would count as ordered too.
    EXPECT_EQ(w.Of(v).drop_ordered, 1);
    ASSERT_GT(w.Until(v, kCarrying, 1000), 0);
    EXPECT_EQ(w.Of(v).state, kIdle);
    EXPECT_EQ(w.Of(v).drop_ordered, 0);
    EXPECT_EQ(w.Of(v).gather_progress, Fixed32{});
    EXPECT_EQ(ECS::Players::Resource(player, 0), food + Fixed32::FromRaw(1ll << 31));
    // Compared with the bare half unit, since no food has been gathered in this world before.
    EXPECT_EQ(ECS::Players::Resource(player, 166), Fixed32::FromRaw(1ll << 31)) << "the food gathered statistic";
}

TEST(Delivery, ADropOffOrderToASiteThatTakesNothingOfTheLoadChangesNothing) {
    LoadSampleTables();
    // The owner belongs to the site, the player is the one stamped on the command. The villager is
    // player 1's in every row, so the last row has player 2 commanding it.
    struct Case { const char* what; int32_t site; uint8_t owner; uint8_t player; bool takes; };
    const Case cases[] = {
        {"own town centre", kWorkersTownCentre, 1, 1, true},
        {"another player's town centre", kWorkersTownCentre, 2, 1, false},
        {"a mill for a load of wood", kWorkersMill, 1, 1, false},
        {"stamped with another player", kWorkersTownCentre, 1, 2, false},
    };
    for (const Case& c : cases) {
        Work w;
        const Entity site = w.Building(c.site, c.owner, 24, 20);
        const Entity v = w.Spawn(kVillager, 1, 14, 20);
        w.Of(v).carried[1] = 4;
        // Taken after the load is set, so that the command alone can make a difference.
        const uint64_t before = w.Image();
        w.Run(Core::DropOffCommand{ECS::RawOf(v), ECS::RawOf(site), c.player});
        // The image has to change in the accepted row and stay equal in the refused ones; one
        // comparison covers both.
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
    // Stops as soon as all three are at work. If they are not within 600 ticks, the assertion
    // after the loop ends the test.
    for (int t = 0; t < 600; ++t) {
        w.Step();
        if (w.Of(crew[0]).state == kGathering && w.Of(crew[1]).state == kGathering && w.Of(crew[2]).state == kGathering) break;
    }
    for (Entity v : crew) ASSERT_EQ(w.Of(v).state, kGathering);
    // Two radii, the distance at which two villagers just touch. The comparison allows raw 2^20
    // less, which is 1/4096 of a tile, for rounding in the root.
    const Fixed32 spacing = Fixed32::FromRaw(ECS::Navigation::RadiusOf(w.r, crew[0]).raw * 2);
    for (size_t i = 0; i < crew.size(); ++i)
        for (size_t j = i + 1; j < crew.size(); ++j) {
            const Vector2D a = w.Position(crew[i]), b = w.Position(crew[j]);
            const Fixed32 dx = a.x - b.x, dy = a.y - b.y;
            EXPECT_GE(Core::FixedMath::Sqrt(dx * dx + dy * dy), spacing - Fixed32::FromRaw(1 << 20)) << i << " and " << j;
        }
}

// A mine ringed by water but for its two diagonal corner tiles: room for two workers, one in each corner.
// A third worker finds every spot taken: it waits by the mine, keeping its target, until one is free.
TEST(Crews, AThirdWorkerWithNoRoomWaitsAndKeepsItsTarget) {
    LoadSampleTables();
    Work w;
    // Of the eight tiles round the mine, these six become water, which leaves (19, 19) and (21,
    // 21).
    for (const auto& [x, y] : {std::pair{20, 19}, {21, 19}, {19, 20}, {21, 20}, {19, 21}, {20, 21}}) w.Water(x, y, x, y);
    const Entity mine = w.Object(kGoldMine, 2, 800, 20, 20);
    // They come from opposite sides, so each has a different free corner nearest to it.
    const Entity first = w.Spawn(kVillager, 1, 14, 14), second = w.Spawn(kVillager, 1, 26, 26);
    for (Entity v : {first, second}) ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, mine));
    for (int t = 0; t < 1000 && !(w.Of(first).state == kGathering && w.Of(second).state == kGathering); ++t) w.Step();
    ASSERT_EQ(w.Of(first).state, kGathering);
    ASSERT_EQ(w.Of(second).state, kGathering);

    const Entity third = w.Spawn(kVillager, 1, 14, 26);
    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, third, mine));
    // Nearly 13 seconds, long enough to walk up and then go on waiting; a worker that gives up
    // after a while would be caught.
    w.Step(800);
    EXPECT_EQ(w.Of(third).state, kGoing) << "it neither works nor gives up";
    EXPECT_EQ(w.Of(third).target, mine);
    // A path may still be there, but it must have no waypoint left to walk to.
    EXPECT_FALSE(w.r.Has<Path>(third) && w.r.Get<Path>(third).next < w.r.Get<Path>(third).waypoints.size())
        << "it stands and waits";
    EXPECT_EQ(w.Of(first).state, kGathering);
    EXPECT_EQ(w.Of(second).state, kGathering);

    // The first worker is called away: its corner is free, and the waiting worker takes it.
    ECS::Orders::DropCurrentJob(w.r, first);
    // Dropping the job does not move the worker, so it is also set down elsewhere; its body would
    // otherwise still fill the corner.
    w.r.Get<Transform>(first) = Transform{At(5, 5), At(5, 5)};
    EXPECT_GT(w.Until(third, kGoing, 600), 0);
    EXPECT_EQ(w.Of(third).state, kGathering);
}

// Two workers whose bush is gone turn to the next one in the same pass: the one stepped first joins that
// crew during the pass, and the other, choosing its spot later in the pass, keeps clear of where it walks.
TEST(Crews, AWorkerThatJoinsACrewDuringThePassIsKeptClearOf) {
    LoadSampleTables();
    Work w;
    const Entity gone = w.Object(kBush, 0, 50, 20, 20);
    const Entity next = w.Object(kBush, 0, 50, 20, 23);
    const Entity first = w.Spawn(kVillager, 1, Quarter(80, 84));
    const Entity second = w.Spawn(kVillager, 1, Quarter(81, 84));
    for (Entity v : {first, second}) ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, gone));
    // The bush goes after both orders and before the step, so both workers find their target
    // missing in the same pass.
    w.r.Destroy(gone);
    w.Step();
    // Gives the place a worker is heading for: the path's destination if one is set, otherwise the
    // last waypoint. Without a path it reports the failure and returns the worker's position, so
    // nothing is read through a null pointer.
    auto goal = [&](Entity v) {
        const Path* path = w.r.TryGet<Path>(v);
        EXPECT_TRUE(path && !path->waypoints.empty());
        return !path || path->waypoints.empty() ? w.Position(v) : path->destinationSet ? path->destination : path->waypoints.back();
    };
    for (Entity v : {first, second}) {
        EXPECT_EQ(w.Of(v).target, next);
        EXPECT_EQ(w.Of(v).state, kGoing);
    }
    // The goals are compared and not the positions, since after one step both workers have hardly
    // moved.
    const Vector2D a = goal(first), b = goal(second);
    const Fixed32 dx = a.x - b.x, dy = a.y - b.y;
    const Fixed32 spacing = Fixed32::FromRaw(ECS::Navigation::RadiusOf(w.r, first).raw * 2);
    EXPECT_GE(Core::FixedMath::Sqrt(dx * dx + dy * dy), spacing - Fixed32::FromRaw(1 << 20));
}

// And one that leaves a crew during the pass is no longer of it: a worker arriving on the very spot a full
// gatherer is leaving starts work there in the same pass, not crowded by it.
TEST(Crews, AWorkerThatLeavesACrewDuringThePassNoLongerCrowdsIt) {
    LoadSampleTables();
    Work w;
    const Entity bush = w.Object(kBush, 0, 50, 20, 20);
    // The pass walks the workers from the last made: the one arriving steps after the one leaving.
    const Entity arriving = w.Spawn(kVillager, 1, 5, 5);
    const Entity full = w.Spawn(kVillager, 1, Quarter(83, 80));
    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, full, bush));
    w.Step();
    ASSERT_EQ(w.Of(full).state, kGathering);
    // One unit short of full and one raw step short of that unit, so the next tick fills the load
    // and makes the worker leave.
    w.Of(full).carried[0] = w.Of(full).capacity - 1;
    w.Of(full).gather_progress = Fixed32::FromInt(1) - Fixed32::FromRaw(1);
    // Both workers now share one spot. If the leaving one still counted as part of the crew, the
    // arriving one would find the place taken and remain in the going state.
    w.r.Get<Transform>(arriving) = Transform{w.Position(full), w.Position(full)};
    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, arriving, bush));
    w.Step();
    ASSERT_EQ(w.Of(full).state, kCarrying);
    EXPECT_EQ(w.Of(arriving).state, kGathering);
}

// Each pass starts its crew lists afresh: a forager going to and fro between its bush and the mill for
// hundreds of ticks leaves them holding no more than one entry per worker.
TEST(Crews, TheCrewListsDoNotGrowWithTheGame) {
    LoadSampleTables();
    Work w;
    ECS::Cheats::TogglesOf(w.r).instantBuild |= static_cast<uint16_t>(1u << 1);  // a full load in one tick
    // Far more food than the run can use up, so the bush lasts and the going to and fro does not
    // stop.
    const Entity bush = w.Object(kBush, 0, 5000, 17, 20);
    w.Building(kWorkersMill, 1, 20, 20);
    const Entity v = w.Spawn(kVillager, 1, 16, 20);
    // An idle second villager makes two workers in all, which is where the limit of 2 entries
    // below comes from.
    w.Spawn(kVillager, 1, 30, 30);
    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, bush));
    w.Step(600);
    // At least three loads of 10, which makes sure that the worker joined and left its crew
    // several times before the lists are measured.
    EXPECT_GE(w.Of(v).delivered, 30) << "it went to and fro";
    const ECS::Systems::WorkerSystem::Scratch* lists = w.r.Ctx().Find<ECS::Systems::WorkerSystem::Scratch>();
    ASSERT_NE(lists, nullptr);
    EXPECT_LE(lists->crews.size(), 2u);
    EXPECT_LE(lists->changes.size(), 2u);
}

// A world with a finished farm of player 1 at (20, 20), ready to be worked.
struct Field : Work {
    Entity farm = ECS::kNull;
    Field() {
        WorkersLoadTerrainArt();
        // The base world was made before the terrain art was loaded, so it has to be given the
        // tables again before the farm is placed on them.
        Retable();
        farm = ECS::Buildings::Place(r, grid, kFarm, 1, 20, 20, true);
        EXPECT_NE(farm, ECS::kNull);
    }
    // The order is expected to succeed even when the field is taken; whether the farmer keeps the
    // field is settled in the steps that follow.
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
    const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(ECS::Data::Of(w.r), w.Position(w.farm), kFarm);
    // Raw 1288490188 is just under 0.3 tiles, the strip along the edge that the spots have to keep
    // clear of.
    const Fixed32 margin = Fixed32::FromRaw(1288490188);
    std::vector<Vector2D> spots;
    for (int t = 0; t < 2000 && spots.size() < 4; ++t) {
        // A change of this counter marks a new spot, so the loop notes each one once however many
        // ticks the farmer spends on it.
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
        // Neighbouring spots have to differ; that a spot comes back later is not ruled out.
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
    // The first farmer must be at work before the second is sent, or the field would not yet count
    // as taken.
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
    // Cut down from 175 so that the field runs out within the bound and well before the farmer's
    // load of 10 is full.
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
    // The farmer takes both units home although it has room for more, as no other food is near.
    EXPECT_EQ(w.Of(v).carried[0], 2);
    EXPECT_EQ(w.Of(v).state, kCarrying);
}

// ---------------------------------------------------------------------------------------------------
// Repairing: n repairers together mend (n + 1) / 2 times one's rate (12.5 hit points a second for the
// sample repairer), a unit that is no building at a quarter of it; each hit point costs half the unit's
// price per hit point.
// ---------------------------------------------------------------------------------------------------

TEST(Repairing, HitPointsMendedInAHundredTicks) {
    LoadSampleTables();
    struct Case { const char* what; bool ram; int repairers; int mended; };
    // A hundred ticks are 1.6 seconds, and 12.5 points a second make 20 of them. Two repairers
    // work at (2 + 1) / 2 = 1.5 times that, 30 points, and the ram gets a quarter, 5 points.
    const Case cases[] = {
        {"one villager at a camp", false, 1, 20},
        {"two villagers at a camp: one and a half times", false, 2, 30},
        {"a siege engine: a quarter", true, 1, 5},
    };
    for (const Case& c : cases) {
        Work w;
        Core::Rules::UnitRules& repairer = w.RulesCopy(kWorkersRepairer);
        Core::Rules::UnitTask rams;
        rams.ActionType = 106;
        rams.ClassID = Core::Rules::Unit(kWorkersRam)->unit_class;
        // The slot is chosen with the old count and the count then grows by one, which puts the
        // task just behind the listed ones and makes it one of them.
        repairer.tasks[static_cast<size_t>(repairer.task_count++)] = rams;
        const Entity site = c.ram ? w.Spawn(kWorkersRam, 1, 20, 20) : w.Building(kWorkersLumberCamp, 1, 20, 20);
        Health& health = w.r.Get<Health>(site);
        health.maximum = 1000;
        health.hitPoints = 500;
        // The ram's spots are half a tile to either side of its centre. The camp is larger, so its
        // repairers stand 0.75 tiles east of its centre line.
        const Vector2D spots[] = {c.ram ? Quarter(82, 80) : Quarter(83, 76), c.ram ? Quarter(78, 80) : Quarter(83, 80)};
        std::vector<Entity> crew;
        for (int i = 0; i < c.repairers; ++i) {
            crew.push_back(w.Spawn(kVillager, 1, spots[i]));
            ASSERT_TRUE(ECS::Repairs::CanRepair(w.r, crew.back(), site)) << c.what;
            ECS::Orders::Repair(w.r, crew.back(), site);
            // As with builders, the mark counts the whole crew from the first tick; without it the
            // second repairer would add to the pace later.
            w.Of(crew.back()).working = 1;
        }
        w.Step(100);
        for (Entity v : crew) EXPECT_EQ(w.Of(v).state, kRepairing) << c.what;
        EXPECT_EQ(w.r.Get<Health>(site).hitPoints, 500 + c.mended) << c.what;
    }
}

TEST(Repairing, TheOwnerPaysEachHitPointAndAShortStockStopsTheRepair) {
    LoadSampleTables();
    struct Case { const char* what; Fixed32 wood; int mended; uint8_t state; };
    // The camp costs 100 wood for 1000 hit points, 0.1 a point, and a repair costs half of that.
    // So 20 points take 1 wood, and a stock of 0.04 does not pay for the first point.
    const Case cases[] = {
        {"enough wood: 20 points for 20 x 0.05 wood", Fixed32::FromInt(50), 20, kRepairing},
        {"0.04 wood: stops at once", Core::FromThousandths(40), 0, kIdle},
    };
    for (const Case& c : cases) {
        Work w;
        const Entity camp = w.Building(kWorkersLumberCamp, 1, 20, 20);  // cost 100 wood
        w.r.Get<Health>(camp).hitPoints = 500;
        ECS::Players::Player& player = *ECS::Players::Find(w.r, 1);
        ECS::Players::SetResource(player, 1, c.wood);
        const Entity v = w.Spawn(kVillager, 1, Quarter(83, 76));
        ECS::Orders::Repair(w.r, v, camp);
        w.Of(v).working = 1;
        w.Step(100);
        EXPECT_EQ(w.r.Get<Health>(camp).hitPoints, 500 + c.mended) << c.what;
        EXPECT_EQ(w.Of(v).state, c.state) << c.what;
        // The price of one point is truncated to raw 214748364 before it is multiplied, because
        // payment is made point by point; working out the total first would give a slightly
        // different sum.
        const int64_t perPoint = (int64_t{100} << 32) / 2000;
        EXPECT_EQ(ECS::Players::Resource(player, 1).raw, c.wood.raw - c.mended * perPoint) << c.what;
    }
}

TEST(Repairing, ARepairToFullEndsWithItsNotice) {
    LoadSampleTables();
    Work w;
    const Entity camp = w.Building(kWorkersLumberCamp, 1, 20, 20);
    // Two points are missing, and at 0.2 points a tick they take about ten ticks, well inside the
    // limit of 100.
    w.r.Get<Health>(camp).hitPoints = 998;
    const Entity v = w.Spawn(kVillager, 1, Quarter(83, 76));
    w.Run(Core::RepairCommand{{ECS::RawOf(v)}, ECS::RawOf(camp), 1});
    ASSERT_EQ(w.Of(v).state, kRepairing);
    ASSERT_GT(w.Until(v, kRepairing, 100), 0);
    EXPECT_EQ(w.r.Get<Health>(camp).hitPoints, 1000);
    EXPECT_EQ(w.Of(v).site, ECS::kNull);
    int notices = 0;
    for (const ECS::Events::Event& e : ECS::Events::Read(w.r)->events)
        if (e.kind == ECS::Events::Kind::RepairFinished && e.entity == camp) ++notices;
    EXPECT_EQ(notices, 1);
}

// ---------------------------------------------------------------------------------------------------
// After building: what a builder does once its site needs no more work.
// ---------------------------------------------------------------------------------------------------

TEST(Building, WhatTheBuilderDoesNextDependsOnWhatItFinished) {
    LoadSampleTables();
    WorkersLoadTerrainArt();
    enum class Next { Farms, NearerTree, NextFoundation, Idle };
    struct Case { const char* what; int32_t unit; bool foundationNear; Next next; };
    const Case cases[] = {
        {"a farm is farmed by its builder", kFarm, false, Next::Farms},
        {"a lumber camp sends its builder to the nearest tree", kWorkersLumberCamp, false, Next::NearerTree},
        {"a town centre sends it to the next foundation", kWorkersTownCentre, true, Next::NextFoundation},
        {"a town centre with no foundation near: idle", kWorkersTownCentre, false, Next::Idle},
    };
    for (const Case& c : cases) {
        Work w;
        // With the cheat the site is finished by the first work on it, which brings the case
        // straight to the builder's next choice.
        ECS::Cheats::TogglesOf(w.r).instantBuild |= static_cast<uint16_t>(1u << 1);
        const Entity site = ECS::Buildings::Place(w.r, w.grid, c.unit, 1, 20, 20, false);
        ASSERT_NE(site, ECS::kNull) << c.what;
        // The farther tree, six tiles off, is made before the nearer one at four, so it has the
        // lower number. A choice by number or order of creation would pick the wrong tree.
        const Entity far = w.Object(kTree, 1, 100, 20, 26);
        const Entity near = w.Object(kTree, 1, 100, 24, 20);
        const Entity next = c.foundationNear ? ECS::Buildings::Place(w.r, w.grid, kWorkersHouse, 1, 20, 14, false) : ECS::kNull;
        const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(ECS::Data::Of(w.r), w.Position(site), c.unit);
        // Raw 2^30 is a quarter of a tile, so the builder stands just west of the site's box
        // whatever size the building has.
        const Entity b = w.Spawn(kVillager, 1, Vector2D{box.minX - Fixed32::FromRaw(1ll << 30), w.Position(site).y});
        ECS::Orders::PutToWork(w.r, b, site);
        // Ends in the step in which the worker lets go of the site, before further steps can carry
        // it beyond its first new choice.
        for (int t = 0; t < 20 && w.Of(b).site == site; ++t) w.Step();
        EXPECT_EQ(w.r.Get<Building>(site).complete, 1) << c.what;
        const Worker& worker = w.Of(b);
        switch (c.next) {
        case Next::Farms:
            // The farm moves from being the worker's site to being its target; it is the same
            // entity in both roles.
            EXPECT_EQ(worker.target, site) << c.what;
            EXPECT_EQ(worker.state, kGoing) << c.what;
            break;
        case Next::NearerTree:
            EXPECT_EQ(worker.target, near) << c.what;
            EXPECT_NE(worker.target, far) << c.what;
            EXPECT_EQ(worker.kind, 1) << c.what;
            EXPECT_EQ(worker.state, kGoing) << c.what;
            break;
        case Next::NextFoundation:
            EXPECT_EQ(worker.site, next) << c.what;
            EXPECT_EQ(worker.state, kBuilding) << c.what;
            break;
        case Next::Idle:
            EXPECT_EQ(worker.state, kIdle) << c.what;
            EXPECT_EQ(worker.site, ECS::kNull) << c.what;
            break;
        }
    }
}

// Under fog, the forest beside a finished camp lies beyond its builder's sight but within the camp's own:
// the builder goes to it in the step the camp is finished.
TEST(Building, ALumberCampsBuilderCutsTheForestTheCampSees) {
    LoadSampleTables();
    WorkersLoadTerrainArt();
    Work w;
    // Puts this world under fog, which the other building cases do without. It is set up before
    // the camp is placed, so the camp's own sight counts.
    ECS::Vision::Setup(w.r, w.grid.width, w.grid.height, Core::Reveal::Normal);
    ECS::Cheats::TogglesOf(w.r).instantBuild |= static_cast<uint16_t>(1u << 1);
    const Entity site = ECS::Buildings::Place(w.r, w.grid, kWorkersLumberCamp, 1, 20, 20, false);
    ASSERT_NE(site, ECS::kNull);
    // Four tiles from the middle of the camp, while the builder stands at the camp's western side.
    const Entity tree = w.Object(kTree, 1, 100, 20, 24);
    const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(ECS::Data::Of(w.r), w.Position(site), kWorkersLumberCamp);
    const Entity b = w.Spawn(kVillager, 1, Vector2D{box.minX - Fixed32::FromRaw(1ll << 30), w.Position(site).y});
    ECS::Orders::PutToWork(w.r, b, site);
    for (int t = 0; t < 20 && w.Of(b).site == site; ++t) w.Step();
    ASSERT_EQ(w.r.Get<Building>(site).complete, 1);
    EXPECT_EQ(w.Of(b).target, tree) << "the builder stood idle beside the forest its camp sees";
    EXPECT_EQ(w.Of(b).state, kGoing);
}

// ---------------------------------------------------------------------------------------------------
// The work orders
// ---------------------------------------------------------------------------------------------------

TEST(WorkOrders, BuildPaysAndPlacesOnceAndLaterBuildersJoinFree) {
    LoadSampleTables();
    WorkersLoadTerrainArt();
    Work w;
    ECS::Players::Player& player = *ECS::Players::Find(w.r, 1);
    ECS::Players::SetResource(player, 1, Fixed32::FromInt(100));
    const Entity a = w.Spawn(kVillager, 1, 14, 20), b = w.Spawn(kVillager, 1, 14, 22);
    w.Run(Core::BuildCommand{ECS::RawOf(a), kWorkersHouse, 20, 20, 1});
    ASSERT_EQ(w.Of(a).state, kBuilding);
    // The command returns nothing, so the new house is reached through the builder that was put to
    // work on it.
    const Entity site = w.Of(a).site;
    ASSERT_TRUE(w.r.Valid(site));
    EXPECT_EQ(w.r.Get<Building>(site).complete, 0);
    EXPECT_EQ(ECS::Players::Resource(player, 1), Fixed32::FromInt(70)) << "a house costs 30 wood";
    // The same building on the same tile, ordered by the same player: the second command finds the
    // foundation and must neither place nor charge again.
    w.Run(Core::BuildCommand{ECS::RawOf(b), kWorkersHouse, 20, 20, 1});
    EXPECT_EQ(w.Of(b).site, site) << "joins the planned house";
    EXPECT_EQ(ECS::Players::Resource(player, 1), Fixed32::FromInt(70)) << "and pays nothing";
}

TEST(WorkOrders, BuildRefusals) {
    LoadSampleTables();
    WorkersLoadTerrainArt();
    // The planned site is a house of player 1 already standing where the command points, so the
    // refusal to join can be told from the refusal to place. The 29 wood are one short of a
    // house's 30.
    struct Case { const char* what; int32_t builder; int32_t unit; int wood; bool plannedSite; };
    const Case cases[] = {
        {"a soldier cannot build", kSpearman, kWorkersHouse, 100, false},
        {"a soldier does not join a planned house either", kSpearman, kWorkersHouse, 100, true},
        {"a fishing ship is a worker but builds nothing", kFishingShip, kWorkersHouse, 100, false},
        {"nor does it join a planned house", kFishingShip, kWorkersHouse, 100, true},
        {"a unit trained elsewhere is no villager's building", kVillager, kSpearman, 100, false},
        {"too little wood", kVillager, kWorkersHouse, 29, false},
        {"no such unit", kVillager, 99999, 100, false},
    };
    for (const Case& c : cases) {
        Work w;
        ECS::Players::SetResource(*ECS::Players::Find(w.r, 1), 1, Fixed32::FromInt(c.wood));
        if (c.plannedSite) {
            ASSERT_NE(ECS::Buildings::Place(w.r, w.grid, kWorkersHouse, 1, 20, 20, false), ECS::kNull);
        }
        const Entity builder = w.Spawn(c.builder, 1, 14, 20);
        // Taken after the builder and any planned house exist. A refused command must leave this
        // hash as it is, so paths, worker states and stances are covered along with the stock.
        const uint64_t before = w.Image();
        w.Run(Core::BuildCommand{ECS::RawOf(builder), c.unit, 20, 20, 1});
        EXPECT_EQ(w.Image(), before) << c.what;
    }
}

TEST(WorkOrders, RepairSetsOnlyTheVillagersToWork) {
    LoadSampleTables();
    Work w;
    const Entity camp = w.Building(kWorkersLumberCamp, 1, 20, 20);
    w.r.Get<Health>(camp).hitPoints = 500;
    const Entity v = w.Spawn(kVillager, 1, 14, 20), ship = w.Spawn(kFishingShip, 1, 14, 24);
    const Entity theirs = w.Spawn(kVillager, 2, 14, 26);
    // The ship stands first in the list, which shows that a member that cannot repair is skipped
    // and does not end the command for those after it.
    w.Run(Core::RepairCommand{{ECS::RawOf(ship), ECS::RawOf(v), ECS::RawOf(theirs)}, ECS::RawOf(camp), 1});
    EXPECT_EQ(w.Of(v).state, kRepairing);
    EXPECT_EQ(w.Of(v).site, camp);
    EXPECT_EQ(w.Of(ship).state, kIdle);
    EXPECT_EQ(w.Of(theirs).state, kIdle);

    // On a foundation the villagers build instead, when it is the player's own.
    const Entity site = ECS::Buildings::Place(w.r, w.grid, kWorkersHouse, 1, 30, 30, false);
    const Entity foreign = ECS::Buildings::Place(w.r, w.grid, kWorkersHouse, 2, 36, 36, false);
    const Entity u = w.Spawn(kVillager, 1, 26, 30);
    // A foundation of player 2 is neither repaired nor built by player 1's villager, so it stays
    // idle and is free for the next command.
    w.Run(Core::RepairCommand{{ECS::RawOf(u)}, ECS::RawOf(foreign), 1});
    EXPECT_EQ(w.Of(u).state, kIdle);
    w.Run(Core::RepairCommand{{ECS::RawOf(u)}, ECS::RawOf(site), 1});
    EXPECT_EQ(w.Of(u).state, kBuilding);
    EXPECT_EQ(w.Of(u).site, site);
}

TEST(WorkOrders, BackToWorkLetsTheVillagersOutAndKeepsTheSoldiersInOrder) {
    LoadSampleTables();
    Work w;
    const Entity centre = w.Building(kWorkersTownCentre, 1, 20, 20);
    const Entity bush = w.Object(kBush, 0, 100, 28, 20);
    const Entity soldier = w.Spawn(kSpearman, 1, 14, 20), v = w.Spawn(kVillager, 1, 14, 22);
    const Entity other = w.Spawn(kSpearman, 1, 14, 24);
    // The order of this list is the order inside the building. The villager sits between the
    // soldiers, so its leaving opens a gap in the middle.
    for (Entity e : {soldier, v, other}) w.PutInside(e, centre);
    // The bush is remembered with the villager's stay inside; on the way out it becomes the target
    // again.
    w.r.Get<Garrisoned>(v).workTarget = bush;
    w.Run(Core::BackToWorkCommand{ECS::RawOf(centre), 2});
    EXPECT_EQ(w.r.Get<Garrison>(centre).inside.size(), 3u) << "another player's command changes nothing";
    w.Run(Core::BackToWorkCommand{ECS::RawOf(centre), 1});
    // Both soldiers must stay in their former order, which filling the gap with the last entry
    // would also give here, but only with the villager gone and nobody added.
    EXPECT_EQ(w.r.Get<Garrison>(centre).inside, (std::vector<Entity>{soldier, other}));
    EXPECT_TRUE(w.r.Has<Transform>(v));
    EXPECT_FALSE(w.r.Has<Garrisoned>(v));
    EXPECT_EQ(w.Of(v).state, kGoing);
    EXPECT_EQ(w.Of(v).target, bush);
    EXPECT_FALSE(w.r.Has<Transform>(soldier));
}

TEST(WorkOrders, BackToWorkKeepsAVillagerWithNoDoorstepInside) {
    LoadSampleTables();
    Work w;
    w.Water(0, 0, 47, 47);  // not a tile round the centre to step out on
    const Entity centre = w.Building(kWorkersTownCentre, 1, 20, 20);
    const Entity v = w.Spawn(kVillager, 1, 14, 22), soldier = w.Spawn(kSpearman, 1, 14, 20);
    // The villager goes in first this time. If it were taken out and put back after finding no
    // room, it would end up behind the soldier and the comparison of the order would fail.
    for (Entity e : {v, soldier}) w.PutInside(e, centre);
    const Entity bush = w.Object(kBush, 0, 100, 28, 20);
    w.r.Get<Garrisoned>(v).workTarget = bush;
    w.Run(Core::BackToWorkCommand{ECS::RawOf(centre), 1});
    EXPECT_EQ(w.r.Get<Garrison>(centre).inside, (std::vector<Entity>{v, soldier})) << "both still inside, in order";
    EXPECT_FALSE(w.r.Has<Transform>(v));
    ASSERT_TRUE(w.r.Has<Garrisoned>(v));
    EXPECT_EQ(w.r.Get<Garrisoned>(v).holder, centre);
    EXPECT_EQ(w.r.Get<Garrisoned>(v).workTarget, bush) << "its memory as it was";
    EXPECT_EQ(w.Of(v).state, kIdle);
}

// ---------------------------------------------------------------------------------------------------
// Ties: of two equally near candidates the lower entity number wins, whatever order the storages hold
// them in (a component added afresh moves its entity to the end of its storage).
// ---------------------------------------------------------------------------------------------------

template <class T>
void ToTheEnd(ECS::Registry& r, Entity e) {
    // A copy and not a reference, since the part it would refer to is removed on the next line.
    const T kept = r.Get<T>(e);
    r.Remove<T>(e);
    r.Emplace<T>(e, kept);
}

TEST(Ties, TheNextResourceIsTheLowerNumberedOfTwoEquallyNear) {
    LoadSampleTables();
    // Four worlds in all: the lower number lies once north and once south, each with its storage
    // entry in place and moved to the end. Neither direction nor storage order may decide.
    for (const bool lowerNorth : {true, false}) {
        for (const bool lowerMoved : {false, true}) {
            Work w;
            const Entity bush = w.Object(kBush, 0, 3, 20, 20);
            // Both bushes lie three tiles from the exhausted one, at y = 17 and y = 23, and the
            // villager stands on the line midway between them.
            const Entity lower = w.Object(kBush, 0, 50, 20, lowerNorth ? 17 : 23);
            const Entity higher = w.Object(kBush, 0, 50, 20, lowerNorth ? 23 : 17);
            // The case depends on numbers rising with creation, so this is checked and not taken
            // for granted.
            ASSERT_LT(ECS::RawOf(lower), ECS::RawOf(higher));
            if (lowerMoved) ToTheEnd<ECS::Components::Resource>(w.r, lower);
            const Entity v = w.Spawn(kVillager, 1, Quarter(83, 80));
            ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, v, bush));
            w.Step();
            ASSERT_EQ(w.Of(v).state, kGathering);
            // Just under five units against the 3 that are left, so the bush is gone after the
            // next tick. The load is then 3 of 10, and the worker looks for another bush and does
            // not go home.
            w.Of(v).gather_progress = Fixed32::FromInt(5) - Fixed32::FromRaw(1);
            w.Step();
            ASSERT_FALSE(w.r.Valid(bush));
            EXPECT_EQ(w.Of(v).target, lower) << (lowerNorth ? "north" : "south") << (lowerMoved ? ", storage moved" : "");
        }
    }
}

TEST(Ties, TheNextFoundationIsTheLowerNumberedOfTwoEquallyNear) {
    LoadSampleTables();
    WorkersLoadTerrainArt();
    for (const bool lowerNorth : {true, false}) {
        for (const bool lowerMoved : {false, true}) {
            Work w;
            ECS::Cheats::TogglesOf(w.r).instantBuild |= static_cast<uint16_t>(1u << 1);
            const Entity site = ECS::Buildings::Place(w.r, w.grid, kWorkersTownCentre, 1, 20, 20, false);
            ASSERT_NE(site, ECS::kNull);
            const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(ECS::Data::Of(w.r), w.Position(site), kWorkersTownCentre);
            const Vector2D at{box.minX - Fixed32::FromRaw(1ll << 30), w.Position(site).y};
            // A house north of the builder, and one south at the same distance from it.
            const int32_t north = 14;
            // Measures from the builder's spot to the edge of a house's footprint, not to its
            // centre, as the two differ for a building of some size.
            auto distance = [&](int32_t y) { return ECS::Buildings::FootprintBounds(ECS::Data::Of(w.r), At(20, y), kWorkersHouse).DistanceFrom(at); };
            int32_t south = 0;
            // The southern tile is searched for, since the footprints decide where an equal
            // distance lies. The assertion below ends the test if none of the tiles from 24 to 28
            // matches exactly.
            for (int32_t y = 24; y <= 28 && south == 0; ++y)
                if (distance(y) == distance(north)) south = y;
            ASSERT_NE(south, 0) << "no tile south as near as the northern house";
            const Entity lower = ECS::Buildings::Place(w.r, w.grid, kWorkersHouse, 1, 20, lowerNorth ? north : south, false);
            const Entity higher = ECS::Buildings::Place(w.r, w.grid, kWorkersHouse, 1, 20, lowerNorth ? south : north, false);
            ASSERT_NE(lower, ECS::kNull);
            ASSERT_NE(higher, ECS::kNull);
            ASSERT_LT(ECS::RawOf(lower), ECS::RawOf(higher));
            // The foundations are now stored in the opposite order to their numbers, so a search
            // that keeps the first one met would choose the higher.
            if (lowerMoved) ToTheEnd<ECS::Components::Building>(w.r, lower);
            const Entity b = w.Spawn(kVillager, 1, at);
            ECS::Orders::PutToWork(w.r, b, site);
            for (int t = 0; t < 20 && w.Of(b).site == site; ++t) w.Step();
            ASSERT_EQ(w.r.Get<Building>(site).complete, 1);
            // The site is what counts here, since the builder turns from one construction to the
            // next and has no gathering target.
            EXPECT_EQ(w.Of(b).site, lower) << (lowerNorth ? "north" : "south") << (lowerMoved ? ", storage moved" : "");
        }
    }
}

// Three builders and a wall of five pieces: each goes to the piece nearest to it, two share one, and a
// builder halfway between two pieces takes the one laid first, whichever way the wall was dragged.
TEST(Ties, EachWallBuilderTakesItsNearestPieceAndATieTheFirstLaid) {
    LoadSampleTables();
    WorkersLoadTerrainArt();
    const int32_t wall = Core::ConfigManager::Get().GetUnitIdByName("WALL");
    for (const bool leftToRight : {true, false}) {
        Work w;
        ASSERT_TRUE(ECS::Walls::IsWall(ECS::Data::Of(w.r), wall));
        ECS::Players::Player& p = *ECS::Players::Find(w.r, 1);
        // Plenty of the first four resources, so that all five pieces can be paid for and the
        // choice of piece is the one thing at stake.
        for (int slot = 0; slot < 4; ++slot) ECS::Players::SetResource(p, slot, Fixed32::FromInt(1000));
        const Entity first = w.Spawn(kVillager, 1, 19, 23);
        // This is x = 22.5, as far from the piece at 22 as from the one at 23.
        const Entity halfway = w.Spawn(kVillager, 1, Vector2D{Fixed32::FromRaw((22ll << 32) + (1ll << 31)), Fixed32::FromInt(23)});
        const Entity sharing = w.Spawn(kVillager, 1, Quarter(81, 92));
        const auto raw = [](Entity e) { return ECS::RawOf(e); };
        // The wall covers columns 20 to 24 of row 20 in both runs; only the end it starts from
        // changes, and with it the order in which the pieces are laid.
        w.Run(Core::WallCommand{{raw(first), raw(halfway), raw(sharing)}, wall, leftToRight ? 20 : 24, 20,
                                leftToRight ? 24 : 20, 20, 1});
        // Gives the column of the piece a builder was assigned, or -1 without a valid site, so a
        // missing assignment fails the comparison and is not followed to a position.
        auto tileOf = [&](Entity b) {
            const Entity piece = w.Of(b).site;
            return w.r.Valid(piece) ? ECS::Components::TileOf(w.Position(piece).x) : -1;
        };
        const char* way = leftToRight ? "dragged left to right" : "dragged right to left";
        for (Entity b : {first, halfway, sharing}) EXPECT_EQ(w.Of(b).state, kBuilding) << way;
        EXPECT_EQ(tileOf(first), 20) << way;
        // At x = 20.25 this builder is nearest to column 20 as well. The piece already has a
        // builder, and that must not push the second one on to column 21.
        EXPECT_EQ(tileOf(sharing), 20) << way;
        // Dragged from the left, piece 22 is laid before 23 and wins the tie. Dragged from the
        // right, 23 comes first and wins.
        EXPECT_EQ(tileOf(halfway), leftToRight ? 22 : 23) << way;
    }
}

} // namespace
