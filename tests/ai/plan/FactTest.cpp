// The facts: one table of compiled fact text, a small staged world and the truth expected, a fresh world
// for every row; then the scans whose answer lasts (resource-found) and the relic fact.
#include "PlanWorld.h"

#include "ai/plan/Facts.h"
#include "ai/script/Signatures.h"
#include "core/ArtTables.h"
#include "sim/match/Score.h"
#include "sim/match/Techs.h"
#include "sim/combat/Relics.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/units/Resources.h"
#include "sim/units/Workers.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace PlanTest {
namespace {

using Stage = std::function<void(World&)>;

// One case of the tables below: the stage is run on a world that has just been started, then the
// fact is asked and its answer compared with the truth. A stage therefore states only what differs
// from a fresh world.
struct Row {
  // The fact in the script's own notation; it also labels the failure message, so rows that share
  // a text are told apart only by the truth they expect.
  const char* fact;
  Stage stage;
  bool truth;
};

// Sets the food and its escrow together, so a call without the third argument also clears the
// escrow. Slot 0 is food; the rows use slot 1 for wood, 2 for gold and 3 for stone in both arrays.
void Food(World& w, int32_t amount, int32_t escrow = 0) {
  w.census.stock[0] = amount;
  w.brain.mind.escrow[0] = escrow;
}

// Places a tree of player 0 whose resource is kind 1, the kind the wood facts look for. An amount
// of 0 leaves the body standing with nothing to gather, which lets a test tell trees from wood
// still to be had.
void Tree(World& w, int x, int y, int32_t wood = 100) {
  const ECS::Entity e = w.Body(0, At(x, y), kTree);
  w.r.Emplace<C::Resource>(e, C::Resource{.kind = 1, .amount = wood});
}

// A forage bush (class 7) and a sheep (class 58, herdable) with food left.
void Forage(World& w, int x, int y, int32_t food = 100) {
  const ECS::Entity e = w.Body(0, At(x, y), 830);
  // The amount can be 0 for an eaten bush: at (38, 30), eight tiles from the town centre, a bush
  // with 100 food is near enough, while the same bush with 0 leaves the food too far.
  w.r.Emplace<C::Resource>(e, C::Resource{.kind = 0, .amount = food});
}
// The owner decides the answer: on the same tile a sheep of player 0 or of the seat, player 1,
// counts as food at hand, while one of player 2 does not.
void Sheep(World& w, int x, int y, uint8_t owner) {
  const ECS::Entity e = w.Body(owner, At(x, y), 826);
  w.r.Emplace<C::Resource>(e, C::Resource{.kind = 0, .amount = 100});
}

// Rows with this stage test what a fresh world already holds, such as a population limit of 75, a
// town size of 20 and the briton civilization.
const Stage kNothing = [](World&) {};

// The table is built on the first call and kept. Its stages capture nothing and get the world as
// an argument, so a row can be run on whatever world it is handed.
const std::vector<Row>& Rows() {
  // Clocks are in milliseconds and the facts answer in whole seconds with the rest dropped: 20999
  // - 5000 = 15999 gives an age time of 15, not 16. An attack counts for 10000 ms, the last one
  // included: a threat at 1000 still holds at 11000 and is over at 11001. A timer fires at its due
  // time, so one due at 60000 is false at 59999 and true at 60000.
  static const std::vector<Row> rows = {
      {"(true)", kNothing, true},
      {"(false)", kNothing, false},
      {"(cheats-enabled)", [](World& w) { w.setup.cheats = 1; }, false},
      // Stock, escrow and population from the census.
      {"(food-amount >= 200)", [](World& w) { Food(w, 200); }, true},
      {"(food-amount > 200)", [](World& w) { Food(w, 200); }, false},
      {"(gold-amount == 7)", [](World& w) { w.census.stock[2] = 7; }, true},
      {"(stone-amount == 7)", [](World& w) { w.census.stock[3] = 7; }, true},
      {"(wood-amount < 1)", kNothing, true},
      {"(escrow-amount food == 150)", [](World& w) { Food(w, 200, 150); }, true},
      {"(escrow-amount stone == 150)", [](World& w) { Food(w, 200, 150); }, false},
      {"(population == 6)", [](World& w) { w.census.populationUsed = 6; }, true},
      {"(housing-headroom == 4)", [](World& w) { w.census.populationUsed = 6; w.census.populationCapacity = 10; }, true},
      {"(population-headroom == 65)", [](World& w) { w.census.populationCapacity = 10; w.census.populationLimit = 75; }, true},
      {"(population-cap == 75)", kNothing, true},
      {"(idle-farm-count == 2)", [](World& w) { w.census.idleFarms = 2; }, true},
      {"(civilian-population == 3)",
       [](World& w) { w.census.villagers.assign(2, ECS::kNull); w.census.traders.assign(1, ECS::kNull); }, true},
      {"(soldier-count == 2)", [](World& w) { w.census.landMilitary.assign(2, ECS::kNull); }, true},
      {"(warboat-count == 1)", [](World& w) { w.census.warBoats.assign(1, ECS::kNull); }, true},
      // Soldiers at home: the military less the war boats less those in attack groups.
      {"(defend-soldier-count == 2)",
       [](World& w) {
         // Six in the military, one of them a war boat and three in an attack group, leave 6 - 1 -
         // 3 = 2 at home.
         w.census.military.assign(6, ECS::kNull);
         w.census.warBoats.assign(1, ECS::kNull);
         w.brain.groups.push_back(AI::Group{});
         // Null handles will do as members here, since the expected count rests on how many there
         // are and not on who they are.
         w.brain.groups.back().members.assign(3, ECS::kNull);
       },
       true},
      {"(attack-soldier-count == 3)",
       [](World& w) { w.brain.groups.resize(2); w.brain.groups[0].members.assign(1, ECS::kNull); w.brain.groups[1].members.assign(2, ECS::kNull); },
       true},
      // Ages and clocks.
      {"(current-age == feudal-age)", [](World& w) { w.census.age = 1; }, true},
      {"(current-age-time == 15)", [](World& w) { w.brain.mind.ageTime = 5000; w.clock = 20999; }, true},
      {"(current-age-time == 16)", [](World& w) { w.brain.mind.ageTime = 5000; w.clock = 20999; }, false},
      {"(game-time == 61)", [](World& w) { w.clock = 61999; }, true},
      // Times of a restored brain far apart: held to the range, never wrapped.
      {"(current-age-time > 1000000)", [](World& w) { w.brain.mind.ageTime = INT64_MIN; w.clock = INT64_MAX; }, true},
      {"(town-under-attack)", [](World& w) { w.brain.threatTime = INT64_MAX; w.clock = INT64_MIN; }, true},
      {"(timer-triggered 2)", [](World& w) { w.brain.mind.timers[2] = {.running = 1, .due = INT64_MAX}; w.clock = INT64_MAX - 1; }, false},
      // Goals, timers, strategic numbers and the rest of the mind.
      {"(goal 0 0)", kNothing, false},
      {"(goal 41 0)", kNothing, false},
      {"(goal 7 3)", [](World& w) { w.brain.mind.goals[7] = 3; }, true},
      {"(shared-goal 200 9)", [](World& w) { w.brains.sharedGoals[200] = 9; }, true},
      {"(timer-triggered 3)", [](World& w) { w.brain.mind.timers[3] = {.running = 1, .due = 60000}; w.clock = 59999; }, false},
      {"(timer-triggered 3)", [](World& w) { w.brain.mind.timers[3] = {.running = 1, .due = 60000}; w.clock = 60000; }, true},
      {"(timer-triggered 3)", [](World& w) { w.brain.mind.timers[3] = {.running = 0, .due = 60000}; w.clock = 90000; }, false},
      {"(timer-triggered 0)", [](World& w) { w.brain.mind.timers[0] = {.running = 1, .due = 0}; }, false},
      {"(timer-triggered 11)", kNothing, false},
      {"(strategic-number sn-maximum-town-size == 20)", kNothing, true},
      {"(strategic-number sn-maximum-town-size == 21)", kNothing, false},
      {"(random-number == 4)", [](World& w) { w.brain.mind.randomNumber = 4; }, true},
      {"(doctrine 12)", [](World& w) { w.brain.mind.doctrine = 12; }, true},
      {"(event-detected trigger 9)", [](World& w) { w.brain.mind.events.Set(9); }, true},
      {"(event-detected trigger 8)", [](World& w) { w.brain.mind.events.Set(9); }, false},
      {"(town-under-attack)", [](World& w) { w.brain.threatTime = 1000; w.clock = 11000; }, true},
      {"(town-under-attack)", [](World& w) { w.brain.threatTime = 1000; w.clock = 11001; }, false},
      {"(town-under-attack)", kNothing, false},
      // Game settings.
      {"(difficulty == easy)", [](World& w) { w.setup.difficulty = 3; }, true},
      {"(starting-age == castle-age)", [](World& w) { w.setup.starting_age = 2; }, true},
      {"(starting-resources == low-resources)", [](World& w) { w.setup.starting_resources = 1; }, true},
      {"(starting-resources == medium-resources)", [](World& w) { w.setup.starting_resources = 2; }, true},
      {"(starting-resources == high-resources)", [](World& w) { w.setup.starting_resources = 3; }, true},
      {"(starting-resources == low-resources)", [](World& w) { w.setup.starting_resources = 4; }, true},
      {"(map-type black-forest)", [](World& w) { w.setup.map_script = "Black Forest"; }, true},
      {"(map-type black-forest)", [](World& w) { w.setup.map_script = "Black Forests"; }, false},
      {"(map-type arabia)", [](World& w) { w.setup.map_script = "Black Forest"; }, false},
      {"(map-size tiny)", [](World& w) { w.setup.map_tiles = 120; }, true},
      {"(map-size tiny)", [](World& w) { w.setup.map_tiles = 130; }, false},
      {"(map-size giant)", [](World& w) { w.setup.map_tiles = 240; }, true},
      {"(death-match-game)", [](World& w) { w.setup.death_match = 1; }, true},
      {"(regicide-game)", kNothing, false},
      {"(victory-condition conquest)", [](World& w) { w.setup.victory_kind = Core::VictoryKind::Conquest; }, true},
      {"(civ-selected briton)", kNothing, true},
      {"(civ-selected frankish)", kNothing, false},
      // Counts of things in the seat's true counts.
      {"(unit-type-count archer-line == 5)",
       [](World& w) { w.brains.world.all[1].counts.units[kArcher] = 2; w.brains.world.all[1].counts.units[kCrossbowman] = 3; }, true},
      {"(unit-type-count crossbowman == 3)",
       [](World& w) { w.brains.world.all[1].counts.units[kArcher] = 2; w.brains.world.all[1].counts.units[kCrossbowman] = 3; }, true},
      {"(building-type-count-total barracks == 2)", [](World& w) { w.brains.world.all[1].counts.buildings[kBarracks] = 2; }, true},
      {"(building-type-count barracks == 0)", [](World& w) { w.brains.world.all[1].counts.buildings[kBarracks] = 2; }, true},
      {"(building-count-total == 4)", [](World& w) { w.brains.world.all[1].totals[3] = 4; }, true},
      {"(unit-count == 4)", [](World& w) { w.brains.world.all[1].totals[0] = 4; }, true},
      // Affording: the stock less the escrow, or the whole stock with escrow.
      {"(can-build archery-range)", [](World& w) { w.census.stock[1] = 200; w.brain.mind.escrow[1] = 100; }, false},
      {"(can-build-with-escrow archery-range)", [](World& w) { w.census.stock[1] = 200; w.brain.mind.escrow[1] = 100; }, true},
      {"(can-build archery-range)", [](World& w) { w.census.stock[1] = 150; }, true},
      {"(can-afford-building archery-range)", [](World& w) { w.census.stock[1] = 149; }, false},
      {"(building-available archery-range)", kNothing, true},
      {"(can-afford-unit archer)", [](World& w) { w.census.stock = {0, 25, 45, 0}; }, true},
      {"(can-afford-unit archer)", [](World& w) { w.census.stock = {0, 25, 45, 0}; w.brain.mind.escrow[2] = 1; }, false},
      {"(unit-available crossbowman)", kNothing, false},
      // Training: paid for, room for its population, and a finished barracks that has taken no order yet.
      {"(can-train archer)",
       [](World& w) {
         // Exactly the price of an archer, 25 wood and 45 gold, in the order food, wood, gold,
         // stone. With nothing over, one gold put in escrow is enough to make the unit
         // unaffordable, as a row above shows.
         w.census.stock = {0, 25, 45, 0};
         // Player resource 4 holds the room for more population, five places here. A row below
         // leaves this call out, keeps the rest the same and expects false.
         ECS::Players::SetResource(w.P(1), 4, Core::Fixed32::FromInt(5));
         w.Site(kArcheryRange, 20, 20, true, true);
       },
       true},
      {"(can-train archer)",
       [](World& w) {
         w.census.stock = {0, 25, 45, 0};
         ECS::Players::SetResource(w.P(1), 4, Core::Fixed32::FromInt(5));
         // Only the last argument differs from the row before. The stock and the population room
         // are the same, so the refusal comes from the state of the range itself.
         w.Site(kArcheryRange, 20, 20, true, false);
       },
       false},
      {"(can-train archer)",
       [](World& w) {
         // The price is in stock and the range stands ready, but no population room is given, so
         // the missing room alone refuses the archer.
         w.census.stock = {0, 25, 45, 0};
         w.Site(kArcheryRange, 20, 20, true, true);
       },
       false},
      {"(can-train archer)",
       [](World& w) {
         w.census.stock = {0, 25, 45, 0};
         w.census.populationWaiting = 5;  // the room is promised to units queued elsewhere
         // Five places less the five already waiting leave 5 - 5 = 0, so there is none for this
         // archer although the player's own figure still reads five.
         ECS::Players::SetResource(w.P(1), 4, Core::Fixed32::FromInt(5));
         w.Site(kArcheryRange, 20, 20, true, true);
       },
       false},
      {"(can-train-with-escrow archer)",
       [](World& w) {
         w.census.stock = {0, 25, 45, 0};
         // All the gold is set aside: 45 - 45 = 0 is free, too little for a plain can-train. The
         // form with escrow counts the whole stock and so still finds the 45 it needs.
         w.brain.mind.escrow[2] = 45;
         ECS::Players::SetResource(w.P(1), 4, Core::Fixed32::FromInt(5));
         w.Site(kArcheryRange, 20, 20, true, true);
       },
       true},
      // Researches.
      {"(research-completed ri-crossbow)", kNothing, false},
      {"(research-completed ri-crossbow)", [](World& w) { ECS::Techs::Complete(w.r, 1, 100, ECS::kNull); }, true},
      {"(research-completed ri-crossbow)", [](World& w) { ECS::Techs::Complete(w.r, 2, 100, ECS::kNull); }, false},
      // Market and spies.
      {"(can-sell-commodity food)", [](World& w) { Food(w, 500); }, false},
      {"(commodity-buying-price wood > 0)", kNothing, true},
      {"(can-spy)", [](World& w) { w.census.stock[2] = 900; }, false},
      // Scans of the world.
      {"(dropsite-min-distance food == -1)", kNothing, true},
      {"(sheep-and-forage-too-far)", kNothing, true},
      {"(sheep-and-forage-too-far)", [](World& w) { w.TownCentre(30, 30); Forage(w, 38, 30); }, false},
      {"(sheep-and-forage-too-far)", [](World& w) { w.TownCentre(30, 30); Forage(w, 45, 30); }, true},
      {"(sheep-and-forage-too-far)", [](World& w) { w.TownCentre(30, 30); Forage(w, 38, 30, 0); }, true},
      {"(sheep-and-forage-too-far)", [](World& w) { w.Site(kBarracks, 30, 30); Forage(w, 31, 30); }, true},
      {"(sheep-and-forage-too-far)", [](World& w) { w.TownCentre(30, 30); Sheep(w, 36, 30, 0); }, false},
      {"(sheep-and-forage-too-far)", [](World& w) { w.TownCentre(30, 30); Sheep(w, 36, 30, 1); }, false},
      {"(sheep-and-forage-too-far)", [](World& w) { w.TownCentre(30, 30); Sheep(w, 36, 30, 2); }, true},
      {"(enemy-buildings-in-town)",
       [](World& w) {
         w.TownCentre(30, 30);
         // Player 2's barracks stands 40 - 30 = 10 tiles from the town centre, well inside the
         // starting town size of 20.
         w.Site(kBarracks, 40, 30, true, true, 2);
       },
       true},
      {"(enemy-buildings-in-town)",
       [](World& w) {
         w.TownCentre(30, 30);
         // At 51 - 30 = 21 tiles the same barracks lies one tile past the town size of 20.
         w.Site(kBarracks, 51, 30, true, true, 2);
       },
       false},
      {"(enemy-buildings-in-town)",
       [](World& w) {
         w.TownCentre(30, 30);
         w.Site(kBarracks, 40, 30, true, true, 2);
         // Stance 0 makes player 2 an ally. The barracks is back at ten tiles, where an enemy's
         // would count, so the stance alone turns the answer.
         w.brain.mind.stances[2] = 0;
       },
       false},
      {"(enemy-captured-relics)", kNothing, false},
      // Wall facts without a town centre: no ring.
      {"(wall-completed-percentage 1 == 0)", kNothing, true},
      {"(wall-invisible-percentage 2 == 0)", kNothing, true},
      {"(can-build-wall 1 palisade-wall)", [](World& w) { w.census.stock[1] = 500; }, false},
  };
  return rows;
}

TEST_F(World, EveryFactRowAnswersAsItsWorldSays) {
  for (const Row& row : Rows()) {
    // The world is started before the stage runs, because the stage's changes are made to what
    // Start sets up. Without it, a clock, a stance or a building left by an earlier row could
    // decide this one.
    Start(SimTest::DataNow());
    row.stage(*this);
    // An expectation and not an assertion, so one wrong row does not hide the rows after it.
    EXPECT_EQ(Holds(row.fact), row.truth) << row.fact;
  }
}

// An enemy building's distance from home against a town of ten tiles, a hair either side of the edge
// along each axis and on the diagonal: the root's rounding keeps one a hair past the edge in town.
TEST_F(World, AnEnemyBuildingJustPastTheTownsEdgeCountsAsTheRootRoundsIt) {
  struct Edge {
    int64_t dx, dy;  // raw offsets from home
    bool inTown;
  };
  // One tile in raw units. Fixed32 keeps 32 fraction bits, so this is 2^32, and a raw offset of 1
  // is far finer than the distance's root can tell apart.
  const int64_t tile = Core::Fixed32::FromInt(1).raw;
  // Along an axis 1/131072 of a tile (tile >> 17) past the edge is still in town, while 1/32768
  // (tile >> 15) is out. On the diagonal 8 and 6 tiles give a root of exactly 10; another 1/1024
  // on one side lengthens it by about 0.0006 of a tile, enough to put it out.
  const Edge edges[] = {
      {10 * tile, 0, true},          {10 * tile + 1, 0, true},       {0, -10 * tile - 1, true},
      {-10 * tile - (tile >> 17), 0, true}, {10 * tile + (tile >> 15), 0, false}, {0, 11 * tile + 1, false},
      {8 * tile, 6 * tile, true},    {8 * tile, 6 * tile + (tile >> 10), false}, {-11 * tile, -11 * tile, false},
  };
  for (const Edge& edge : edges) {
    Start(SimTest::DataNow());
    TownCentre(30, 30);
    // Lowers the town size from its starting 20 to 10, the edge the table's offsets are built
    // around. It has to follow Start, which sets up the mind anew for each edge.
    brain.mind.strategic[static_cast<size_t>(AI::Lang::FindStrategic("sn-maximum-town-size"))] = 10;
    const ECS::Entity site = Site(kBarracks, 40, 30, true, true, 2);
    // The site is first placed by tile and then moved through this reference, because the offsets
    // under test are much smaller than a tile.
    C::Vector2D& at = r.Get<C::Transform>(site).position;
    // The offset is added to the census's home, the point the town is measured from, and not to
    // the tile given to TownCentre, so the distance is exactly the one in the table.
    at.x = Core::Fixed32::FromRaw(census.home.x.raw + edge.dx);
    at.y = Core::Fixed32::FromRaw(census.home.y.raw + edge.dy);
    EXPECT_EQ(Holds("(enemy-buildings-in-town)"), edge.inTown) << edge.dx << " " << edge.dy;
  }
}

// Each row on a fresh world.
void Check(World& w, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // Starting here drops whatever the test or the row before has staged, so a test that calls
    // Check must put its whole setup in the rows' stages.
    w.Start(SimTest::DataNow());
    row.stage(w);
    EXPECT_EQ(w.Holds(row.fact), row.truth) << row.fact;
  }
}

