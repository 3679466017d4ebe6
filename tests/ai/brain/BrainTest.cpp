// The running computer players: set-up, the think clock, strategic numbers, taunts, escrow, the
// census and world view, news, and copies of the brains that think on as their source.
#include "ai/Brains.h"
#include "ai/plan/Planners.h"
#include "core/Tables.h"
#include "scenario/file/Model.h"
#include "sim/world/Digest.h"
#include "sim/Players.h"
#include "sim/buildings/Population.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Monks.h"
#include "sim/sight/Vision.h"
#include "sim/units/Orders.h"
#include "sim/units/Workers.h"
#include "tests/sim/MatchWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace C = ECS::Components;
using MatchWorld::kFarm;
using MatchWorld::kHouse;
using MatchWorld::kMilitia;
using MatchWorld::kMonk;
using MatchWorld::kTownCentre;
using MatchWorld::kVillager;

// The fixture's rules with a villager trained at the town centre and a militia fit to scout.
std::shared_ptr<const ECS::Data> BrainData() {
  // Null is handed on when the fixture has no tables, so a failed load shows up as a failed start
  // in Fixture's constructor instead of a null dereference here.
  const std::shared_ptr<const ECS::Data> fixture = MatchWorld::Tables();
  if (!fixture) return nullptr;
  // Art and media go into the new set as they are. Only the rules are copied below, because the
  // loaded tables must keep their own values while this copy is edited.
  Core::Tables::Set set{fixture->rules, fixture->art, fixture->media, fixture->hash};
  auto rules = std::make_shared<Core::Rules::Tables>(*set.rules);
  rules->units[kVillager].train_loc = kTownCentre;
  rules->units[kMilitia].los = Core::Fixed32::FromInt(4);
  rules->units[kMilitia].speed = Core::Fixed32::FromInt(1);
  set.rules = rules;
  // The rules no longer match the ones the hash was made for. XOR with a non-zero constant always
  // gives a different value, so this set cannot pass for the fixture's.
  set.hash ^= 0x5eed;
  return ECS::Data::Make(std::move(set));
}

// A 20 x 20 world of `players` players with the brain rules; seats in `computers` play by themselves.
struct Fixture {
  // The simulation must stay declared first: members are initialised in declaration order, and r
  // and grid below are references into it. The Fixture owns it, so both references end with it.
  std::unique_ptr<ECS::Simulation> sim = std::make_unique<ECS::Simulation>();
  ECS::Registry& r = sim->registry;
  Physics::Grid& grid = sim->grid;
  Core::GameSetup setup;

  // Seats are player numbers and index setup.players directly. Difficulty 3 is the easy level,
  // which matters to tests that read strategic numbers, as these are scaled by difficulty.
  explicit Fixture(int players, std::vector<uint8_t> computers = {}, int difficulty = 3) {
    MatchWorld::LoadTables();
    setup = MatchWorld::SetupOf(players);
    setup.map_tiles = 20;
    setup.seed = 42;
    setup.difficulty = difficulty;
    for (uint8_t k : computers) setup.players[k].computer = 1;
    EXPECT_TRUE(ECS::Start::ForTest(*sim, setup, BrainData()));
    ECS::Chat::Setup(r);
    ECS::Victory::Setup(r, setup);
    ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::Normal);
    // The brains come last, once the players, chat, victory and vision records are in place. The
    // empty reader finds no script file, so brains start without rules and run on their defaults.
    AI::Setup(r, setup, {});
  }

  // The reference points into the registry's context and Find is not checked, so AI::Setup must
  // have run. Take it anew after another Setup.
  AI::Brains& Brains() { return *r.Ctx().Find<AI::Brains>(); }
  // Looks the brain up by seat, since the list holds computer seats alone and its index is not the
  // seat: with seats {2, 5}, seat 5 is at index 1. A missing seat fails the test and falls back to
  // the first brain, which needs a list that is not empty.
  AI::Brain& Brain(uint8_t seat) {
    for (AI::Brain& b : Brains().brains)
      if (b.seat == seat) return b;
    ADD_FAILURE() << "no brain for seat " << int{seat};
    return Brains().brains.front();
  }

  // Makes a bare entity with identity, owner, place and 10 of 10 hit points, without going through
  // production or placement. Coordinates are whole tiles. The helpers below add the component that
  // gives it a role, such as Worker or Combat.
  ECS::Entity Unit(uint8_t owner, int32_t unit, int x = 10, int y = 10) {
    const ECS::Entity e = r.Create();
    r.Emplace<C::Identity>(e, C::Identity{unit});
    r.Emplace<C::Owner>(e, C::Owner{owner});
    const C::Vector2D at{Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y)};
    r.Emplace<C::Transform>(e, C::Transform{at, at});
    r.Emplace<C::Health>(e, C::Health{10, 10, Core::Fixed32{}});
    return e;
  }
  // The census tests show what the state stands for: 0 is idle as long as the villager has no
  // path, 2 is gathering and 4 is building.
  ECS::Entity Villager(uint8_t owner, uint8_t state = 0, int x = 10, int y = 10) {
    const ECS::Entity e = Unit(owner, kVillager, x, y);
    C::Worker w;
    w.state = state;
    r.Emplace<C::Worker>(e, w);
    return e;
  }
  ECS::Entity Soldier(uint8_t owner, int x = 10, int y = 10) {
    const ECS::Entity e = Unit(owner, kMilitia, x, y);
    r.Emplace<C::Combat>(e, C::Combat{});
    return e;
  }
  ECS::Entity Building(uint8_t owner, int32_t unit, bool complete = true, int x = 10, int y = 10) {
    const ECS::Entity e = Unit(owner, unit, x, y);
    C::Building b;
    b.complete = complete ? 1 : 0;
    r.Emplace<C::Building>(e, b);
    return e;
  }
  // Steps the computer players alone until the clock reads `ms`.
  void RunTo(int64_t ms) {
    while (Brains().clock < ms) AI::Update(r, grid, 16);
  }
};

// ---- Set-up ---------------------------------------------------------------------------------------

