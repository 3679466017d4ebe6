// Things: a word to the unit or technology the player would order now (stages of a line, the unique
// unit, buildings raised by others), what the stock affords with and without escrow, and the sites
// that take an order.
#include "PlanWorld.h"

#include "ai/plan/Things.h"
#include "ai/script/Things.h"
#include "sim/match/Techs.h"

#include <string_view>

namespace PlanTest {
namespace {

const AI::Lang::Thing& ThingNamed(std::string_view name) {
  const int row = AI::Lang::FindThing(name);
  EXPECT_GE(row, 0) << name;
  return AI::Lang::Table()[static_cast<size_t>(row < 0 ? 0 : row)];
}

int32_t SlotOf(World& w, std::string_view name, int32_t civ = 1) {
  return AI::Things::Slot(w.r, w.brains.world, 1, ThingNamed(name), civ);
}

TEST_F(World, LineStagesResolveOnlyAtTheStageThePlayerShows) {
  struct Case {
    int16_t shown;  // what the seat's archers show as
    int32_t archer, crossbowman, arbalest, line;
  };
  const Case cases[] = {
      {kArcher, kArcher, -1, -1, kArcher},
      {kCrossbowman, -1, kArcher, -1, kArcher},
      {492, -1, -1, kArcher, kArcher},
  };
  for (const Case& c : cases) {
    brains.world.shown[1][kArcher] = c.shown;
    EXPECT_EQ(SlotOf(*this, "archer"), c.archer) << c.shown;
    EXPECT_EQ(SlotOf(*this, "crossbowman"), c.crossbowman) << c.shown;
    EXPECT_EQ(SlotOf(*this, "arbalest"), c.arbalest) << c.shown;
    EXPECT_EQ(SlotOf(*this, "archer-line"), c.line) << c.shown;
  }
  // The research itself: the world view taken afresh shows the seat's archers as crossbowmen.
  Start(SimTest::DataNow());
  EXPECT_EQ(SlotOf(*this, "crossbowman"), -1);
  ECS::Techs::Complete(r, 1, 100, ECS::kNull);
  AI::Take(r, 1, nullptr, nullptr, brains.world);
  EXPECT_EQ(SlotOf(*this, "crossbowman"), kArcher);
  EXPECT_EQ(SlotOf(*this, "archer"), -1);
  EXPECT_EQ(AI::Things::Slot(r, brains.world, 2, ThingNamed("archer"), 1), kArcher) << "another player's archers";

  // Beyond the seat's table the id shows as itself.
  brains.world.shown[1].clear();
  EXPECT_EQ(SlotOf(*this, "archer"), kArcher);
  EXPECT_EQ(SlotOf(*this, "crossbowman"), -1);
}

TEST_F(World, TheUniqueUnitIsTheCivilisationsOwn) {
  // Civilisation 1's castle research upgrades unit 692 to 694; civilisation 0 has none.
  struct Case {
    const char* word;
    int32_t civ1, civ0;
  };
  const Case cases[] = {
      {"my-unique-unit", 692, -1},
      {"my-elite-unique-unit", -1, -1},
      {"my-unique-unit-line", 692, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlotOf(*this, c.word, 1), c.civ1) << c.word;
    EXPECT_EQ(SlotOf(*this, c.word, 0), c.civ0) << c.word;
  }
  brains.world.shown[1][692] = 694;
  EXPECT_EQ(SlotOf(*this, "my-unique-unit", 1), -1);
  EXPECT_EQ(SlotOf(*this, "my-elite-unique-unit", 1), 692);
  EXPECT_EQ(AI::Things::Tech(r, 1, ThingNamed("my-unique-unit-upgrade"), 1), 398);
  EXPECT_EQ(AI::Things::Tech(r, 1, ThingNamed("my-unique-unit-upgrade"), 0), -1);
  EXPECT_EQ(AI::Things::Tech(r, 1, ThingNamed("archer"), 1), -1);
  const AI::Lang::Thing& research = ThingNamed("ri-crossbow");
  EXPECT_EQ(AI::Things::Tech(r, 1, research, 1), research.tech);
}

TEST_F(World, BuildingsAndUnitsTheRulesForbidOrRaiseOtherwise) {
  Start(SampleWith([](Core::Rules::Tables& rules) {
    rules.units[79].train_loc = -1;        // the watch tower is raised by no villager...
    rules.units[234].stack_unit = 79;      // ...but the guard tower's slot stands for it
    rules.civs[1].enabled.push_back(234);  // (which the sample rules open only as an upgrade)
    rules.units[kArcher].train_loc = -1;   // the archer cannot be trained
  }));
  brains.world.shown[1][79] = 79;
  EXPECT_EQ(SlotOf(*this, "watch-tower"), 234);
  EXPECT_EQ(SlotOf(*this, "archer"), -1) << "present and enabled, but trained nowhere";
  EXPECT_EQ(SlotOf(*this, "barracks"), kBarracks);
  EXPECT_EQ(SlotOf(*this, "gate"), kGate);
}

TEST_F(World, CostsAreAffordedFromTheStockWithOrWithoutTheEscrow) {
  using Core::Rules::Cost;
  struct Case {
    const char* name;
    std::array<Cost, 3> costs;
    int count;
    bool without, with;
  };
  // Food 200 of which 150 escrowed, wood 10 unescrowed; cost slots: 0 food, 1 wood, 2 stone, 3 gold.
  const Case cases[] = {
      {"100 food", {{{.resource = 0, .amount = 100, .paid = 1}}}, 1, false, true},
      {"50 food", {{{.resource = 0, .amount = 50, .paid = 1}}}, 1, true, true},
      {"a count of 0", {{{.resource = 0, .amount = 900, .paid = 1}}}, 0, true, true},
      {"a negative count", {{{.resource = 0, .amount = 900, .paid = 1}}}, -3, true, true},
      {"an entry without its flag", {{{.resource = 0, .amount = 900, .paid = 0}}}, 1, true, true},
      {"an amount of 0 or less", {{{.resource = 0, .amount = 0, .paid = 1}, {.resource = 1, .amount = -5, .paid = 1}}}, 2, true, true},
      {"a population entry", {{{.resource = 4, .amount = 900, .paid = 1}}}, 1, true, true},
      {"the second entry short", {{{.resource = 0, .amount = 10, .paid = 1}, {.resource = 1, .amount = 11, .paid = 1}}}, 2, false, false},
      {"gold by its slot", {{{.resource = 3, .amount = 1, .paid = 1}}}, 1, false, false},
      {"a count beyond the list", {{{.resource = 0, .amount = 10, .paid = 1}, {.resource = 1, .amount = 10, .paid = 1}, {.resource = 0, .amount = 50, .paid = 1}}}, 9, true, true},
  };
  census.stock = {200, 10, 0, 0};
  brain.mind.escrow = {150, 0, 0, 0};
  for (const Case& c : cases) {
    EXPECT_EQ(AI::Things::Affords(census, brain.mind, c.costs.data(), c.count, false), c.without) << c.name;
    EXPECT_EQ(AI::Things::Affords(census, brain.mind, c.costs.data(), c.count, true), c.with) << c.name;
  }
}

TEST_F(World, SitesThatTakeAnOrder) {
  const ECS::Entity busy = Site(kBarracks, 10, 10, true, false);
  const ECS::Entity unfinished = Site(kBarracks, 20, 10, false, true);
  EXPECT_EQ(AI::Things::IdleAt(census, kBarracks), ECS::kNull);
  const ECS::Entity ready = Site(kBarracks, 30, 10, true, true);
  EXPECT_EQ(AI::Things::IdleAt(census, kBarracks), ready);
  EXPECT_EQ(AI::Things::IdleAt(census, kArcheryRange), ECS::kNull);
  (void)busy;
  (void)unfinished;

  // A site whose last unit is due takes an order only for a seat that queues ahead, and an idle one
  // before it.
  const ECS::Entity range = Site(kArcheryRange, 40, 10, true, false);
  census.sites.back().due = 1;
  EXPECT_EQ(AI::Things::IdleAt(census, kArcheryRange), ECS::kNull);
  census.queuesAhead = 1;
  EXPECT_EQ(AI::Things::IdleAt(census, kArcheryRange), range);
  const ECS::Entity idleRange = Site(kArcheryRange, 50, 10, true, true);
  EXPECT_EQ(AI::Things::IdleAt(census, kArcheryRange), idleRange);
  census.queuesAhead = 0;

  // A spy needs a regicide game, 400 gold of the player's, and 400 in the census past the escrow unless
  // the escrow is spent too.
  setup.regicide = 1;
  ECS::Players::SetResource(P(1), ECS::Players::Slots::kGold, Core::Fixed32::FromInt(1000));
  const ECS::Entity castle = Site(kCastle, 40, 40, true, false);
  census.stock[2] = 500;
  brain.mind.escrow[2] = 200;
  EXPECT_EQ(AI::Things::SpyAt(r, census, brain.mind, 1, "CSTL", false), ECS::kNull);
  EXPECT_EQ(AI::Things::SpyAt(r, census, brain.mind, 1, "CSTL", true), castle);
  EXPECT_TRUE(Holds("(can-spy-with-escrow)"));
  EXPECT_FALSE(Holds("(can-spy)"));
  brain.mind.escrow[2] = 100;
  EXPECT_TRUE(Holds("(can-spy)"));
  EXPECT_EQ(AI::Things::SpyAt(r, census, brain.mind, 1, "NOSUCH", true), ECS::kNull);
}

} // namespace
} // namespace PlanTest