// Gives the score record of a player, indexed by player number, as a reference the stages write
// through. The table must already be in the world's context, so call this from a stage, which runs
// after Start.
ECS::Score::Record& ScoreOf(World& w, int p) { return w.r.Ctx().Find<ECS::Score::Table>()->records[static_cast<size_t>(p)]; }

// The seat's own counts: which of the tallies each count reads.
TEST_F(World, CountsReadTheirOwnTallies) {
  // The four totals are units, units with those queued, buildings, and buildings with foundations,
  // in slots 0 to 3. Rows come in pairs that put the same number in the right slot and in its
  // neighbour, so a fact that reads the wrong tally fails one of them.
  Check(*this, {
      {"(building-count == 3)", [](World& w) { w.brains.world.all[1].totals[2] = 3; }, true},
      {"(building-count == 3)", [](World& w) { w.brains.world.all[1].totals[3] = 3; }, false},  // foundations too
      {"(unit-count-total == 6)", [](World& w) { w.brains.world.all[1].totals[1] = 6; }, true},
      {"(unit-count-total == 6)", [](World& w) { w.brains.world.all[1].totals[0] = 6; }, false},
      {"(unit-type-count-total archer-line == 5)",
       [](World& w) { w.brains.world.all[1].counts.unitsQueued[kArcher] = 2; w.brains.world.all[1].counts.unitsQueued[kCrossbowman] = 3; },
       true},
      {"(unit-type-count-total archer == 2)", [](World& w) { w.brains.world.all[1].counts.units[kArcher] = 2; }, false},
      {"(military-population == 4)", [](World& w) { w.brains.world.players[1].military = 4; }, true},
      {"(military-population == 4)", [](World& w) { w.brains.world.players[2].military = 4; }, false},
      // War boats in boat attack groups attack; the rest defend.
      {"(attack-warboat-count == 2)",
       [](World& w) { w.brain.boatGroups.resize(1); w.brain.boatGroups[0].members.assign(2, ECS::kNull); }, true},
      {"(attack-warboat-count == 2)", [](World& w) { w.brain.groups.resize(1); w.brain.groups[0].members.assign(2, ECS::kNull); }, false},
      {"(defend-warboat-count == 1)",
       [](World& w) {
         // Three war boats less the two in a boat attack group leave 3 - 2 = 1 to defend.
         w.census.warBoats.assign(3, ECS::kNull);
         w.brain.boatGroups.resize(1);
         w.brain.boatGroups[0].members.assign(2, ECS::kNull);
       },
       true},
      {"(current-score == 120)", [](World& w) { ScoreOf(w, 1).total = 120; }, true},
      {"(current-score == 120)", [](World& w) { ScoreOf(w, 2).total = 120; }, false},
  });
}