TEST(AiSetup, SeedsCountdownsAndTeamStances) {
  // The three values fit game seed * 256 + 161 + seat: 42 * 256 = 10752, plus 162 gives 10914 for
  // seat 1 and plus 169 gives 10921 for seat 8. Neighbouring seats therefore start from different
  // generator states in the same game.
  EXPECT_EQ(AI::SeedOf(42, 1), 10914u);
  EXPECT_EQ(AI::SeedOf(42, 8), 10921u);
  EXPECT_EQ(AI::SeedOf(0, 1), 162u);

  Fixture f(6, {2, 5});
  ASSERT_EQ(f.Brains().brains.size(), 2u);
  EXPECT_EQ(f.Brains().brains[0].seat, 2);
  EXPECT_EQ(f.Brains().brains[1].seat, 5);
  EXPECT_EQ(f.Brains().brains[0].random.state, AI::SeedOf(42, 2));
  // The first countdown is 125 ms times the seat, so 5 * 125 = 625. This staggers the seats over
  // one second, and the think clock tests rest on it.
  EXPECT_EQ(f.Brains().brains[1].countdown, 625);
  EXPECT_EQ(f.Brains().shareLeader, -1);
  // Without an archive the script cannot be read: no rules, but a brain that runs on defaults.
  EXPECT_TRUE(f.Brains().brains[0].program.rules.empty());
  // The failed read is reported in the program's errors and does not stop set-up, so the strategic
  // numbers are filled in all the same.
  EXPECT_FALSE(f.Brains().brains[0].program.errors.empty());
  EXPECT_EQ(f.Brains().brains[0].mind.strategic[24], 1);

  Core::GameSetup teams = f.setup;
  teams.players[2].team = teams.players[3].team = teams.players[5].team = 1;
  AI::Setup(f.r, teams, {});
  const AI::Mind& two = f.Brain(2).mind;
  // Stance 0 is an ally and the seat itself, 2 is everyone else. The loop runs over slots 0 to 8,
  // so it also covers nature and slots 7 and 8, which have no player in this game of six; they get
  // 2 as well.
  for (uint8_t j = 0; j <= 8; ++j) EXPECT_EQ(two.stances[j], (j == 2 || j == 3 || j == 5) ? 0 : 2) << int{j};
  // The lambda sets the brains up again from the setup without teams before it takes the
  // reference. After this line `two` must not be read, because its brain may have been replaced.
  const AI::Mind& alone = [&]() -> const AI::Mind& { AI::Setup(f.r, f.setup, {}); return f.Brain(2).mind; }();
  for (uint8_t j = 0; j <= 8; ++j) EXPECT_EQ(alone.stances[j], j == 2 ? 0 : 2) << int{j};
}

TEST(AiSetup, CompilesTheStandardScriptWithTheBrainsOwnRolls) {
  Fixture f(2, {2});
  const std::string script =
      "(defrule (true) => (set-goal 1 1))\n(load-random 30 \"quillane rush\")\n";
  int asked = 0;
  // Answers for the standard script's id alone. The file named in load-random is refused, so the
  // first rule is compiled whichever way the 30 percent roll falls.
  const AI::IdReader ids = [&](std::uint32_t id, std::string& text) {
    ++asked;
    if (id != static_cast<std::uint32_t>(AI::FileId(AI::kStandardScript))) return false;
    text = script;
    return true;
  };
  AI::Setup(f.r, f.setup, ids);
  const AI::Brain& b = f.Brain(2);
  // Requests for other ids are counted too, and whether one comes can depend on the roll, so the
  // count has only a lower bound.
  EXPECT_GE(asked, 1);
  EXPECT_FALSE(b.program.rules.empty());
  // The mind keeps one enabled flag per rule, so the flags must be sized after the script is
  // compiled.
  EXPECT_EQ(b.mind.enabled.size(), b.program.rules.size());
  // The load-random roll came from the brain's generator, one step past its seed.
  Core::Random seeded(AI::SeedOf(42, 2));
  // The brain's generator must have left its seed. One draw on a second generator with the same
  // seed then has to reach the same state, which shows that compiling drew exactly once; a further
  // draw would shift every later roll of the seat.
  EXPECT_NE(b.random, seeded);
  seeded.NextInt(100);
  EXPECT_EQ(b.random, seeded);
}

TEST(AiSetup, NoComputerSeatsGivesEmptyBrainsThatNeverTick) {
  Fixture f(2);
  // The record is in the context even without computer seats, so Update has something to find. The
  // 100 steps below cover 1600 ms, more than a whole think beat.
  ASSERT_NE(f.r.Ctx().Find<AI::Brains>(), nullptr);
  EXPECT_TRUE(f.Brains().brains.empty());
  const AI::Brains before = f.Brains();
  for (int i = 0; i < 100; ++i) AI::Update(f.r, f.grid, 16);
  EXPECT_EQ(f.Brains(), before);
}

TEST(AiSetup, ScenarioScriptReplacesProgramAndResetsMind) {
  Fixture f(3, {1, 2});
  Scenario::File file;
  file.players[1].name = "Quill";
  file.players[1].ai_script = "(defrule (true) => (set-goal 1 5))\n(defrule (true) => (set-goal 2 5))\n";
  // 99 is a value that set-up does not give here, so the check below can tell a reset mind from
  // one that was kept.
  f.Brain(1).mind.strategic[6] = 99;
  const uint64_t state = f.Brain(2).random.state;
  const Core::Random before = f.Brain(1).random;
  // The script text comes from the scenario itself, so the empty reader is enough: neither rule
  // loads another file.
  AI::UseScenario(f.r, f.setup, file, {});
  EXPECT_EQ(f.Brain(1).program.rules.size(), 2u);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty error list.
  EXPECT_TRUE(f.Brain(1).program.errors.empty()) << f.Brain(1).program.errors.front();
  EXPECT_EQ(f.Brain(1).program.files.front(), "scenario");
  EXPECT_EQ(f.Brain(1).mind.enabled, (std::vector<uint8_t>{1, 1}));
  // Easy halves this number, 4 * 50 / 100 = 2, so the mind was reset with the game's difficulty
  // and not just to the bare defaults.
  EXPECT_EQ(f.Brain(1).mind.strategic[6], 2);  // default 4 on easy
  EXPECT_EQ(f.Brain(1).random, before);        // no load-random in the script
  // A seat whose scenario script is empty keeps the standard program.
  EXPECT_TRUE(f.Brain(2).program.rules.empty());
  // Seat 2 must not be compiled again: a new program or a reseeded generator would change its
  // later rolls although the scenario says nothing about it.
  EXPECT_EQ(f.Brain(2).random.state, state);
}

// ---- Strategic numbers ----------------------------------------------------------------------------

