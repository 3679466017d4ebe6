// The actions that give orders: the commands they hand to the orders, one line each in the tap, and
// what they change in the census; chat and its audiences.
#include "PlanWorld.h"

#include "ai/plan/Actions.h"
#include "ai/plan/Walls.h"
#include "core/ArtTables.h"
#include "scenario/world/Triggers.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/match/Diplomacy.h"
#include "sim/buildings/Placement.h"
#include "sim/units/Workers.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace PlanTest {
namespace {

// The tap's lines of one command kind (the word after the kind number).
std::vector<std::string> Lines(const AI::Tap& tap, const std::string& word) {
  // The spaces on both sides keep a word from matching inside a longer one, so "build" does not
  // match "building". The word must stand in the middle of the line, which holds for lines shaped
  // "kind N word ... by seat".
  std::vector<std::string> out;
  for (const std::string& line : tap.lines)
    if (line.find(" " + word + " ") != std::string::npos) out.push_back(line);
  return out;
}

// Gives each test a seat with a town centre, four villagers and plenty of stock. The table tests
// call SetUp() again for each case, so nothing staged for one case may be relied on in the next.
class Actions : public World {
public:
  void SetUp() override {
    World::SetUp();
    TownCentre(30, 30);
    // The number of villagers matters: a later test expects 4 minus the builders taken to be left
    // on the idle list.
    for (int i = 0; i < 4; ++i) Villager(26 + i, 26);
    // This writes the census copy of the stock and not the player's own resources. A test whose
    // orders spend real resources has to set those too and refresh the census.
    census.stock = {5000, 5000, 5000, 5000};
  }
  // The condition holds without any staging, so the actions run in this one pass. Several actions
  // in one string therefore belong to the same think, which the tests of once-only orders depend
  // on.
  void Run(const std::string& actions) {
    LoadText("(defrule (true) => " + actions + ")");
    Pass();
  }
  // The lines of one command kind the tap heard.
  std::vector<std::string> Given(const std::string& word) const { return Lines(*heard, word); }