// Another player's counts as the seat knows them, and the true ones of the cc- facts.
TEST_F(World, PlayersCountsKnownAndTrue) {
  // The known and the true counts of the same thing are given different numbers, 2 against 5
  // buildings for instance, so a fact that reads the wrong one of the two cannot pass.
  const Stage counts = [](World& w) {
    AI::World& v = w.brains.world;
    v.known[2].totals[3] = 2;
    v.all[2].totals[3] = 5;
    v.known[2].counts.buildings[kBarracks] = 1;
    v.all[2].counts.buildings[kBarracks] = 3;
    // Units are given to player 3 alone, so that asking for player 2's units shows whether the
    // fact reads the player it names.
    v.known[3].totals[0] = 7;
    v.all[3].totals[0] = 9;
  };
  // The age time drops the part second as the seat's own does: 40999 - 10000 = 30999 gives 30.
  // With player 3 alone above 100 points, any-enemy holds and every-enemy does not.
  Check(*this, {
      {"(players-building-count 2 == 2)", counts, true},
      {"(players-building-count 2 == 5)", counts, false},
      {"(cc-players-building-count 2 == 5)", counts, true},
      {"(players-building-type-count 2 barracks == 1)", counts, true},
      {"(cc-players-building-type-count 2 barracks == 3)", counts, true},
      {"(cc-players-building-type-count 2 barracks == 1)", counts, false},
      {"(players-unit-count 3 == 7)", counts, true},
      {"(cc-players-unit-count 3 == 9)", counts, true},
      {"(cc-players-unit-count 2 == 9)", counts, false},
      {"(players-civilian-population 2 == 12)", [](World& w) { w.brains.world.players[2].civilians = 12; }, true},
      {"(players-military-population 2 >= 8)", [](World& w) { w.brains.world.players[2].military = 8; }, true},
      {"(players-military-population 2 >= 8)", [](World& w) { w.brains.world.players[2].military = 7; }, false},
      {"(players-current-age 2 == castle-age)", [](World& w) { w.brains.world.players[2].age = 2; }, true},
      {"(players-current-age 2 == castle-age)", [](World& w) { w.brains.world.players[3].age = 2; }, false},
      {"(players-current-age-time 2 == 30)",
       [](World& w) { w.brains.world.players[2].ageTime = 10000; w.clock = 40999; }, true},
      {"(players-score 4 > 100)", [](World& w) { ScoreOf(w, 4).total = 101; }, true},
      {"(players-score any-enemy > 100)", [](World& w) { ScoreOf(w, 3).total = 101; }, true},
      {"(players-score every-enemy > 100)", [](World& w) { ScoreOf(w, 3).total = 101; }, false},
  });
}