TEST(AiStrategic, ResetByDifficultyAndScenario) {
  // Expected values after Reset. Difficulties 2, 3 and 4 leave 75, 50 and 25 percent of the group
  // sizes and of number 118, but 60, 40 and 20 percent of numbers 19, 8 and 9, rounded down. The
  // group count stays at 1 or more: 20 percent of 3 would round down to 0.
  struct Case { int difficulty; bool scenario; int minGroup, maxGroup, groups, sighted, distance, soldiers; };
  const Case cases[] = {
      {0, false, 4, 10, 3, 50, 50, 100}, {1, false, 4, 10, 3, 50, 50, 100}, {1, true, 3, 8, 2, 40, 40, 100},
      {2, false, 3, 7, 1, 30, 30, 75},   {2, true, 3, 7, 1, 30, 30, 75},    {3, false, 2, 5, 1, 20, 20, 50},
      {4, false, 1, 2, 1, 10, 10, 25},   {4, true, 1, 2, 1, 10, 10, 25},    {7, false, 4, 10, 3, 50, 50, 100},
  };
  for (const Case& c : cases) {
    // The scenario flag changes the result at difficulty 1 alone, where 80 percent is left: 4
    // becomes 3, 10 becomes 8 and 50 becomes 40. Difficulty 7, outside the known levels, comes out
    // unscaled like 0.
    Core::GameSetup setup;
    setup.difficulty = c.difficulty;
    if (c.scenario) setup.scenario_path = "x.scn";
    AI::Mind m;
    AI::Reset(m, 3, &setup);
    const std::string at = "difficulty " + std::to_string(c.difficulty) + (c.scenario ? " scenario" : "");
    EXPECT_EQ(m.strategic[6], c.minGroup) << at;
    EXPECT_EQ(m.strategic[13], c.maxGroup) << at;
    EXPECT_EQ(m.strategic[19], c.groups) << at;
    EXPECT_EQ(m.strategic[8], c.sighted) << at;
    EXPECT_EQ(m.strategic[9], c.distance) << at;
    EXPECT_EQ(m.strategic[118], c.soldiers) << at;
    EXPECT_EQ(m.strategic[66], 0) << at;  // its default is not above 0
    EXPECT_EQ(m.strategic[24], 1) << at;
    EXPECT_EQ(m.enabled, (std::vector<uint8_t>{1, 1, 1})) << at;
    EXPECT_EQ(m.difficultyParameters, (std::array<int32_t, 2>{100, 100})) << at;
  }
}

TEST(AiStrategic, StoresScaleAndClamp) {
  Core::GameSetup moderate;
  moderate.difficulty = 2;
  Core::GameSetup moderateScenario = moderate;
  moderateScenario.scenario_path = "x.scn";
  Core::GameSetup easy;
  easy.difficulty = 3;
  AI::Mind m;
  AI::Reset(m, 0, &moderate);
  // For number 66, moderate turns 60 into 300, and into 660 when a scenario path is set. A value
  // of 0 stays 0, so the raise applies to positive values only, as the untouched default after
  // Reset shows too.
  AI::SetStrategic(m, 66, 60, &moderate);
  EXPECT_EQ(m.strategic[66], 300);
  AI::SetStrategic(m, 66, 60, &moderateScenario);
  EXPECT_EQ(m.strategic[66], 660);
  AI::SetStrategic(m, 66, 0, &moderate);
  EXPECT_EQ(m.strategic[66], 0);

  // Easy leaves 40 percent of this number, 5 * 40 / 100 = 2. Once number 120 is set to 1, the same
  // store keeps the 5 as given.
  AI::SetStrategic(m, 19, 5, &easy);
  EXPECT_EQ(m.strategic[19], 2);
  AI::SetStrategic(m, 120, 1, &easy);
  AI::SetStrategic(m, 19, 5, &easy);
  EXPECT_EQ(m.strategic[19], 5);

  // These limits must hold whatever the setup, including none at all. The vector's type is spelled
  // out because nullptr stands in the list beside the two addresses.
  for (const Core::GameSetup* s : std::vector<const Core::GameSetup*>{nullptr, &moderate, &easy}) {
    AI::Mind n;
    AI::Reset(n, 0, s);
    AI::SetStrategic(n, 73, -5, s);
    EXPECT_EQ(n.strategic[73], 0);
    AI::SetStrategic(n, 76, 150, s);
    EXPECT_EQ(n.strategic[76], 100);
    AI::SetStrategic(n, 121, 40, s);
    EXPECT_EQ(n.strategic[121], 30);
    AI::SetStrategic(n, 111, 12, s);
    EXPECT_EQ(n.strategic[111], 8);
    AI::SetStrategic(n, 9, 80, s);
    // Scaling comes before the upper limit of 50. On easy 80 becomes 32 and on moderate 48, both
    // below the limit, while without a setup the unscaled 80 is cut to 50. Cutting first would
    // give 20 and 30.
    EXPECT_EQ(n.strategic[9], s == nullptr ? 50 : s == &easy ? 32 : 48);
    AI::SetStrategic(n, 3, 77, s);
    EXPECT_EQ(n.strategic[3], 77);
  }
  AI::Mind none;
  AI::Reset(none, 0, nullptr);
  EXPECT_EQ(none.strategic[13], 10);  // unscaled without a setup

  Core::GameSetup hard;
  hard.difficulty = 1;
  AI::Mind h;
  AI::Reset(h, 0, &hard);
  EXPECT_EQ(h.strategic[13], 10);
  // Hard scales only in a scenario: the same Reset gives 10 without the path and 8 with it.
  hard.scenario_path = "x.scn";
  AI::Reset(h, 0, &hard);
  EXPECT_EQ(h.strategic[13], 8);
  // Out-of-range ids store nothing.
  const AI::Mind kept = h;
  AI::SetStrategic(h, -1, 5, &hard);
  AI::SetStrategic(h, 130, 5, &hard);
  EXPECT_EQ(h, kept);
}

// ---- The think clock ------------------------------------------------------------------------------

TEST(AiThink, SeatsThinkOnTheirOwnBeat) {
  Fixture f(8, {1, 2, 3, 4, 5, 6, 7, 8});
  std::vector<std::vector<int64_t>> thinks(9);
  // 3100 ms is just enough for three thinks of the last seat, the third at 1008 + 992 + 1008 =
  // 3008. The slices of three below need that many entries.
  while (f.Brains().clock < 3100) {
    std::vector<int32_t> before;
    // A countdown falls at each step and is raised only when the seat thinks, so a value higher
    // than the one noted before the step marks a think.
    for (const AI::Brain& b : f.Brains().brains) before.push_back(b.countdown);
    AI::Update(f.r, f.grid, 16);
    for (size_t i = 0; i < before.size(); ++i)
      if (f.Brains().brains[i].countdown > before[i]) thinks[f.Brains().brains[i].seat].push_back(f.Brains().clock);
  }
  // A think adds 1000 to what is left of the countdown, so the overshoot is not lost. Seat 1 goes
  // from 125 to -3 at 128 ms and is set to 997; 63 steps later, at 1136, it stands at -11 and is
  // set to 989, which lasts 62 steps to 2128.
  EXPECT_EQ((std::vector<int64_t>(thinks[1].begin(), thinks[1].begin() + 3)), (std::vector<int64_t>{128, 1136, 2128}));
  EXPECT_EQ((std::vector<int64_t>(thinks[8].begin(), thinks[8].begin() + 3)), (std::vector<int64_t>{1008, 2000, 3008}));
  // Each is the first multiple of 16 that reaches 125 * seat: seat 5 is due at 625 and thinks at
  // 640.
  const std::vector<int64_t> firsts{128, 256, 384, 512, 640, 752, 880, 1008};
  for (uint8_t s = 1; s <= 8; ++s) {
    EXPECT_EQ(thinks[s].front(), firsts[s - 1u]) << int{s};
    for (size_t i = 1; i < thinks[s].size(); ++i) {
      // A beat is 62 or 63 steps of 16 ms. The two lengths alternate so that the mean stays at
      // 1000 ms and the seats keep their distance from each other.
      const int64_t gap = thinks[s][i] - thinks[s][i - 1];
      EXPECT_TRUE(gap == 992 || gap == 1008) << int{s} << " gap " << gap;
    }
  }
}

