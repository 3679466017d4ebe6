/*
 * Checks what becomes of a gathered load and of the thing it came from, and which damaged things a
 * villager may mend. The tests call the rule functions directly on a small World and run no
 * simulation steps, so each assertion sees the effect of the calls just above it. The sample
 * tables are loaded first, since the accepted loads, dying graphics and repair tasks are read from
 * them. Player stocks, worker loads, the grid and the event log are the state through which
 * results are seen. Several tests keep an entity's handle after its death, to show that a stale
 * handle is refused or ignored.
 */
#include "UnitsWorld.h"

#include "core/ConfigManager.h"
#include "sim/BuildingService.h"
#include "sim/art/Animation.h"
#include "sim/units/DropSites.h"
#include "sim/units/Felling.h"
#include "sim/units/Mortality.h"
#include "sim/units/Repairs.h"

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
using Core::ResourceType;

// Sample drop sites and other buildings.
constexpr int32_t kTownCentre = 109, kMill = 68, kLumberCamp = 562, kMiningCamp = 584, kDock = 45, kHouse = 70;
// An exhausted tree is expected to show kStump's art, and kRepairer's task list decides what a
// villager may mend.
constexpr int32_t kRam = 35, kStump = 834, kRepairer = 819;

// The loader's printed output is captured to keep it out of the test log, and the capture ends
// before the assertion so that a failed load does not leave it open. A fatal assertion here
// returns from this helper only; the calling test runs on, though it is marked as failed.
void LoadTerrainArt() {
    testing::internal::CaptureStdout();
    const bool ok = Core::ConfigManager::Get().LoadTerrainData(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/terrain.json");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);
}

// The answer depends on site, load and worker together: the same dock or town centre gives
// different answers for food according to who brings it. A worker of -1 stands for the villager,
// while an id without rules, such as 999999, is refused everywhere.
TEST(DropSites, AcceptTheLoadsTheJobUnitsCardsList) {
    LoadSampleTables();
    struct Case { const char* what; int32_t site; ResourceType kind; int32_t worker; bool takes; };
    const Case cases[] = {
        {"lumber camp takes a villager's wood", kLumberCamp, ResourceType::Wood, -1, true},
        {"town centre takes wood", kTownCentre, ResourceType::Wood, -1, true},
        {"mill does not take wood", kMill, ResourceType::Wood, -1, false},
        {"mill takes food", kMill, ResourceType::Food, -1, true},
        {"mining camp takes gold", kMiningCamp, ResourceType::Gold, -1, true},
        {"mining camp takes stone", kMiningCamp, ResourceType::Stone, -1, true},
        {"lumber camp does not take stone", kLumberCamp, ResourceType::Stone, -1, false},
        {"a ship brings its fish to the dock", kDock, ResourceType::Food, kFishingShip, true},
        {"but not to a town centre", kTownCentre, ResourceType::Food, kFishingShip, false},
        {"no site takes nothing", -1, ResourceType::Food, -1, false},
        {"a worker unit without a card takes nowhere", kTownCentre, ResourceType::Food, 999999, false},
    };
    // The shared pointer is held for the whole loop, so the tables behind the reference passed to
    // Accepts stay alive.
    const std::shared_ptr<const ECS::Data> data = SimTest::DataNow();
    for (const Case& c : cases) EXPECT_EQ(ECS::DropSites::Accepts(*data, c.site, c.kind, c.worker), c.takes) << c.what;
}

TEST(DropSites, DepositHandsInOnlyWhatTheSiteTakes) {
    LoadSampleTables();
    World w;
    ECS::Players::Player* player = ECS::Players::Find(w.r, 1);
    ASSERT_NE(player, nullptr);
    const int64_t wood = ECS::Players::Stock(*player, ResourceType::Wood);
    const int64_t gold = ECS::Players::Stock(*player, ResourceType::Gold);
    Worker worker;
    // The load is indexed by resource kind: 7 wood at index 1 and 3 gold at index 2. Carrying both
    // shows that a deposit clears only the kinds the site takes.
    worker.carried = {0, 7, 3, 0};
    worker.delivered = 5;
    // Fixed32 keeps 32 fraction bits, so a raw value of 1 shifted left by 31 is half a unit.
    worker.gather_progress = Fixed32::FromRaw(1ll << 31);
    EXPECT_EQ(ECS::DropSites::Deposit(ECS::Data::Of(w.r), kLumberCamp, worker, player), 7);
    EXPECT_EQ(worker.carried, (std::array<int32_t, 4>{0, 0, 3, 0})) << "the gold stays carried";
    EXPECT_EQ(worker.delivered, 12);
    EXPECT_EQ(worker.gather_progress.raw, 1ll << 31) << "a part of a unit stays with the worker";
    EXPECT_EQ(ECS::Players::Stock(*player, ResourceType::Wood), wood + 7);
    EXPECT_EQ(ECS::Players::Stock(*player, ResourceType::Gold), gold);
    EXPECT_EQ(ECS::Players::Resource(*player, 167), Fixed32::FromInt(7)) << "the wood gathered statistic";

    // The return value and the delivered count follow what left the worker, not what reached a
    // stock: delivered goes 5 + 7 = 12, then 12 + 3 = 15, although no player receives the gold.
    EXPECT_EQ(ECS::DropSites::Deposit(ECS::Data::Of(w.r), kMiningCamp, worker, nullptr), 3) << "without a player the load is dropped";
    EXPECT_EQ(worker.carried[2], 0);
    EXPECT_EQ(ECS::Players::Stock(*player, ResourceType::Gold), gold);
    EXPECT_EQ(worker.delivered, 15);
}

TEST(DropSites, TakesAsksForOwnerCompletionAndAnAcceptedLoad) {
    LoadSampleTables();
    World w;
    const Entity villager = w.Spawn(kVillager, 1);
    Worker& v = w.r.Get<Worker>(villager);
    const Entity camp = w.Building(kLumberCamp, 1), mill = w.Building(kMill, 1), centre = w.Building(kTownCentre, 1);
    const Entity theirs = w.Building(kTownCentre, 2);
    const Entity foundation = w.Building(kMill, 1);
    // The mill accepts food once complete, so the refusal below can only come from the missing
    // completion.
    w.r.Get<Building>(foundation).complete = 0;

    EXPECT_FALSE(ECS::DropSites::Takes(w.r, villager, centre)) << "nothing carried";
    v.carried[1] = 4;
    EXPECT_TRUE(ECS::DropSites::Takes(w.r, villager, camp));
    EXPECT_TRUE(ECS::DropSites::Takes(w.r, villager, centre));
    EXPECT_FALSE(ECS::DropSites::Takes(w.r, villager, mill)) << "a mill takes no wood";
    EXPECT_FALSE(ECS::DropSites::Takes(w.r, villager, theirs)) << "another player's town centre";
    v.carried[1] = 0;
    // With nothing whole carried, the kind being gathered tells what the fraction is. Kind 0 is
    // food, so the mill now accepts the villager and the lumber camp, which took its wood, does
    // not.
    v.kind = 0;
    v.gather_progress = Fixed32::FromRaw(1ll << 31);
    EXPECT_TRUE(ECS::DropSites::Takes(w.r, villager, centre)) << "half a unit of food";
    EXPECT_TRUE(ECS::DropSites::Takes(w.r, villager, mill));
    EXPECT_FALSE(ECS::DropSites::Takes(w.r, villager, foundation)) << "a mill's foundation takes nothing";
    EXPECT_FALSE(ECS::DropSites::Takes(w.r, villager, camp));
    w.r.Destroy(mill);
    EXPECT_FALSE(ECS::DropSites::Takes(w.r, villager, mill)) << "a dead site";
}

// The frame comes from the tile alone, (x + y) modulo the frame count, so it is the same on every
// run. If the graphic had 4 frames, tile (3, 4) would give 7 % 4 = 3.
TEST(Felling, FellShowsTheFrameOfTheTreesTile) {
    LoadSampleTables();
    const Core::ConfigManager::UnitGraphic felled = Core::ConfigManager::Get().graphic_table.at(
        static_cast<size_t>(Core::Rules::Unit(kTree)->dying_graphic));
    // With a single frame every remainder would be 0, and the cases could not tell one tile from
    // another.
    ASSERT_GT(felled.frame_count, 1);
    struct Case { int64_t x, y; };
    const Case cases[] = {{3, 4}, {0, 0}, {5, 5}, {17, 2}};
    for (const Case& c : cases) {
        World w;
        const Entity tree = w.Resource(kTree, 1, c.x, c.y);
        ASSERT_TRUE(ECS::Felling::Standing(w.r, tree));
        w.r.EmplaceOrReplace<Sprite>(tree);
        ECS::Felling::Fell(w.r, tree);
        ASSERT_TRUE(w.r.Has<Felled>(tree));
        const int32_t frame = static_cast<int32_t>((c.x + c.y) % felled.frame_count);
        EXPECT_EQ(w.r.Get<Felled>(tree).frame, frame) << c.x << "," << c.y;
        EXPECT_EQ(w.r.Get<Sprite>(tree).art, felled.slp);
        EXPECT_EQ(w.r.Get<Sprite>(tree).fixedFrame, frame);
        EXPECT_EQ(w.r.Get<Sprite>(tree).shadowArt, -1);
        EXPECT_FALSE(ECS::Felling::Standing(w.r, tree)) << "a felled tree is gathered";
        EXPECT_EQ(w.r.Get<ECS::Components::Resource>(tree).amount, 100) << "it keeps its wood";
    }
    World w;
    const Entity mine = w.Resource(kGoldMine, 2);
    ECS::Felling::Fell(w.r, mine);
    EXPECT_FALSE(w.r.Has<Felled>(mine)) << "only trees are felled";
}

TEST(Resources, AnExhaustedTreeLeavesAStumpAndFreesItsTile) {
    LoadSampleTables();
    LoadTerrainArt();
    World w;
    const Entity tree = w.Resource(kTree, 1, 6, 7);
    // The tile is blocked by hand so that its release by Exhaust can be seen.
    w.grid.SetWalkable(6, 7, false);
    ASSERT_EQ(w.grid.GetTile(6, 7).obstructed, 1);
    const size_t before = w.r.Entities().size();
    ECS::Resources::Exhaust(w.r, w.grid, tree);
    EXPECT_FALSE(w.r.Valid(tree));
    EXPECT_EQ(w.grid.GetTile(6, 7).obstructed, 0);
    ASSERT_EQ(w.r.Entities().size(), before) << "the tree gone, its stump there";
    Entity stump = ECS::kNull;
    // The stump is found as the entity with a Sprite but no Identity; the tree itself is already
    // destroyed here.
    for (Entity e : w.r.Entities()) if (w.r.Has<Sprite>(e) && !w.r.Has<Identity>(e)) stump = e;
    ASSERT_NE(stump, ECS::kNull);
    EXPECT_EQ(w.Position(stump), At(6, 7));
    EXPECT_EQ(w.r.Get<Sprite>(stump).art, Core::ConfigManager::Get().GetObjectArt(kStump).slp);
    ASSERT_TRUE(w.r.Has<Corpse>(stump)) << "the stump's rules give it a time to lie";
    // 180000 ms is three minutes.
    EXPECT_EQ(w.r.Get<Corpse>(stump).msLeft, 180000);

    ECS::Resources::Exhaust(w.r, w.grid, tree);
    EXPECT_EQ(w.r.Entities().size(), before) << "a second call on the dead tree does nothing";

    // A stump may be built over, and the building's foundation clears it.
    const Entity site = ECS::Buildings::Place(w.r, w.grid, kHouse, 1, 6, 7, false);
    ASSERT_TRUE(w.r.Valid(site));
    EXPECT_FALSE(w.r.Valid(stump)) << "a house laid over a stump leaves the stump";
}

TEST(Resources, AnExhaustedFarmIsDestroyedAsABuildingWithItsNotice) {
    LoadSampleTables();
    World w;
    const Entity farm = w.Building(kFarm, 1, 12, 14);
    w.r.Emplace<ECS::Components::Resource>(farm, ECS::Components::Resource{.kind = 0, .amount = 0});
    ECS::Resources::Exhaust(w.r, w.grid, farm);
    EXPECT_FALSE(w.r.Valid(farm));
    const ECS::Events::Log* log = ECS::Events::Read(w.r);
    ASSERT_NE(log, nullptr);
    ASSERT_FALSE(log->events.empty());
    // The notice must be the last event logged. It carries the kind of building and its position
    // itself, because the farm's components are gone by the time it is read.
    const ECS::Events::Event& e = log->events.back();
    EXPECT_EQ(e.kind, ECS::Events::Kind::ResourceExhausted);
    EXPECT_EQ(e.entity, farm);
    EXPECT_EQ(e.player, 1);
    EXPECT_EQ(e.value, kFarm);
    EXPECT_EQ(e.position, At(12, 14));
}

TEST(Repairs, AVillagerRepairsWhatItsRepairerTaskNames) {
    LoadSampleTables();
    World w;
    const Entity villager = w.Spawn(kVillager, 1);
    // Halves the hit points and hands the entity back, so that it can wrap a spawn in one
    // expression.
    auto hurt = [&](Entity e) { Health& h = w.r.Get<Health>(e); h.hitPoints = h.maximum / 2; return e; };
    const Entity own = hurt(w.Building(kHouse, 1)), enemy = hurt(w.Building(kHouse, 2));
    const Entity whole = w.Building(kHouse, 1);
    // The foundation is damaged too, which leaves its incompleteness as the only reason to refuse
    // it.
    const Entity site = hurt(w.Building(kHouse, 1));
    w.r.Get<Building>(site).complete = 0;
    const Entity ram = hurt(w.Spawn(kRam, 1, 14, 14));
    const Entity ship = w.Spawn(kFishingShip, 1, 16, 16);
    EXPECT_TRUE(ECS::Repairs::CanRepair(w.r, villager, own));
    EXPECT_FALSE(ECS::Repairs::CanRepair(w.r, villager, enemy)) << "an enemy's house";
    EXPECT_FALSE(ECS::Repairs::CanRepair(w.r, villager, whole)) << "nothing to mend";
    EXPECT_FALSE(ECS::Repairs::CanRepair(w.r, villager, site)) << "a foundation is built, not repaired";
    EXPECT_FALSE(ECS::Repairs::CanRepair(w.r, villager, ram)) << "the sample repairer names buildings only";
    EXPECT_FALSE(ECS::Repairs::CanRepair(w.r, ship, own)) << "only villagers repair";
    EXPECT_FALSE(ECS::Repairs::CanRepair(w.r, villager, villager));

    ECS::Diplomacy::Table* diplomacy = w.r.Ctx().Find<ECS::Diplomacy::Table>();
    ASSERT_NE(diplomacy, nullptr);
    // Only player 1's stance towards 2 is changed, so the repairer's own side of the table is
    // enough to allow the work.
    diplomacy->stance[1][2] = 0;
    EXPECT_TRUE(ECS::Repairs::CanRepair(w.r, villager, enemy)) << "an ally's house";

    Core::Rules::UnitRules& repairer = w.RulesCopy(kRepairer, 1);
    // The new task is written at index task_count, which must lie below kMaxTasks to stay inside
    // the array.
    ASSERT_LT(repairer.task_count, Core::Rules::kMaxTasks);
    Core::Rules::UnitTask rams;
    rams.ActionType = 106;
    // The task names a unit class, not one unit, so the class is read from the ram's own rules.
    // Nothing else changes between the refusal above and the acceptance below.
    rams.ClassID = Core::Rules::Unit(kRam)->unit_class;
    repairer.tasks[static_cast<size_t>(repairer.task_count++)] = rams;
    EXPECT_TRUE(ECS::Repairs::CanRepair(w.r, villager, ram)) << "once the repairer names siege";

    w.r.Destroy(own);
    EXPECT_FALSE(ECS::Repairs::CanRepair(w.r, villager, own)) << "a dead target";
}

} // namespace