// Loom: 50 gold at the town centre in the first age; Crossbow wants an age the seat has not reached.
TEST_F(World, ResearchChecksOfAvailabilityMeansAndPlace) {
  // Exactly Loom's price and no town centre: enough to afford the research, not enough to begin
  // it.
  const Stage gold = [](World& w) { w.census.stock[2] = 50; };
  // The same gold with a town centre to research at, so the place is all that separates this stage
  // from the one above.
  const Stage ready = [](World& w) { w.census.stock[2] = 50; w.TownCentre(30, 30); };
  // Means are the stock less the escrow: 50 - 1 = 49 falls short of Loom. Crossbow stays
  // unaffordable even with 5000 of everything, because the check of means also asks whether the
  // research is available. Technology 22 is Loom, and completing it makes it unavailable.
  Check(*this, {
      {"(research-available ri-loom)", kNothing, true},
      {"(research-available ri-crossbow)", kNothing, false},
      {"(research-available ri-loom)", [](World& w) { ECS::Techs::Complete(w.r, 1, 22, ECS::kNull); }, false},
      {"(can-afford-research ri-loom)", gold, true},
      {"(can-afford-research ri-loom)", [](World& w) { w.census.stock[2] = 49; }, false},
      {"(can-afford-research ri-loom)", [](World& w) { w.census.stock[2] = 50; w.brain.mind.escrow[2] = 1; }, false},
      {"(can-afford-research ri-crossbow)", [](World& w) { w.census.stock = {5000, 5000, 5000, 5000}; }, false},
      {"(can-research ri-loom)", gold, false},  // no town centre
      {"(can-research ri-loom)", ready, true},
      {"(can-research ri-loom)", [](World& w) { w.census.stock[2] = 50; w.census.townCentre = w.Site(kTownCentre, 30, 30, true, false); }, false},
      {"(can-research ri-loom)", [](World& w) { w.census.stock[2] = 50; w.brain.mind.escrow[2] = 50; w.TownCentre(30, 30); }, false},
      {"(can-research-with-escrow ri-loom)",
       [](World& w) { w.census.stock[2] = 50; w.brain.mind.escrow[2] = 50; w.TownCentre(30, 30); }, true},
      {"(can-research-with-escrow ri-loom)", [](World& w) { w.census.stock[2] = 49; w.TownCentre(30, 30); }, false},
  });
}