TEST(AiThink, TauntsCountOnceFromHumanPlayersAlone) {
  // The whole text must be a number from 0 to 255; leading zeros are allowed, and a minus sign
  // only before zero. Anything else gives -1, including blanks on either side, an empty text and a
  // number too long for an integer.
  const struct { const char* text; int bit; } cases[] = {
      {"7", 7}, {"007", 7}, {"-0", 0}, {"255", 255}, {"+7", -1}, {" 7", -1}, {"7 ", -1}, {"300", -1}, {"-7", -1},
      {"", -1}, {"-", -1}, {"99999999999999999999", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(AI::TauntNumber(c.text), c.bit) << '"' << c.text << '"';

  Fixture f(3, {1, 3});
  // A seat with nothing to command does not think, so it needs this villager to hear any chat at
  // all.
  f.Villager(1);
  ECS::Chat::Log& log = *f.r.Ctx().Find<ECS::Chat::Log>();
  // Recipients are a bit mask with bit n for player n: 0b0110 reaches players 1 and 2, 0b0100
  // player 2 alone.
  const auto say = [&](uint64_t tick, uint8_t from, uint16_t to, std::string text) {
    ECS::Chat::Line line;
    line.tick = tick;
    line.sender = from;
    line.recipients = to;
    line.text = std::move(text);
    log.lines.push_back(line);
  };
  say(1, 2, 0b0110, "7");    // from the human, to the seat
  say(2, 2, 0b0100, "9");    // not to the seat
  say(3, 3, 0b1010, "11");   // from a computer slot
  say(4, 1, 0b0010, "12");   // from the seat itself
  say(5, 2, 0b0010, "007");
  f.RunTo(128);
  const AI::Bits& heard = f.Brain(1).mind.taunts[2];
  EXPECT_TRUE(heard.Test(7));
  EXPECT_FALSE(heard.Test(9));
  EXPECT_FALSE(f.Brain(1).mind.taunts[3].Test(11));
  EXPECT_FALSE(f.Brain(1).mind.taunts[1].Test(12));
  // The mark covers all five lines, also the ones that did not count. Otherwise the rejected lines
  // would be looked at again at each think.
  EXPECT_EQ(f.Brain(1).chatMark, 5);
  // Acknowledged, the same line is not heard again at the next think.
  f.Brain(1).mind.taunts[2] = {};
  f.RunTo(1136);
  EXPECT_FALSE(f.Brain(1).mind.taunts[2].Test(7));
}

TEST(AiThink, EscrowFollowsGainsAndStock) {
  Fixture f(2, {1});
  f.Villager(1);
  ECS::Players::Player& p = *ECS::Players::Find(f.r, 1);
  // The player's stock and the mind number the resources differently: gold is slot 3 in the stock
  // but index 2 in the mind's arrays.
  const auto gold = [&](int32_t n) { ECS::Players::SetResource(p, 3, Core::Fixed32::FromInt(n)); };  // slot 3: gold
  AI::Mind& m = f.Brain(1).mind;
  gold(100);
  f.RunTo(128);
  // The first think only records the stock. Without that baseline the starting 100 would count as
  // a gain.
  EXPECT_EQ(m.stockBaseline[2], 100);
  EXPECT_EQ(m.baselineTaken, 1);
  m.escrowPercent[2] = 25;
  gold(180);
  f.RunTo(1136);
  // The gain since the baseline is 180 - 100 = 80, and 25 percent of it is 20.
  EXPECT_EQ(m.escrow[2], 20);
  gold(10);
  f.RunTo(2128);
  // The stock has fallen to 10, so the 20 held back is cut to what is really there.
  EXPECT_EQ(m.escrow[2], 10);
}

TEST(AiThink, NothingToCommandLeavesTheBrainUntouched) {
  Fixture f(2, {1});
  // Set-up gives stances 0 and 2 only, so a 1 would visibly be lost if a think wrote the stances
  // again.
  f.Brain(1).mind.stances.fill(1);
  const AI::Brain before = f.Brain(1);
  f.RunTo(1200);
  AI::Brain after = f.Brain(1);
  // The countdown runs on even when there is nothing to think about, so it is taken out of the
  // comparison; everything else must be equal after the beats at 128 and 1136 ms.
  after.countdown = before.countdown;
  EXPECT_EQ(after, before);
}

TEST(AiThink, ResignedBrainsKeepCountingButNeverThink) {
  Fixture f(2, {1, 2});
  f.Villager(1);
  f.Villager(2);
  f.Brain(1).resigned = 1;
  f.RunTo(1300);
  EXPECT_EQ(f.Brain(1).mind.baselineTaken, 0);
  EXPECT_EQ(f.Brain(2).mind.baselineTaken, 1);
  EXPECT_EQ(f.Brains().world.players[1].resigned, 1);
}

// ---- Census and world view ------------------------------------------------------------------------

TEST(AiCensus, RolesOfTheSeatsPeople) {
  Fixture f(2, {1});
  const ECS::Entity tc = f.Building(1, kTownCentre, true, 10, 10);
  const ECS::Entity second = f.Building(1, kTownCentre, true, 4, 4);
  f.Building(1, kTownCentre, false, 15, 15);
  const ECS::Entity farm = f.Building(1, kFarm, true, 12, 12);
  const ECS::Entity lonely = f.Building(1, kFarm, true, 14, 12);
  const ECS::Entity idle = f.Villager(1, 0);
  const ECS::Entity walker = f.Villager(1, 0);
  // A villager in state 0 that still has a path is on its way, so the census must not count it as
  // idle.
  C::Path path;
  path.waypoints = {C::Vector2D{Core::Fixed32::FromInt(3), Core::Fixed32::FromInt(3)}};
  f.r.Emplace<C::Path>(walker, path);
  for (int i = 0; i < 2; ++i) {
    const ECS::Entity farmer = f.Villager(1, 2);
    f.r.Get<C::Worker>(farmer).target = farm;
    f.r.Get<C::Worker>(farmer).kind = 0;
  }
  const ECS::Entity builder = f.Villager(1, 4);
  const ECS::Entity boat = f.Villager(1, 0);
  // The unit kept in the worker makes it a fishing ship, so it is listed with the ships and
  // missing from the villagers.
  f.r.Get<C::Worker>(boat).own_unit = 13;
  const ECS::Entity scout = f.Soldier(1);
  const ECS::Entity soldier = f.Soldier(1);
  f.r.Get<C::Combat>(soldier).state = 1;
  const ECS::Entity monk = f.Unit(1, kMonk);
  f.r.Emplace<C::Monk>(monk, C::Monk{});
  f.Soldier(2);
  const ECS::Entity dead = f.Soldier(1);
  f.r.Get<C::Health>(dead).hitPoints = 0;

  AI::Census c = AI::Take(f.r, 1);
  // Three town centres and two farms: the unfinished town centre is a site too, though it cannot
  // be chosen as the seat's town centre.
  EXPECT_EQ(c.sites.size(), 5u);
  EXPECT_TRUE(c.townCentre == tc || c.townCentre == second);
  // The idle one, the walker, two farmers and the builder; the boat is left out.
  EXPECT_EQ(c.villagers.size(), 5u);
  EXPECT_EQ(c.idle, std::vector<ECS::Entity>{idle});
  EXPECT_EQ(c.gatherers[0], 2);
  EXPECT_EQ(c.builders, 1);
  EXPECT_EQ(c.idleFarms, 1);  // two farmers on one farm take it out once
  EXPECT_EQ(c.fishingShips, std::vector<ECS::Entity>{boat});
  EXPECT_EQ(c.idleFishingShips, std::vector<ECS::Entity>{boat});
  // Two militia fit to scout: the first met is the scout, kept among the land military only.
  ASSERT_NE(c.scout, ECS::kNull);
  EXPECT_TRUE(c.scout == scout || c.scout == soldier);
  // Land military is the two living militia and the monk. The military list leaves out the scout,
  // so attack plans cannot claim it. The other player's soldier and the one without hit points are
  // in neither.
  EXPECT_EQ(c.landMilitary.size(), 3u);
  EXPECT_EQ(c.military.size(), 2u);
  EXPECT_EQ(std::count(c.military.begin(), c.military.end(), monk), 1);
  EXPECT_EQ(std::count(c.idleMilitary.begin(), c.idleMilitary.end(), monk), 1);
  EXPECT_EQ(std::count(c.idleMilitary.begin(), c.idleMilitary.end(), soldier), 0);
  (void)lonely;
  (void)builder;

  // Gone in the rule pass: Prune drops it, and a fallen town centre.
  f.r.Get<C::Health>(c.townCentre).hitPoints = 0;
  f.r.Destroy(idle);
  AI::Prune(f.r, c);
  // Prune only removes. It does not move on to the other complete town centre, although that one
  // still stands; choosing is left to Take.
  EXPECT_EQ(c.townCentre, ECS::kNull);
  EXPECT_TRUE(c.idle.empty());
  EXPECT_EQ(c.villagers.size(), 4u);
  EXPECT_EQ(c.sites.size(), 4u);
}

TEST(AiCensus, TownCentreIsTheFirstCompleteOne) {
  Fixture f(1, {1});
  f.Building(1, kTownCentre, false, 4, 4);
  AI::Census none = AI::Take(f.r, 1);
  EXPECT_EQ(none.townCentre, ECS::kNull);
  EXPECT_EQ(none.home, C::Vector2D{});
  const ECS::Entity tc = f.Building(1, kTownCentre, true, 10, 10);
  AI::Census c = AI::Take(f.r, 1);
  EXPECT_EQ(c.townCentre, tc);
  EXPECT_EQ(c.home.x, Core::Fixed32::FromInt(10));
  EXPECT_EQ(c.home.y, Core::Fixed32::FromInt(10));
}

// A queue whose head has not begun waits for room and takes the first place freed; a begun head, a
// research or another player's queue holds none in waiting.
TEST(AiCensus, CountsTheRoomThatQueuedUnitsWaitFor) {
  // The id is a unit, or a technology when tech is 1. A started of 0 means that the head is still
  // held up.
  struct Head {
    uint8_t owner;
    int32_t id;
    uint8_t tech, started;
  };
  struct Case {
    const char* name;
    std::vector<Head> heads;
    int32_t waiting;
  };
  const std::vector<Case> cases = {
      {"nothing queued", {}, 0},
      {"a militia waiting", {{1, kMilitia, 0, 0}}, 1},
      {"a militia begun", {{1, kMilitia, 0, 1}}, 0},
      {"a research", {{1, 5, 1, 0}}, 0},
      {"two buildings waiting", {{1, kMilitia, 0, 0}, {1, kMilitia, 0, 0}}, 2},
      {"the other player's", {{2, kMilitia, 0, 0}}, 0},
  };
  for (const Case& c : cases) {
    Fixture f(2, {1});
    const int32_t cost = ECS::Population::CostOf(*ECS::Players::UnitOf(f.r, 1, kMilitia));
    // The expected room is a count times this cost, so with a cost of 0 the waiting and the begun
    // cases could not be told apart.
    ASSERT_GT(cost, 0);
    int x = 4;
    for (const Head& h : c.heads) {
      const ECS::Entity site = f.Building(h.owner, kTownCentre, true, x, 10);
      x += 4;
      C::ProductionQueue q;
      q.count = 2;
      q.items[0] = {.id = h.id, .tech = h.tech};
      q.items[1] = {.id = kMilitia, .tech = 0};  // behind the head: it waits on the head, not on room
      q.started = h.started;
      f.r.Emplace<C::ProductionQueue>(site, q);
    }
    EXPECT_EQ(AI::Take(f.r, 1).populationWaiting, c.waiting * cost) << c.name;
  }
}

// A site is due when its one item is a unit begun and done within a think; then a seat that queues
// ahead may give it the next order without a think's wait.
TEST(AiCensus, ASiteIsDueWhenItsOneBegunUnitEndsWithinAThink) {
  struct Case {
    const char* name;
    int32_t count, left;  // items queued; ms of the head's training left
    uint8_t tech, started;
    bool due;
  };
  // The limit is one think of 1000 ms, inclusive: 1000 left is due, and 1016, one step more, is
  // not.
  const Case cases[] = {
      {"a villager in its last second", 1, 1000, 0, 1, true},
      {"a villager due this step", 1, 16, 0, 1, true},
      {"a villager with more than a think to go", 1, 1016, 0, 1, false},
      {"a villager not begun (no room)", 1, 500, 0, 0, false},
      {"a research ending", 1, 500, 1, 1, false},
      {"a villager with one behind it", 2, 500, 0, 1, false},
  };
  for (const Case& c : cases) {
    Fixture f(1, {1});
    ECS::Players::Player* p = ECS::Players::Find(f.r, 1);
    ASSERT_NE(p, nullptr);
    p->units.Edit(kVillager).train_time = 25;  // the fixture's trains at once
    const ECS::Entity site = f.Building(1, kTownCentre, true, 10, 10);
    C::ProductionQueue q;
    q.count = c.count;
    q.items[0] = {.id = kVillager, .tech = c.tech};
    // Written even when count is 1; only the first count items are queued. It also serves as the
    // villager whose duration is looked up below.
    q.items[1] = {.id = kVillager, .tech = 0};
    q.started = c.started;
    q.progress = ECS::Production::DurationMs(f.r, 1, q.items[1]) - c.left;  // as a villager's, research or not
    // A progress above 0 shows that the training lasts longer than the time left, so the head is
    // truly part way through. The training time must be edited before the duration is read.
    ASSERT_GT(q.progress, 0) << c.name;
    f.r.Emplace<C::ProductionQueue>(site, q);
    const AI::Census census = AI::Take(f.r, 1);
    ASSERT_EQ(census.sites.size(), 1u) << c.name;
    EXPECT_EQ(census.sites[0].due, c.due ? 1 : 0) << c.name;
    // Due and ready are separate: a site with anything in its queue is not ready, even when it is
    // due.
    EXPECT_EQ(census.sites[0].ready, 0) << c.name;
  }
}

TEST(AiWorldView, AllKnownAndQueued) {
  Fixture f(3, {1});
  // Player 2's barracks-like house sits in the dark; player 3 is the seat's ally.
  ECS::Vision::Map* map = f.r.Ctx().Find<ECS::Vision::Map>();
  (void)map;
  const ECS::Entity hidden = f.Building(2, kHouse, true, 18, 18);
  f.Building(3, kHouse, false, 2, 2);
  f.Villager(1);
  const ECS::Entity tc = f.Building(1, kTownCentre, true, 10, 10);
  C::ProductionQueue q;
  q.count = 3;
  q.items[0] = {.id = kVillager, .tech = 0};
  q.items[1] = {.id = kMilitia, .tech = 0};
  q.items[2] = {.id = 5, .tech = 1};  // a technology
  f.r.Emplace<C::ProductionQueue>(tc, q);

  std::array<bool, 9> allies{};
  // The seat counts among its own allies. Both arrays are indexed by player number, with slot 0
  // for nature.
  allies[1] = allies[3] = true;
  const std::array<int64_t, 9> times{0, 11, 22, 33, 0, 0, 0, 0, 0};
  AI::World w;
  AI::Take(f.r, 1, allies.data(), times.data(), w);
  EXPECT_EQ(w.seat, 1);
  EXPECT_EQ(w.players[1].present, 1);
  EXPECT_EQ(w.players[1].inPlay, 1);
  EXPECT_EQ(w.players[2].ageTime, 22);
  EXPECT_EQ(w.players[4].present, 0);
  EXPECT_EQ(w.players[1].civilians, 1);
  EXPECT_EQ(w.all[1].counts.units[AI::kVillagerSlot], 1);
  EXPECT_EQ(w.all[1].counts.unitsQueued[AI::kVillagerSlot], 2);  // the villager and the queued one (class 4)
  EXPECT_EQ(w.all[1].counts.unitsQueued[kMilitia], 1);
  // In order: units, units with the queued ones, buildings and complete buildings. The second is 1
  // villager plus 2 queued units; the queued technology adds nothing.
  EXPECT_EQ(w.all[1].totals, (std::array<int32_t, 4>{1, 3, 1, 1}));
  EXPECT_EQ(w.all[2].counts.completeBuildings[kHouse], 1);
  // The expected value is asked from the vision record, so the check holds whether or not the seat
  // can see the house.
  EXPECT_EQ(w.known[2].counts.completeBuildings[kHouse], ECS::Vision::Shows(f.r, 1, hidden) ? 1 : 0);
  EXPECT_EQ(w.all[3].counts.buildings[kHouse], 1);
  // An ally's building is known, finished or not, but an unfinished one is missing from the count
  // of complete buildings.
  EXPECT_EQ(w.known[3].counts.buildings[kHouse], 1);
  EXPECT_EQ(w.known[3].counts.completeBuildings[kHouse], 0);
  for (size_t u = 0; u < w.shown[2].size(); ++u) ASSERT_EQ(w.shown[2][u], static_cast<int16_t>(u));

  // Taken again, the counts are the same, not doubled.
  const AI::World first = w;
  // The same object is filled again on purpose: Take has to clear the old counts before it adds.
  AI::Take(f.r, 1, allies.data(), times.data(), w);
  EXPECT_EQ(w, first);
}

// ---- News -----------------------------------------------------------------------------------------

struct NewsFixture : Fixture {
  NewsFixture(bool locked) : Fixture(3, {1}) {
    // The base constructor has already started the game with unlocked teams, so the lock is
    // written into all three records: this setup, the simulation's setup and the diplomacy table.
    setup.lock_teams = locked ? 1 : 0;
    sim->setup.lock_teams = setup.lock_teams;
    ECS::Diplomacy::Table& t = *r.Ctx().Find<ECS::Diplomacy::Table>();
    t.locked = setup.lock_teams;
    // Players 1 and 2 become allies in both directions. The brain was made before this, with
    // stance 2 towards player 2, so it has to take the alliance over from the table when it
    // thinks.
    t.stance[1][2] = t.stance[2][1] = 0;
    victim = Villager(1);
    Building(1, kTownCentre, true, 10, 10);
    ally = Soldier(2, 12, 10);
    enemy = Soldier(3, 12, 10);
  }
  // For an attack, player is the side that was hit; for a tribute it is the receiver and
  // otherPlayer the payer. Each call begins an event tick of its own. The position is always in
  // row 10, so x alone sets the distance from the town centre.
  void Emit(ECS::Events::Kind kind, ECS::Entity e, ECS::Entity other, uint8_t player, int32_t value = -1,
            int32_t amount = 0, uint8_t otherPlayer = 0, int x = 10) {
    ECS::Events::Event ev;
    ev.kind = kind;
    ev.entity = e;
    ev.other = other;
    ev.player = player;
    ev.value = value;
    ev.amount = amount;
    ev.otherPlayer = otherPlayer;
    ev.position = C::Vector2D{Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(10)};
    ECS::Events::BeginTick(r);
    ECS::Events::Emit(r, ev);
  }
  ECS::Entity victim, ally, enemy;
};

TEST(AiNews, TributeCountsByResourceOnce) {
  NewsFixture f(true);
  f.Emit(ECS::Events::Kind::TributePaid, ECS::kNull, ECS::kNull, 1, 2, 50, 3);  // stone slot
  f.Emit(ECS::Events::Kind::TributePaid, ECS::kNull, ECS::kNull, 2, 2, 70, 3);  // to someone else
  f.RunTo(128);
  const AI::Mind& m = f.Brain(1).mind;
  // First index the payer, second the resource in the mind's order, where stone is 3; the event
  // carries it as stock slot 2. Index 2 must therefore stay 0.
  EXPECT_EQ(m.tributeTotals[3][3], 50);
  EXPECT_EQ(m.tributeMemory[3][3], 50);
  EXPECT_EQ(m.tributeTotals[3][2], 0);
  f.RunTo(1136);
  EXPECT_EQ(m.tributeTotals[3][3], 50);
}

TEST(AiNews, AllyHitsBreakAnAllianceUnlessTeamsAreLocked) {
  for (bool locked : {false, true}) {
    NewsFixture f(locked);
    // The tap records the orders the brains give as lines of text. It has to be in place before
    // the first think.
    AI::Tap& tap = f.r.Ctx().Emplace<AI::Tap>();
    for (int i = 0; i < 2; ++i) f.Emit(ECS::Events::Kind::Attacked, f.victim, f.ally, 1);
    f.Emit(ECS::Events::Kind::Attacked, f.victim, f.enemy, 1);  // an enemy's hit does not count
    // The economy's orders to the seat's villager are not this test's business: only stance changes.
    const auto stances = [&] {
      std::vector<std::string> out;
      for (const std::string& line : tap.lines)
        if (line.rfind("kind 25 ", 0) == 0) out.push_back(line);
      return out;
    };
    f.RunTo(128);
    // Two hits do not yet break the alliance. The count is kept between thinks, so the single hit
    // below makes it 3.
    EXPECT_EQ(f.Brain(1).allyHits[2], 2) << locked;
    EXPECT_TRUE(stances().empty());
    f.Emit(ECS::Events::Kind::Attacked, f.victim, f.ally, 1);
    f.RunTo(1136);
    if (locked) {
      EXPECT_TRUE(stances().empty());
      EXPECT_EQ(f.Brain(1).allyHits[2], 3);
      EXPECT_EQ(f.Brain(1).mind.stances[2], 0);
    } else {
      ASSERT_EQ(stances().size(), 1u);
      EXPECT_EQ(stances()[0], "kind 25 stance 2 3 by 1");
      // Breaking the alliance starts the count afresh. With locked teams it stays at 3 and no
      // order is given.
      EXPECT_EQ(f.Brain(1).allyHits[2], 0);
      // The mind and the diplomacy table use different numbers for the same change: 2 in the mind
      // is 3 in the table and in the order.
      EXPECT_EQ(f.Brain(1).mind.stances[2], 2);
      EXPECT_EQ(ECS::Diplomacy::StanceOf(f.r, 1, 2), 3);
    }
  }
}

TEST(AiNews, AttacksInTownSetTheThreat) {
  NewsFixture f(true);
  const ECS::Entity wolf = f.Unit(0, kMilitia, 11, 10);
  f.Emit(ECS::Events::Kind::Attacked, f.victim, wolf, 1);
  f.RunTo(128);
  EXPECT_EQ(f.Brain(1).attacked, 0);  // nature's attacks set nothing
  EXPECT_EQ(f.Brain(1).threat, ECS::kNull);
  // The town radius is max(20, 8) + 4 = 24 tiles: an attack exactly there is in town.
  f.Emit(ECS::Events::Kind::Attacked, f.victim, f.enemy, 1, -1, 0, 0, 10 + 24);
  // The event lies at x = 34, off the 20-tile map, but only its distance from the town centre
  // counts: 34 - 10 = 24.
  f.RunTo(1136);
  EXPECT_EQ(f.Brain(1).attacked, 1);
  EXPECT_EQ(f.Brain(1).threat, f.enemy);
  // The threat is dated with the clock of the think that found it, not with the time of the
  // attack.
  EXPECT_EQ(f.Brain(1).threatTime, 1136);
}

// ---- Exploring and copies -------------------------------------------------------------------------

void Ask(AI::Brain& b, const char* name, int32_t value) { b.mind.strategic[AI::Lang::FindStrategic(name)] = value; }

// The seats with a town centre, a villager and four militia each, far apart, asking for three explore
// groups of at most two: one militia is the census's scout, which stands for one of the groups, and
// the think's scouting claims the other three for two groups.
void Stage(Fixture& f, std::vector<uint8_t> seats = {1, 2}) {
  for (uint8_t s : seats) {
    f.Building(s, kTownCentre, true, s == 1 ? 5 : 14, 10);
    f.Villager(s);
    for (int x = 5; x <= 8; ++x) f.Soldier(s, x, 5);
    AI::Brain& b = f.Brain(s);
    Ask(b, "sn-number-explore-groups", 3);
    Ask(b, "sn-maximum-explore-group-size", 2);
    Ask(b, "sn-consecutive-idle-unit-limit", 2);  // seconds
  }
}

// The moves and formation moves whose (first) unit is a member of an explore group: the scout's and
// the villagers' walks are left out.
AI::Tap GroupOrders(Fixture& f, const AI::Tap& all) {
  // Reads the groups as they are now, so call it before a later think can change them. The unit
  // ids are kept as text because the tap's lines hold them as text.
  std::vector<std::string> members;
  for (const AI::Brain& b : f.Brains().brains)
    for (const auto& group : b.exploreGroups)
      for (ECS::Entity e : group) members.push_back(std::to_string(ECS::RawOf(e)));
  AI::Tap out;
  for (size_t i = 0; i < all.lines.size(); ++i) {
    std::istringstream words(all.lines[i]);
    std::string kind, index, what, unit;
    words >> kind >> index >> what >> unit;
    if ((what != "move" && what != "formation") || std::find(members.begin(), members.end(), unit) == members.end())
      continue;
    // Seats and lines are parallel lists, so both are copied from the same index.
    out.seats.push_back(all.seats[i]);
    out.lines.push_back(all.lines[i]);
  }
  return out;
}

TEST(AiExplore, GroupsGoToUnexploredRingPoints) {
  Fixture f(2, {1, 2});
  Stage(f);
  AI::Tap& all = f.r.Ctx().Emplace<AI::Tap>();
  // Just long enough for the first think of both seats, at 128 and 256 ms.
  f.RunTo(256);
  // Claimed at the first think: the three militia that are not the scout, two and one.
  for (uint8_t s : {1, 2}) {
    const AI::Brain& b = f.Brain(s);
    ASSERT_EQ(b.exploreGroups.size(), 2u) << int{s};
    EXPECT_EQ(b.exploreGroups[0].size(), 2u);
    EXPECT_EQ(b.exploreGroups[1].size(), 1u);
    size_t soldiers = 0;
    f.r.View<C::Combat, C::Owner>().Each([&](ECS::Entity e, const C::Combat&, const C::Owner& o) {
      if (o.player != s) return;
      const bool claimed = std::any_of(b.exploreGroups.begin(), b.exploreGroups.end(), [&](const auto& g) {
        return std::find(g.begin(), g.end(), e) != g.end();
      });
      soldiers += claimed ? 1 : 0;
    });
    // Three of the four soldiers are found in a group, so the groups hold three different units
    // and the scout is in none.
    EXPECT_EQ(soldiers, 3u);
  }
  const AI::Tap tap = GroupOrders(f, all);
  ASSERT_EQ(tap.lines.size(), 4u);
  EXPECT_EQ(tap.seats, (std::vector<uint8_t>{1, 1, 2, 2}));
  EXPECT_EQ(f.Brain(1).exploreTimes, (std::vector<int64_t>{128, 128}));
  EXPECT_EQ(f.Brain(2).exploreTimes, (std::vector<int64_t>{256, 256}));
  // The group of two is sent with a formation order; the group of one gets a plain move.
  EXPECT_NE(tap.lines[0].find("kind 9 formation"), std::string::npos) << tap.lines[0];
  // Home (5, 10) rounded; the first ring point on the map that is not explored: radius 8, direction 0.
  EXPECT_EQ(tap.lines[1], "kind 0 move " + std::to_string(ECS::RawOf(f.Brain(1).exploreGroups[1][0])) + " " +
                              std::to_string(Core::Fixed32::FromInt(13).raw) + " " +
                              std::to_string(Core::Fixed32::FromInt(10).raw) + " by 1");
  // Within the idle limit of two seconds no group is sent again.
  all.lines.clear();
  all.seats.clear();
  // Both seats think once more by then, at 1136 and 1256 ms, about one second after their orders
  // and so short of the limit of two.
  f.RunTo(1300);
  EXPECT_TRUE(GroupOrders(f, all).lines.empty());
}

TEST(AiExplore, ASmallMapIsNeverExploredByLandGroups) {
  Fixture f(2, {1});
  const char* why = nullptr;
  ASSERT_TRUE(f.grid.Resize(7, 7, &why)) << why;
  f.Building(1, kTownCentre, true, 3, 3);
  f.Soldier(1, 2, 2);
  f.Soldier(1, 3, 2);
  Ask(f.Brain(1), "sn-number-explore-groups", 2);  // one is the scout's
  AI::Tap& tap = f.r.Ctx().Emplace<AI::Tap>();
  f.RunTo(128);
  ASSERT_EQ(f.Brain(1).exploreGroups.size(), 1u);
  EXPECT_EQ(f.Brain(1).exploreGroups[0].size(), 1u);
  EXPECT_TRUE(tap.lines.empty());
  // The time is noted although no order went out, so the group waits out its idle limit before it
  // is tried again.
  EXPECT_EQ(f.Brain(1).exploreTimes, std::vector<int64_t>{128});
}

TEST(AiCopy, ACopyMidGameGivesTheSameOrders) {
  const auto run = [](const AI::Brains* replace) {
    auto f = std::make_unique<Fixture>(2, std::vector<uint8_t>{1, 2});
    Stage(*f, {1});
    // The staged soldiers do not walk in this world: every 50 steps their walks are taken as done.
    const auto step = [&](int i) {
      f->sim->Update(16);
      if (i % 50 == 0)
        for (const auto& group : f->Brain(1).exploreGroups)
          for (ECS::Entity e : group) f->r.Remove<C::Path>(e);
    };
    for (int i = 1; i <= 200; ++i) step(i);
    // Taken at 200 steps, 3200 ms into the game. The brains hold entity handles, and a copy fits
    // the second world only because both runs create their entities in the same order.
    const AI::Brains mid = f->Brains();
    if (replace) f->Brains() = *replace;
    // Added after the swap, so only orders given from step 201 on are compared.
    AI::Tap& tap = f->r.Ctx().Emplace<AI::Tap>();
    for (int i = 201; i <= 800; ++i) step(i);
    return std::make_pair(mid, tap.lines);
  };
  const auto [mid, original] = run(nullptr);
  // Two empty lists would be equal as well, so the first run must have given orders.
  ASSERT_FALSE(original.empty());
  const AI::Brains copy = mid;
  EXPECT_EQ(copy, mid);
  const auto [unused, copied] = run(&copy);
  EXPECT_EQ(copied, original);
}

TEST(AiDeterminism, TwoWorldsWithEightComputerSeatsKeepEqualDigests) {
  std::vector<uint8_t> seats{1, 2, 3, 4, 5, 6, 7, 8};
  Fixture a(8, seats), b(8, seats);
  for (Fixture* f : {&a, &b})
    for (uint8_t s = 1; s <= 8; ++s) {
      // Four columns at x = 7, 12, 17 and 2 for seats 1 to 4, and the same columns again for 5 to
      // 8, in rows 4 and 15.
      f->Building(s, kTownCentre, true, 2 + (s % 4) * 5, s <= 4 ? 4 : 15);
      f->Villager(s, 0, 2 + (s % 4) * 5, s <= 4 ? 5 : 16);
      // A scout and a land explore group of one, both walking rings round home.
      f->Soldier(s, 2 + (s % 4) * 5, s <= 4 ? 3 : 14);
      f->Soldier(s, 3 + (s % 4) * 5, s <= 4 ? 3 : 14);
      Ask(f->Brain(s), "sn-number-explore-groups", 2);
    }
  // 10000 steps are 160 seconds, about 160 thinks for each seat. The worlds are stepped in turn
  // within one process, and the asserts stop at the first step where they part, which the message
  // names.
  for (int step = 1; step <= 10000; ++step) {
    a.sim->Update(16);
    b.sim->Update(16);
    ASSERT_EQ(ECS::Digest::Of(a.r), ECS::Digest::Of(b.r)) << "step " << step;
    ASSERT_EQ(a.Brains(), b.Brains()) << "step " << step;
  }
  // The claims did take place: every seat kept its explore group of one.
  for (uint8_t s = 1; s <= 8; ++s) {
    ASSERT_EQ(a.Brain(s).exploreGroups.size(), 1u) << int{s};
    EXPECT_EQ(a.Brain(s).exploreGroups[0].size(), 1u) << int{s};
  }
}

} // namespace
