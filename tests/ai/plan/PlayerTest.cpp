// Player arguments: which players a number, a wildcard or a this-any variable names, for facts (the
// first match fills the wildcard's slot, every- needs all) and for actions; the stance one player reads
// of another; and the player facts.
#include "PlanWorld.h"

#include "ai/plan/Facts.h"

#include <string>
#include <vector>

namespace PlanTest {
namespace {

constexpr int kAny = AI::Facts::kWildcardBase, kThis = AI::Facts::kVariableBase;

// Seat 1 (computer) with: 2 human enemy, 3 computer ally, 4 human neutral, 5 computer enemy, 6 absent,
// 7 human enemy out of play, 8 computer enemy.
void Cast(World& w) {
  AI::World& world = w.brains.world;
  struct P { uint8_t present, inPlay, computer, stance; };
  const P players[9] = {{1, 0, 0, 2}, {1, 1, 1, 0}, {1, 1, 0, 2}, {1, 1, 1, 0}, {1, 1, 0, 1},
                        {1, 1, 1, 2}, {0, 0, 0, 2}, {1, 0, 0, 2}, {1, 1, 1, 2}};
  for (int p = 0; p <= 8; ++p) {
    world.players[static_cast<size_t>(p)].present = players[p].present;
    world.players[static_cast<size_t>(p)].inPlay = players[p].inPlay;
    world.players[static_cast<size_t>(p)].computer = players[p].computer;
    world.players[static_cast<size_t>(p)].civ = 1;
    w.brain.mind.stances[static_cast<size_t>(p)] = players[p].stance;
  }
}

std::vector<int> Matching(World& w, int arg) {
  AI::Turn turn = w.Turn();
  turn.thisAny.fill(-1);
  turn.thisAny[5] = 5;
  std::vector<int> out;
  for (int p = 0; p <= 9; ++p)
    if (AI::Facts::Matches(turn, arg, p)) out.push_back(p);
  return out;
}

std::vector<int> Named(World& w, int arg) {
  AI::Turn turn = w.Turn();
  turn.thisAny.fill(-1);
  turn.thisAny[5] = 5;
  turn.thisAny[10] = 0;
  std::vector<int> out;
  AI::Facts::ForEach(turn, arg, [&](int p) { out.push_back(p); });
  return out;
}

TEST_F(World, ArgumentsNameTheirPlayers) {
  Cast(*this);
  struct Case {
    int arg;
    std::vector<int> matches;  // the fact rule's matches among 0-9
    std::vector<int> named;    // the action rule's players
  };
  const Case cases[] = {
      {0, {0}, {0}},
      {1, {1}, {1}},
      {8, {8}, {8}},
      {9, {}, {}},
      {99, {}, {}},
      {kAny + 0, {3}, {3}},            // any-ally: never the seat itself
      {kAny + 1, {3, 5, 8}, {3}},      // any-computer
      {kAny + 2, {3}, {3}},
      {kAny + 3, {5, 8}, {5}},
      {kAny + 4, {}, {}},
      {kAny + 5, {2, 5, 8}, {2}},      // any-enemy: not 7, out of play, nor 6, absent
      {kAny + 6, {2, 4}, {2}},
      {kAny + 7, {}, {}},
      {kAny + 8, {2}, {2}},
      {kAny + 9, {4}, {4}},
      {kAny + 10, {4}, {4}},
      {kAny + 11, {3}, {3}},           // every-ally
      {kAny + 12, {3, 5, 8}, {3, 5, 8}},
      {kAny + 13, {2, 5, 8}, {2, 5, 8}},
      {kAny + 14, {2, 4}, {2, 4}},
      {kAny + 15, {4}, {4}},
      {kAny + 16, {2, 3, 4, 5, 8}, {2, 3, 4, 5, 8}},  // no word makes it: every present player in play
      {kThis + 5, {5}, {5}},           // this-any-enemy holds 5
      {kThis + 0, {}, {}},             // a slot holding -1
      {kThis + 10, {0}, {}},           // a slot of 0: the fact rule names nature, the action rule nobody
      {kThis + 11, {}, {}},            // past the eleven slots: nobody
      {kThis + 9000, {}, {}},
      {-1, {}, {}},
  };
  for (const Case& c : cases) {
    if (c.arg == kThis + 10) {
      AI::Turn turn = Turn();
      turn.thisAny.fill(-1);
      turn.thisAny[10] = 0;
      EXPECT_TRUE(AI::Facts::Matches(turn, c.arg, 0));
    } else {
      EXPECT_EQ(Matching(*this, c.arg), c.matches) << "argument " << c.arg;
    }
    EXPECT_EQ(Named(*this, c.arg), c.named) << "argument " << c.arg;
  }
}

TEST_F(World, PlayerFactsOverWildcardsAndSlots) {
  Cast(*this);
  struct Row {
    const char* fact;
    bool truth;
  };
  const Row rows[] = {
      {"(player-number 1)", true},
      {"(player-number any-ally)", false},
      {"(player-number every-ally)", false},
      {"(player-computer 5)", true},
      {"(player-human any-enemy)", true},
      {"(player-valid 6)", false},
      {"(player-in-game 7)", false},
      {"(player-in-game every-enemy)", true},
      {"(player-computer every-enemy)", false},
      {"(players-population every-neutral >= 0)", true},
      {"(player-resigned 2)", false},
      {"(players-stance 1 ally)", true},
      {"(players-stance 0 enemy)", true},
      {"(players-stance 2 enemy)", true},
      {"(stance-toward 4 neutral)", true},
      {"(stance-toward 3 ally)", true},
      {"(taunt-detected 2 300)", false},
  };
  for (const Row& row : rows) EXPECT_EQ(Holds(row.fact), row.truth) << row.fact;
}

TEST_F(World, EveryWildcardIsFalseWhenNobodyMatches) {
  Cast(*this);
  for (int p = 2; p <= 8; ++p) brains.world.players[static_cast<size_t>(p)].inPlay = 0;
  EXPECT_FALSE(Holds("(players-population every-enemy >= 0)"));
  EXPECT_FALSE(Holds("(players-population any-enemy >= 0)"));
}

TEST_F(World, AResignedEnemyNoLongerCounts) {
  Cast(*this);
  // The think loop takes a resigned player out of play in the world view.
  for (int p : {5, 8}) {
    brains.world.players[static_cast<size_t>(p)].resigned = 1;
    brains.world.players[static_cast<size_t>(p)].inPlay = 0;
  }
  EXPECT_EQ(Matching(*this, kAny + 13), (std::vector<int>{2}));
  EXPECT_TRUE(Holds("(player-resigned 5)"));
  EXPECT_FALSE(Holds("(player-computer any-enemy)"));
}

TEST_F(World, TheFirstMatchingPlayerFillsTheSlotAndTheActionsUseIt) {
  Cast(*this);
  brains.world.players[2].civ = 3;
  brains.world.players[5].civ = 7;
  brains.world.players[8].civ = 7;
  for (int p = 0; p <= 8; ++p) brain.mind.tributeMemory[static_cast<size_t>(p)] = {9, 9, 9, 9};
  LoadText("(defrule (players-civ any-enemy byzantine) => (clear-tribute-memory this-any-enemy wood))");
  Pass();
  for (int p = 0; p <= 8; ++p) EXPECT_EQ(brain.mind.tributeMemory[static_cast<size_t>(p)][1], p == 5 ? 0 : 9) << p;

  // Archers as the seat knows them: enemy 2 has 5, enemy 5 has 11, enemy 8 has 12.
  for (auto [p, n] : {std::pair{2, 5}, {5, 11}, {8, 12}}) brains.world.known[static_cast<size_t>(p)].counts.units[kArcher] = static_cast<int16_t>(n);
  brains.world.all[2].counts.units[kArcher] = 40;  // what the seat does not know is not counted
  for (int p = 0; p <= 8; ++p) brain.mind.tributeMemory[static_cast<size_t>(p)] = {9, 9, 9, 9};
  LoadText("(defrule (players-unit-type-count any-enemy archer-line > 10) => (clear-tribute-memory this-any-enemy food))");
  Pass();
  for (int p = 0; p <= 8; ++p) EXPECT_EQ(brain.mind.tributeMemory[static_cast<size_t>(p)][0], p == 5 ? 0 : 9) << p;
  EXPECT_TRUE(Holds("(cc-players-unit-type-count 2 archer-line == 40)"));
  EXPECT_TRUE(Holds("(players-unit-type-count every-enemy archer-line >= 5)"));
  EXPECT_FALSE(Holds("(players-unit-type-count every-enemy archer-line > 5)"));
}

TEST_F(World, TributesAndTauntsByPlayer) {
  Cast(*this);
  brain.mind.tributeTotals[4][3] = 300;
  brain.mind.taunts[2].Set(31);
  const struct {
    const char* fact;
    bool truth;
  } rows[] = {
      {"(players-tribute 4 stone == 300)", true},
      {"(players-tribute any-neutral stone > 299)", true},
      {"(players-tribute 4 gold == 300)", false},
      {"(players-tribute-memory 4 stone == 0)", true},
      {"(taunt-detected 2 31)", true},
      {"(taunt-detected any-enemy 31)", true},
      {"(taunt-detected 3 31)", false},
  };
  for (const auto& row : rows) EXPECT_EQ(Holds(row.fact), row.truth) << row.fact;
}

TEST_F(World, PlayerArgumentsOfTwoHundredAndTenAndBeyond) {
  Cast(*this);
  AI::Turn turn = Turn();
  turn.thisAny.fill(-1);
  AI::Script::Expr e;
  e.kind = AI::Script::kFactNode;
  e.fact = 63;  // player-valid
  e.length = 1;
  turn.thisAny[10] = 4;
  e.args = {kThis + 10, 0, 0, 0};
  EXPECT_TRUE(AI::Facts::Test(turn, e)) << "this-any-neutral, the last slot";
  for (int arg : {kThis + 11, kThis + 65535, 1 << 30}) {
    e.args = {arg, 0, 0, 0};
    EXPECT_FALSE(AI::Facts::Test(turn, e)) << arg;
  }
}

} // namespace
} // namespace PlanTest