// A market of the seat's: stone is the third commodity (base 130), and the commission is added when
// buying and taken off when selling.
TEST_F(World, MarketFactsNeedAMarketAndPayTheCommission) {
  // The market's id is looked up by name in the world's own data. The stages below capture this
  // helper and the next by reference, which holds because Check runs them before it returns, while
  // both are still alive.
  const auto market = [](World& w) {
    w.Site((*ECS::Data::Of(w.r).art).GetUnitIdByName("MRKT"), 20, 20);
  };
  const auto commission = [](World& w) {
    // The raw value is 0.15 with 32 fraction bits: 0x26666666 / 2^32 is about 0.15.
    ECS::Players::SetResource(w.P(1), 78, Core::Fixed32::FromRaw(0x26666666));  // 15 %
  };
  // From the base of 130, the starting 30 % gives 130 - 39 = 91 for selling and 130 + 39 = 169 for
  // buying. At 15 % the sums are 110.5 and 149.5, which become 111 and 150, so 150 gold buys stone
  // and 149 does not. Without a market even 5000 gold buys nothing.
  Check(*this, {
      {"(commodity-selling-price stone == 91)", kNothing, true},  // the starting commission: 30 %
      {"(commodity-buying-price stone == 169)", kNothing, true},
      {"(commodity-selling-price stone == 111)", commission, true},  // rounded up
      {"(commodity-buying-price stone == 150)", commission, true},
      {"(commodity-selling-price gold == 0)", kNothing, true},
      {"(can-buy-commodity stone)", [&](World& w) { market(w); commission(w); w.census.stock[2] = 150; }, true},
      {"(can-buy-commodity stone)", [&](World& w) { market(w); commission(w); w.census.stock[2] = 149; }, false},
      {"(can-buy-commodity stone)", [](World& w) { w.census.stock[2] = 5000; }, false},
      {"(can-sell-commodity stone)", [&](World& w) { market(w); w.census.stock[3] = 100; }, true},
  });
}