  // Stays null until a test assigns the result of Listen(). Given() follows it without a check, so
  // assign it before Run() in any case that asks for lines.
  AI::Tap* heard = nullptr;
};

// Each accepted build has to show in the census at once, because the next action of the same
// firing counts the unfinished sites there. Of three requests, one house or barracks gets through,
// and two farms.
TEST_F(Actions, OneUnfinishedFoundationOfAKindTwoOfFarms) {
  struct Case {
    const char* thing;
    int32_t unit;
    size_t builds;
  };
  // Three build actions in one firing each.
  for (const Case& c : {Case{"house", kHouse, 1}, Case{"barracks", kBarracks, 1}, Case{"farm", kFarm, 2}}) {
    SetUp();
    AI::Tap& tap = Listen();
    const std::string one = std::string("(build ") + c.thing + ")";
    Run(one + one + one);
    const std::vector<std::string> builds = Lines(tap, "build");
    ASSERT_EQ(builds.size(), c.builds) << c.thing;
    for (const std::string& line : builds)
      EXPECT_NE(line.find(" " + std::to_string(c.unit) + " "), std::string::npos) << line;
    size_t sites = 0;
    // Only incomplete sites of the wanted kind are counted, so the finished town centre does not
    // disturb the total.
    for (const AI::Census::Site& s : census.sites) sites += s.unit == c.unit && !s.complete ? 1 : 0;
    EXPECT_EQ(sites, c.builds) << c.thing;
    EXPECT_EQ(census.builders, static_cast<int32_t>(c.builds));
    // One builder per foundation: a house leaves 4 - 1 = 3 idle villagers, two farms leave 4 - 2 =
    // 2.
    EXPECT_EQ(census.idle.size(), 4 - c.builds) << "each builder leaves the idle list";
    EXPECT_EQ(brains.world.all[1].totals[3] >= static_cast<int32_t>(c.builds), true);
  }
}

TEST_F(Actions, NoFoundationWithoutTheMeans) {
  AI::Tap& tap = Listen();
  census.stock = {0, 0, 0, 0};
  Run("(build house)");
  EXPECT_TRUE(Lines(tap, "build").empty()) << "a house costs wood";
  // The stock is restored first, so that the missing villagers alone can be the reason for the
  // second refusal.
  census.stock = {5000, 5000, 5000, 5000};
  // The entities are destroyed, but the test does not take them off the census lists itself. The
  // build action has to give no order even so.
  for (ECS::Entity v : census.villagers) r.Destroy(v);
  Run("(build house)");
  EXPECT_TRUE(Lines(tap, "build").empty()) << "nobody to build";
}

TEST_F(Actions, AWallSegmentIsTwelveTilesOfTheFirstOpenStretch) {
  // The sides are worked out here by the same function for ring 1, so the expected tiles follow
  // the ring's real shape instead of fixed coordinates.
  AI::Turn turn = Turn();
  const std::vector<std::vector<AI::Walls::Tile>> sides = AI::Walls::Sides(turn, 1);
  ASSERT_FALSE(sides.empty());
  const std::vector<AI::Walls::Tile>& top = sides.front();
  // Tile 23 is indexed below, so the side must have at least 24 tiles.
  ASSERT_GE(top.size(), 24u);
  // Water under tiles 0-2 and 23 of the first side: the first open stretch is tiles 3 to 22.
  for (int i : {0, 1, 2, 23}) SetTerrain(top[i].x, top[i].y, top[i].x, top[i].y, Core::TerrainType::DeepWater);
  // The terrain was changed after the grid was made, so the grid has to be told before the rule
  // runs, or the water might not count as blocked.
  grid.WalkabilityChanged();
  AI::Tap& tap = Listen();
  Run("(build-wall 1 palisade-wall)");
  const std::vector<std::string> walls = Lines(tap, "wall");
  ASSERT_EQ(walls.size(), 1u);
  // The segment runs from the first open tile, 3, to 3 + 12 - 1 = 14, although the open stretch
  // goes on to 22. The order names only the two end tiles.
  const std::string tiles = " " + std::to_string(kPalisade) + " " + std::to_string(top[3].x) + " " +
                            std::to_string(top[3].y) + " " + std::to_string(top[14].x) + " " + std::to_string(top[14].y);
  EXPECT_NE(walls[0].find(tiles), std::string::npos) << walls[0];
  EXPECT_EQ(census.builders, 1);
}

// Half of seven is 3.5, which rounds up to 4. The number of soldiers taken does not depend on
// where they stand; only the number of groups does.
TEST_F(Actions, AttackNowTakesTheShareOfFreeSoldiersRoundedUp) {
  // Seven soldiers at 50 %: four go, as one group when they stand on one point, as four apart.
  for (bool together : {true, false}) {
    SetUp();
    for (int i = 0; i < 7; ++i) {
      // Apart, the soldiers stand three tiles from each other, at x = 10, 13 and so on to 28,
      // which is far enough that no two share a group.
      const ECS::Entity s = Body(1, together ? At(20, 20) : At(10 + 3 * i, 12), kMilitia);
      // The body alone is not enough: the soldier is put on the census list by hand, since that is
      // where the test offers the action its soldiers.
      census.military.push_back(s);
    }
    brain.mind.strategic[AI::Lang::FindStrategic("sn-percent-attack-soldiers")] = 50;
    Run("(attack-now)");
    size_t members = 0;
    for (const AI::Group& g : brain.groups) {
      members += g.members.size();
      EXPECT_EQ(g.urgent, 1);
      EXPECT_EQ(g.state, 0);
      EXPECT_EQ(g.size, static_cast<int32_t>(g.members.size()));
    }
    EXPECT_EQ(members, 4u) << together;
    EXPECT_EQ(brain.groups.size(), together ? 1u : 4u);
    // Cleared so that the second round counts only its own groups.
    brain.groups.clear();
  }
}

TEST_F(Actions, OrdersOnceWhereOnceIsTheRule) {
  AI::Tap& tap = Listen();
  // Housing for ten against four villagers, so lack of room cannot be what stops the second
  // villager.
  ECS::Players::SetResource(P(1), ECS::Players::Slots::kHousing, Core::Fixed32::FromInt(10));
  Run("(train villager) (train villager)");
  EXPECT_EQ(Lines(tap, "train").size(), 1u) << "one ready town centre takes one order a think";
  // Resigning is remembered in the brain, so the second action gives no order. Rules still run
  // afterwards: the tribute below is given by the same brain.
  Run("(resign) (resign)");
  EXPECT_EQ(Lines(tap, "resign").size(), 1u);
  EXPECT_EQ(brain.resigned, 1);
  Run("(tribute-to-player 1 wood 100)");
  EXPECT_TRUE(Lines(tap, "tribute").empty()) << "no tribute to oneself";
  // Two numberings meet here. In the census stock and the escrow gold is index 2, but the tribute
  // carries attribute slot 3. The resource order below carries the plain index, where 3 is stone.
  Run("(tribute-to-player 2 gold 100)");
  ASSERT_EQ(Lines(tap, "tribute").size(), 1u);
  EXPECT_NE(Lines(tap, "tribute")[0].find("tribute 2 3 100"), std::string::npos) << "gold is attribute slot 3";
  Run("(cc-add-resource stone 50)");
  EXPECT_NE(Lines(tap, "resource").at(0).find("resource 3 50"), std::string::npos) << "the resource number itself";
}

// A town centre whose villager is due takes the next at once for a seat that queues ahead, once a
// think like an idle one; for any other seat it waits until it is empty.
TEST_F(Actions, ADueTownCentreTakesTheNextVillagerOnlyForASeatThatQueuesAhead) {
  AI::Tap& tap = Listen();
  ECS::Players::SetResource(P(1), ECS::Players::Slots::kHousing, Core::Fixed32::FromInt(10));
  for (const bool ahead : {false, true}) {
    // The world is not rebuilt between the two rounds, so the lines, the site's flags and the
    // seat's setting are all staged afresh.
    tap.lines.clear();
    AI::Census::Site& centre = census.sites.front();
    // Not ready but due: the centre is still busy, with its villager about to appear. A seat that
    // does not queue ahead must see it as unavailable.
    centre.ready = 0;
    centre.due = 1;
    census.queuesAhead = ahead ? 1 : 0;
    // The fact and the action must agree, or a rule could test true and then give no order.
    EXPECT_EQ(Holds("(can-train villager)"), ahead);
    // Taking the first order clears the due flag, so the second finds the centre neither ready nor
    // due and is dropped.
    Run("(train villager) (train villager)");
    EXPECT_EQ(Lines(tap, "train").size(), ahead ? 1u : 0u) << "queues ahead " << ahead;
    EXPECT_EQ(census.sites.front().due, ahead ? 0 : 1) << "queues ahead " << ahead;
  }
}

TEST_F(Actions, DeleteUnitTakesTheLargestEntity) {
  AI::Tap& tap = Listen();
  ECS::Entity last = census.villagers.front();
  // Handles are compared by their raw value, so the expected victim does not depend on the order
  // of the census list.
  for (ECS::Entity v : census.villagers) last = ECS::RawOf(v) > ECS::RawOf(last) ? v : last;
  // A worker state set on the expected victim must not turn the choice to another villager.
  r.Get<C::Worker>(last).state = 2;
  Run("(delete-unit villager)");
  const std::vector<std::string> deletes = Lines(tap, "delete");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_NE(deletes[0].find("delete " + std::to_string(ECS::RawOf(last))), std::string::npos) << deletes[0];
}

// ---- The brain's own state ----------------------------------------------------------------------

TEST_F(Actions, ActionsOnTheBrainsOwnState) {
  // The stage prepares the state after SetUp() and before the actions run; the check afterwards
  // reads what they left. Both get the fixture itself, so they can reach its members.
  struct Case {
    const char* actions;
    std::function<void(Actions&)> stage;
    std::function<bool(Actions&)> after;
  };
  const auto none = [](Actions&) {};
  // Some values worked out: a timer of 60 seconds enabled at clock 5000 is due at 5000 + 60 * 1000
  // = 65000. Escrow percentages are held to 0 to 100, so 150 becomes 100 and -5 becomes 0. A
  // random number with limit 0 leaves the old 77 in place.
  const Case cases[] = {
      {"(acknowledge-event trigger 9)", [](Actions& w) { w.brain.mind.events.Set(9); w.brain.mind.events.Set(8); },
       [](Actions& w) { return !w.brain.mind.events.Test(9) && w.brain.mind.events.Test(8); }},
      {"(acknowledge-taunt 2 31)", [](Actions& w) { w.brain.mind.taunts[2].Set(31); w.brain.mind.taunts[3].Set(31); },
       [](Actions& w) { return !w.brain.mind.taunts[2].Test(31) && w.brain.mind.taunts[3].Test(31); }},
      {"(enable-timer 3 60)", [](Actions& w) { w.clock = 5000; },
       [](Actions& w) { return w.brain.mind.timers[3].running == 1 && w.brain.mind.timers[3].due == 65000; }},
      {"(enable-timer 11 60)", none,
       [](Actions& w) {
         // Timer number 11 must be refused without starting some other timer in its place, so the
         // whole array is looked at.
         for (const AI::Timer& t : w.brain.mind.timers)
           if (t.running) return false;
         return true;
       }},
      {"(disable-timer 3)", [](Actions& w) { w.brain.mind.timers[3] = {.running = 1, .due = 100}; },
       [](Actions& w) { return w.brain.mind.timers[3].running == 0; }},
      {"(generate-random-number 6)", [](Actions& w) { w.brain.mind.randomNumber = 77; },
       [](Actions& w) { return w.brain.mind.randomNumber >= 1 && w.brain.mind.randomNumber <= 6; }},
      {"(generate-random-number 0)", [](Actions& w) { w.brain.mind.randomNumber = 77; },
       [](Actions& w) { return w.brain.mind.randomNumber == 77; }},
      {"(release-escrow gold)", [](Actions& w) { w.brain.mind.escrow = {10, 20, 30, 40}; },
       [](Actions& w) { return w.brain.mind.escrow == std::array<int32_t, 4>{10, 20, 0, 40}; }},
      {"(set-escrow-percentage wood 150) (set-escrow-percentage stone -5) (set-escrow-percentage gold 25)", none,
       [](Actions& w) { return w.brain.mind.escrowPercent == std::array<int32_t, 4>{0, 100, 25, 0}; }},
      {"(set-doctrine 12)", none, [](Actions& w) { return w.brain.mind.doctrine == 12; }},
      {"(set-shared-goal 200 9)", none, [](Actions& w) { return w.brains.sharedGoals[200] == 9; }},
      {"(set-strategic-number sn-maximum-town-size 30)", none,
       [](Actions& w) { return w.brain.mind.strategic[static_cast<size_t>(AI::Lang::FindStrategic("sn-maximum-town-size"))] == 30; }},
      {"(enable-wall-placement 2)", none, [](Actions& w) { return w.brain.wallPerimeter == 2; }},
      {"(enable-wall-placement 3)", [](Actions& w) { w.brain.wallPerimeter = 1; }, [](Actions& w) { return w.brain.wallPerimeter == 1; }},
      // Outside a scenario game only the mind keeps the signal.
      {"(set-signal 7)", none, [](Actions& w) { return w.brain.mind.signals.Test(7) && !w.brain.mind.signals.Test(6); }},
      {"(set-signal 7) (set-signal 40)", [](Actions& w) { w.r.Ctx().Emplace<ECS::Triggers::State>(); },
       [](Actions& w) {
         // The trigger state packs signals 32 to a word: signal 7 is bit 7 of word 0, and signal
         // 40 is bit 40 - 32 = 8 of word 1. The mind keeps its own copy as well.
         const ECS::Triggers::State& s = *ECS::Triggers::Read(w.r);
         return s.signals[0] == 1u << 7 && s.signals[1] == 1u << 8 && w.brain.mind.signals.Test(40);
       }},
      {"(set-difficulty-parameter ability-to-maintain-distance 60)", none,
       [](Actions& w) {
         // The value has to arrive in three places: the mind, the order in the tap and the
         // player's own percentage.
         const std::vector<std::string> given = w.Given("difficulty");
         return w.brain.mind.difficultyParameters[1] == 60 && given.size() == 1 &&
                given[0].find(" difficulty 1 60 ") != std::string::npos && w.P(1).secondPercentage == 60;
       }},
      {"(set-difficulty-parameter ability-to-dodge-missiles 150)", none,
       [](Actions& w) { return w.brain.mind.difficultyParameters[0] == 100 && w.Given("difficulty").size() == 1; }},
      {"(set-stance 2 ally)", none,
       [](Actions& w) { return w.brain.mind.stances[2] == 0 && ECS::Diplomacy::StanceOf(w.r, 1, 2) == 0; }},
      // With no diplomacy in the world the mind alone keeps the stance asked for.
      {"(set-stance 2 neutral) (set-stance 3 enemy)", [](Actions& w) { w.r.Ctx().Erase<ECS::Diplomacy::Table>(); },
       [](Actions& w) { return w.brain.mind.stances[2] == 1 && w.brain.mind.stances[3] == 2; }},
      // The silent ones give no order and say nothing.
      {"(do-nothing) (log \"x\") (log-trace 5) (chat-trace 5)", none,
       [](Actions& w) { return w.heard->lines.empty() && w.brains.chat.empty(); }},
  };
  for (const Case& c : cases) {
    SetUp();
    // The timer case moves the clock to 5000, so it is put back before each case.
    clock = 0;
    // Some checks read the tap through this pointer, so it must point at the current case's tap
    // before the actions run.
    heard = &Listen();
    c.stage(*this);
    Run(c.actions);
    EXPECT_TRUE(c.after(*this)) << c.actions;
  }
}

// ---- Orders: research, gates, deletion, the market and spies ---------------------------------------

TEST_F(Actions, OrdersAndWhatTheyChange) {
  // The market's unit id is looked up by its name in the loaded tables, so the cases below follow
  // the data.
  const int32_t market = (*ECS::Data::Of(r).art).GetUnitIdByName("MRKT");
  struct Case {
    const char* action;
    std::function<void(Actions&)> stage;
    std::vector<std::string> orders;  // the tap's lines, with {0} for the staged entity
    std::function<bool(Actions&)> after;
  };
  // The stages capture this by reference and store the entity they made. It is read only after the
  // stage has run, when {0} is replaced by its raw handle.
  ECS::Entity staged = ECS::kNull;
  const auto always = [](Actions&) { return true; };
  // The market prices: 130 with 30 % commission on top costs 130 * 1.3 = 169 gold, and a sale
  // brings 130 * 0.7 = 91. One batch is 100 stone, so the stock of 1000 goes to 1100 or 900.
  const Case cases[] = {
      // Loom at the town centre, which then takes no other order this think.
      {"(research ri-loom)", [](Actions&) {}, {"research {tc} 22"},
       [](Actions& w) { return !w.census.sites.front().ready; }},
      {"(research ri-crossbow)", [](Actions&) {}, {}, always},  // not in this age
      {"(research ri-loom)", [](Actions& w) { w.census.stock[2] = 49; }, {}, always},
      // A gate in the middle of the finished run of the first ring.
      {"(build-gate 1)",
       [](Actions& w) {
         // Twelve palisade tiles in a row, x = 16 to 27 at y = 16, each complete and holding its
         // footprint. The next case asks for the same gate without them and expects no order.
         for (int x = 16; x <= 27; ++x) {
           const ECS::Entity e = w.Body(1, At(x, 16), kPalisade);
           C::Building b;
           b.complete = b.footprintHeld = 1;
           w.r.Emplace<C::Building>(e, b);
         }
       },
       {"build"}, [](Actions& w) { return w.census.builders == 1; }},
      {"(build-gate 1)", [](Actions&) {}, {}, always},
      // The newest house goes.
      {"(delete-building house)",
       [&](Actions& w) {
         // The loop overwrites the staged entity, so it ends as the second house, the one expected
         // to be deleted.
         for (int i = 0; i < 2; ++i) {
           staged = w.Site(kHouse, 10 + 4 * i, 40);
           w.r.Emplace<C::Health>(staged, C::Health{500, 500, {}});
         }
       },
       {"delete {0}"}, always},
      // One batch of stone (base 130, the starting commission 30 %) for gold at the seat's market, and
      // the census stock follows the player's.
      {"(buy-commodity stone)", [&](Actions& w) { staged = w.Site(market, 20, 40); },
       {"market {0} 2 1 1"}, [](Actions& w) { return w.census.stock[3] == 1100 && w.census.stock[2] == 1000 - 169; }},
      {"(sell-commodity stone)", [&](Actions& w) { staged = w.Site(market, 20, 40); },
       {"market {0} 2 1 0"}, [](Actions& w) { return w.census.stock[3] == 900 && w.census.stock[2] == 1000 + 91; }},
      {"(sell-commodity stone)", [](Actions&) {}, {}, always},  // no market
      // Treason at the seat's castle in a regicide game.
      {"(spy)",
       [&](Actions& w) {
         // The flag decides the case: the last one stages the same castle without it and expects
         // no order. With it, the treason costs 400 gold, from 1000 down to 600.
         w.setup.regicide = 1;
         staged = w.Site(kCastle, 40, 40, true, false);
       },
       {"treason {0}"}, [](Actions& w) { return w.census.stock[2] == 600; }},
      {"(spy)", [&](Actions& w) { staged = w.Site(kCastle, 40, 40, true, false); }, {}, always},
  };
  for (const Case& c : cases) {
    SetUp();
    for (int res = 0; res < 4; ++res)
      ECS::Players::SetResource(P(1), res, Core::Fixed32::FromInt(1000));
    // The refresh brings the player's 1000 of each resource into the census in place of the
    // fixture's 5000. It must come before the stage, because the loom case then lowers the census
    // gold to 49.
    AI::Turn refresh = Turn();
    AI::Refresh(refresh);
    staged = ECS::kNull;
    const AI::Tap& orders = Listen();
    c.stage(*this);
    Run(c.action);
    std::vector<std::string> expected;
    for (std::string o : c.orders) {
      // The marks can be filled in only now, after the stage has chosen its entity.
      for (const auto& [mark, e] : {std::pair{std::string("{0}"), staged}, std::pair{std::string("{tc}"), census.townCentre}})
        if (const size_t at = o.find(mark); at != std::string::npos) o.replace(at, mark.size(), std::to_string(ECS::RawOf(e)));
      expected.push_back(o);
    }
    std::vector<std::string> given;
    for (const std::string& line : orders.lines) {
      // Strips the frame of a tap line: the first two words and the closing seat. For example
      // "kind 5 delete 12 by 1" becomes "delete 12", the form in which the cases write their
      // orders.
      const size_t from = line.find(' ', line.find(' ') + 1) + 1, by = line.rfind(" by ");
      given.push_back(line.substr(from, by - from));
    }
    // The gate's exact order is not written out in the case, so only the command word and the
    // gate's unit id are compared.
    if (c.orders.size() == 1 && c.orders[0] == "build") {
      ASSERT_EQ(given.size(), 1u) << c.action;
      EXPECT_EQ(given[0].rfind("build ", 0), 0u) << given[0];
      EXPECT_NE(given[0].find(" " + std::to_string(kGate) + " "), std::string::npos) << given[0];
    } else {
      EXPECT_EQ(given, expected) << c.action;
    }
    EXPECT_TRUE(c.after(*this)) << c.action;
  }
}

// A forward building stands two thirds of the way from home to the nearest enemy building; without an
// enemy it stays in town.
TEST_F(Actions, BuildForwardGoesTwoThirdsTowardTheNearestEnemy) {
  // Home is at (30, 30) and the enemy at (54, 30), 24 tiles away. Two thirds of that is 16, so the
  // goal is x = 46. The allowed 12 tiles leave room for the search for a free site.
  for (const bool enemy : {true, false}) {
    SetUp();
    if (enemy) r.Emplace<C::Health>(Site(kBarracks, 54, 30, true, true, 2), C::Health{500, 500, {}});
    heard = &Listen();
    Run("(build-forward barracks)");
    const std::vector<std::string> builds = Given("build");
    ASSERT_EQ(builds.size(), 1u) << enemy;
    // Skips the seven characters of " build ", after which come the builder, the unit and the tile
    // in that order.
    std::istringstream words(builds[0].substr(builds[0].find(" build ") + 7));
    uint32_t builder = 0;
    int32_t unit = 0, x = 0, y = 0;
    words >> builder >> unit >> x >> y;
    EXPECT_EQ(unit, kBarracks);
    if (enemy) EXPECT_LE(std::abs(x - 46) + std::abs(y - 30), 12) << x << "," << y;
    else EXPECT_LE(std::abs(x - 30) + std::abs(y - 30), 12) << x << "," << y;
  }
}

// ---- Chat -----------------------------------------------------------------------------------------

class Chat : public Actions {
public:
  void SetUp() override {
    Actions::SetUp();
    // Seat 2 an ally, 3 neutral, 4 an enemy; 5 to 8 absent. Seat 3 is a computer player too.
    brain.mind.stances = {0, 0, 0, 1, 2, 2, 2, 2, 2};
    // The brain under test is not in this list, so seat 3's brain is brains.brains[0], the way the
    // taunt tests reach it. Its mind is where a heard taunt is looked for.
    AI::Brain other;
    other.seat = 3;
    brains.brains.push_back(other);
  }
  // Every call listens anew, so the lines returned belong to this action alone. The recorded chat
  // is not cleared here; tests that count it do that themselves.
  std::vector<std::string> Said(const std::string& action) {
    AI::Tap& tap = Listen();
    Run(action);
    return Lines(tap, "chat");
  }
};

TEST_F(Chat, AudiencesByStance) {
  struct Case {
    const char* action;
    std::vector<std::string> sent;  // the chat command's audience and recipient
    // Bit n stands for seat n, so 0b11100 is seats 2, 3 and 4. The absent seats 5 to 8 are never
    // in it, though their stance is that of an enemy.
    uint16_t mask;
  };
  // A single ally is addressed like one named player, with audience 2 and his seat. Local lines
  // send no command but are still recorded, with an empty mask.
  const Case cases[] = {
      {"(chat-to-all \"hi\")", {"chat 0 0 'hi'"}, 0b11100},
      {"(chat-to-allies \"hi\")", {"chat 2 2 'hi'"}, 0b00100},
      {"(chat-to-enemies \"hi\")", {"chat 1 0 'hi'"}, 0b11000},  // neutrals too
      {"(chat-to-player 4 \"hi\")", {"chat 2 4 'hi'"}, 0b10000},
      {"(chat-to-player 1 \"hi\")", {}, 0b00010},                // oneself: recorded, never sent
      {"(chat-local \"hi\")", {}, 0},
      {"(chat-local-to-self \"hi\")", {}, 0},
  };
  for (const Case& c : cases) {
    brains.chat.clear();
    const std::vector<std::string> said = Said(c.action);
    ASSERT_EQ(said.size(), c.sent.size()) << c.action;
    for (size_t i = 0; i < said.size(); ++i) EXPECT_NE(said[i].find(c.sent[i]), std::string::npos) << said[i];
    // One entry is recorded whether or not a command was sent.
    ASSERT_EQ(brains.chat.size(), 1u) << c.action;
    EXPECT_EQ(brains.chat[0].audience, c.mask) << c.action;
    EXPECT_EQ(brains.chat[0].text, "hi");
    EXPECT_EQ(brains.chat[0].sender, 1);
  }
  // Every other present player an ally: the allies' line goes to everybody.
  brain.mind.stances = {0, 0, 0, 0, 0, 2, 2, 2, 2};
  // Seats 2, 3 and 4 are now allies. The absent seats keep stance 2, which must not stop the line
  // from counting as one to everybody.
  EXPECT_NE(Said("(chat-to-allies \"all\")").at(0).find("chat 0 0 'all'"), std::string::npos);
}

TEST_F(Chat, TauntsReachTheComputerPlayersInTheAudience) {
  EXPECT_NE(Said("(taunt 31)").at(0).find("chat 0 0 '31'"), std::string::npos);
  // Taunts are kept in the hearer's mind, indexed first by the speaker's seat and then by the
  // taunt's number.
  EXPECT_TRUE(brains.brains[0].mind.taunts[1].Test(31)) << "seat 3 heard seat 1";
  EXPECT_FALSE(brain.mind.taunts[1].Test(31)) << "nobody hears his own taunt";
  struct Case {
    const char* text;
    int taunt;
  };
  // A line counts as a taunt only if the whole text is a number in range: the trailing blank
  // spoils "12 ", while leading zeros and "-0" pass. Bit 0 is among those checked, so 256 cut down
  // to eight bits would show up as taunt 0.
  for (const Case& c : {Case{"12 ", -1}, Case{"007", 7}, Case{"256", -1}, Case{"-0", 0}}) {
    // A heard taunt stays set until it is cleared, so the previous text's bit would otherwise
    // spoil this round.
    brains.brains[0].mind.taunts[1] = AI::Bits{};
    AI::Turn turn = Turn();
    AI::Actions::Chat(turn, 0b11100, -1, c.text);
    for (int n : {0, 7, 12}) EXPECT_EQ(brains.brains[0].mind.taunts[1].Test(n), n == c.taunt) << c.text << " " << n;
  }
  // Seat 3 outside the audience hears nothing.
  brains.brains[0].mind.taunts[1] = AI::Bits{};
  // Seat 3 is neutral, so a line to the allies reaches only seat 2, although "5" is a valid taunt.
  Said("(chat-to-allies \"5\")");
  EXPECT_FALSE(brains.brains[0].mind.taunts[1].Test(5));
}

// Lines by string id, one id or one drawn from a range, to each audience; a taunt by range says its number.
TEST_F(Chat, LinesByIdAndByRange) {
  struct Case {
    const char* action;
    uint16_t mask;
    // Both ends are included: a range of 3 from 5000 gives 5000 to 5002. For a single id the two
    // are equal, which makes the check exact.
    int32_t first, last;  // the string ids it may pick
  };
  const Case cases[] = {
      {"(chat-local-using-id 5000)", 0, 5000, 5000},
      {"(chat-local-using-range 5000 3)", 0, 5000, 5002},
      {"(chat-to-all-using-id 5000)", 0b11100, 5000, 5000},
      {"(chat-to-allies-using-id 5000)", 0b00100, 5000, 5000},
      {"(chat-to-allies-using-range 5000 3)", 0b00100, 5000, 5002},
      {"(chat-to-enemies-using-id 5000)", 0b11000, 5000, 5000},
      {"(chat-to-enemies-using-range 5000 3)", 0b11000, 5000, 5002},
      {"(chat-to-player-using-id 4 5000)", 0b10000, 5000, 5000},
      {"(chat-to-player-using-range 3 5000 3)", 0b01000, 5000, 5002},
  };
  for (const Case& c : cases) {
    brains.chat.clear();
    Said(c.action);
    ASSERT_EQ(brains.chat.size(), 1u) << c.action;
    EXPECT_EQ(brains.chat[0].audience, c.mask) << c.action;
    EXPECT_GE(brains.chat[0].stringId, c.first) << c.action;
    EXPECT_LE(brains.chat[0].stringId, c.last) << c.action;
  }
  brains.chat.clear();
  const std::vector<std::string> said = Said("(taunt-using-range 10 5)");
  ASSERT_EQ(brains.chat.size(), 1u);
  // The drawn number is not known beforehand, so it is read back from the recorded text. The
  // command and the bit in seat 3's mind are then compared with that same number.
  const int n = std::stoi(brains.chat[0].text);
  EXPECT_GE(n, 10);
  EXPECT_LE(n, 14);
  EXPECT_EQ(brains.chat[0].audience, 0b11100);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("chat 0 0 '" + std::to_string(n) + "'"), std::string::npos) << said[0];
  EXPECT_TRUE(brains.brains[0].mind.taunts[1].Test(n)) << "seat 3 heard it";
}