TEST_F(World, FactIdsBeyondTheTableAreFalse) {
  AI::Turn turn = Turn();
  // The node is built by hand to hold ids and operator codes of the test's own choosing, without
  // going through a fact's text.
  AI::Script::Expr e;
  e.kind = AI::Script::kFactNode;
  e.length = 1;
  // The last id is the largest a uint16_t can hold, so the bound is tried at the far end as well
  // as nearer the table.
  for (uint16_t id : {uint16_t{107}, uint16_t{200}, uint16_t{65535}}) {
    e.fact = id;
    EXPECT_FALSE(AI::Facts::Test(turn, e)) << id;
  }
  // Operator codes beyond 5 compare false.
  e.fact = 49;
  // The first argument is the operator's code and the second the number compared with; 6 is the
  // first code past the last operator.
  e.args = {6, 0, 0, 0};
  EXPECT_FALSE(AI::Facts::Test(turn, e));
  // A negative code has to be refused as well, which a check against the upper bound alone would
  // miss.
  e.args = {-1, 0, 0, 0};
  EXPECT_FALSE(AI::Facts::Test(turn, e));
  // A valid code on the same fact answers true, since a fresh world has no food and 0 <= 0. This
  // shows that the two refusals above came from the operator and not from the fact.
  e.args = {1, 0, 0, 0};  // food <= 0
  EXPECT_TRUE(AI::Facts::Test(turn, e));
}