TEST_F(Chat, TheListKeepsTheNewestSixtyFour) {
  AI::Turn turn = Turn();
  for (int i = 1; i <= 65; ++i) AI::Actions::Chat(turn, 0, -1, "line " + std::to_string(i));
  ASSERT_EQ(brains.chat.size(), 64u);
  EXPECT_EQ(brains.chat.front().text, "line 2");
  EXPECT_EQ(brains.chat.back().text, "line 65");
}

TEST_F(Chat, ARangeOfOneDrawsNothing) {
  // A copy of the generator's state; equality afterwards shows that no number was drawn, since a
  // range of one leaves nothing to choose.
  const Core::Random before = brain.random;
  Said("(chat-to-all-using-range 5000 1)");
  ASSERT_EQ(brains.chat.size(), 1u);
  EXPECT_EQ(brains.chat[0].stringId, 5000);
  EXPECT_TRUE(brain.random == before);
  Said("(chat-to-all-using-range 5000 3)");
  // The list was not cleared, so the second line is at index 1.
  EXPECT_GE(brains.chat[1].stringId, 5000);
  EXPECT_LE(brains.chat[1].stringId, 5002);
  // A first id at the top of the range wraps instead of overflowing.
  AI::Script::Act act;
  act.action = 16;
  // Adding anything above 0 to INT32_MAX passes the limit of a signed 32-bit number, which C++
  // leaves undefined. The wrapped id is not checked, only that a third line was recorded.
  act.args = {INT32_MAX, 1000, 0, 0};
  bool disable = false;
  AI::Turn turn = Turn();
  AI::Actions::Run(turn, act, disable);
  EXPECT_EQ(brains.chat.size(), 3u);
}

} // namespace
} // namespace PlanTest