TEST_F(World, ResourceFoundNeedsEnoughForestAndThenStaysFound) {
  // Ten tiles of forest are asked for, so the nine live trees placed next fall one short.
  brain.mind.strategic[static_cast<size_t>(AI::Lang::FindStrategic("sn-required-forest-tiles"))] = 10;
  for (int i = 0; i < 9; ++i) Tree(*this, 5 + i, 5);
  // Counting this empty tree would make ten and the find would come too early.
  Tree(*this, 20, 5, 0);  // used up
  EXPECT_FALSE(Holds("(resource-found wood)"));
  // The tenth tree with wood in it reaches the number required.
  Tree(*this, 14, 5);
  EXPECT_TRUE(Holds("(resource-found wood)"));
  // Empties every resource in the same world, without a new start. A fresh count would now find no
  // wood at all, so a true answer can come only from what the brain kept of the check before; that
  // check must therefore run first.
  r.View<C::Resource>().Each([](ECS::Entity, C::Resource& res) { res.amount = 0; });
  EXPECT_TRUE(Holds("(resource-found wood)")) << "the find is remembered";
  // The memory is kept for each resource apart: having found wood says nothing of gold.
  EXPECT_FALSE(Holds("(resource-found gold)"));
}

TEST_F(World, DropsiteDistanceIsTheNearestSiteOfTheGatheredKind) {
  TownCentre(30, 30);
  const ECS::Entity tree = Body(0, At(37, 30), kTree);
  r.Emplace<C::Resource>(tree, C::Resource{.kind = 1, .amount = 100});
  // The villager stands a tile nearer the town centre than his tree. The distance is taken from
  // the tree: 7 - 2.5 = 4.5 is cut to 4, while from the villager it would be 3.5, cut to 3.
  const ECS::Entity v = Body(1, At(36, 30), 83);
  C::Worker work;
  // Kind 1 is wood, the same number the tree's resource carries, and the target ties the villager
  // to that tree.
  work.kind = 1;
  work.target = tree;
  r.Emplace<C::Worker>(v, work);
  // The villager is listed in the census by hand, as Body is used here only to make the unit.
  // Where no villager gathers the kind asked for, the answer is -1.
  census.villagers.push_back(v);
  // The town centre takes wood; its box ends two tiles and a half from its centre.
  EXPECT_TRUE(Holds("(dropsite-min-distance wood == 4)")) << "the truncated tiles from the tree to the box";
  EXPECT_TRUE(Holds("(dropsite-min-distance gold == -1)")) << "nobody mines gold";
}

TEST_F(World, EnemyCapturedRelicsOnlyWhenEveryRelicSitsInAnEnemyShrine) {
  const ECS::Entity relic = Body(0, At(10, 10), kRelic);
  EXPECT_FALSE(Holds("(enemy-captured-relics)")) << "a relic on the ground";
  const ECS::Entity shrine = Site(kMonastery, 40, 40, true, true, 2);
  // The relic's body stays where it was; being listed in the shrine of player 2 is what makes it
  // captured.
  r.Emplace<C::RelicShrine>(shrine, C::RelicShrine{{relic}, {}});
  EXPECT_TRUE(Holds("(enemy-captured-relics)"));
  // Nothing moves here: the same shrine stops counting once its owner's stance is 0.
  brain.mind.stances[2] = 0;
  EXPECT_FALSE(Holds("(enemy-captured-relics)")) << "an ally's shrine";
  // Player 2 is made an enemy again before the second relic is placed, otherwise the false answer
  // below would come from the stance and prove nothing about the free relic.
  brain.mind.stances[2] = 2;
  Body(0, At(12, 10), kRelic);
  EXPECT_FALSE(Holds("(enemy-captured-relics)")) << "a second relic lies free";
}

} // namespace
} // namespace PlanTest
