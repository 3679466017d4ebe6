// The rule pass: the logic operators over their operands (short cuts included), nesting to the compile's
// depth limit and beyond, disable-self, the order in which rules see each other's changes, the life of
// the this-any slots, the bound on strategic-number ids, and the check of programs that come from
// elsewhere.
#include "PlanWorld.h"

#include "ai/plan/Actions.h"
#include "ai/script/Signatures.h"

#include <string>
#include <vector>

namespace PlanTest {
namespace {

using AI::Script::Act;
using AI::Script::Expr;
using AI::Script::Program;
using AI::Script::Rule;

// Action ids as a compiled program stores them, for the tests here that build their rules by hand
// instead of compiling script text.
constexpr uint16_t kSetGoal = 44, kDisableSelf = 30;

// A leaf of the condition tree. Fact id 0 holds and id 1 does not, whatever the state of the game,
// so a case's outcome depends on the operators alone. The length of 1 counts the node itself.
Expr Fact(bool value) {
  Expr e;
  e.kind = AI::Script::kFactNode;
  e.fact = value ? 0 : 1;
  e.length = 1;
  return e;
}

// The operands follow their operator in the same flat list. `length` counts the operator and
// everything beneath it, so an operator over two plain facts has length 3, and adding it to the
// node's index gives the node after the whole subtree.
Expr Logic(uint8_t op, uint8_t operands, uint16_t length) {
  Expr e;
  e.kind = AI::Script::kLogicNode;
  e.op = op;
  e.operand_count = operands;
  e.length = length;
  return e;
}

// One rule over `nodes` (its top-level conditions `conditions`) whose action sets goal `goal` to 1.
Program OneRule(std::vector<Expr> nodes, uint16_t conditions = 1, int32_t goal = 1) {
  Program p;
  p.conditions = std::move(nodes);
  p.actions.push_back(Act{kSetGoal, {goal, 1, 0, 0}});
  // `conditions` counts top-level conditions, not nodes: a single tree of ten nodes is still one
  // condition. The rule starts at node 0 and at action 0 and has one action.
  p.rules.push_back(Rule{0, conditions, 0, 1, 0, 1});
  p.files.push_back("main");
  return p;
}

// An operator's result is read through goal 1, which the rule sets only when its condition holds.
// With no operands, and/or give true/false, and nand/nor the opposite. Xor asks for exactly one
// true operand, not an odd number, so three true ones give false.
TEST_F(World, LogicOperatorsOverTheirOperands) {
  struct Case {
    const char* name;
    uint8_t op;
    std::vector<bool> operands;
    bool truth;
  };
  const Case cases[] = {
      {"and of none", 0, {}, true},
      {"or of none", 1, {}, false},
      {"nand of none", 3, {}, false},
      {"nor of none", 4, {}, true},
      {"xor of none", 5, {}, false},
      {"and tt", 0, {true, true}, true},
      {"and tf", 0, {true, false}, false},
      {"and ft", 0, {false, true}, false},
      {"or ff", 1, {false, false}, false},
      {"or ft", 1, {false, true}, true},
      {"not t", 2, {true}, false},
      {"not f", 2, {false}, true},
      {"not of two: the first alone", 2, {false, false}, true},
      {"not of two, first true", 2, {true, false}, false},
      {"nand tt", 3, {true, true}, false},
      {"nand tf", 3, {true, false}, true},
      {"nor ff", 4, {false, false}, true},
      {"nor tf", 4, {true, false}, false},
      {"xor one of three", 5, {false, true, false}, true},
      {"xor two of three", 5, {true, true, false}, false},
      {"xor three of three", 5, {true, true, true}, false},
      {"xor none of three", 5, {false, false, false}, false},
      {"an unknown operator", 9, {true, true}, false},
  };
  for (const Case& c : cases) {
    std::vector<Expr> nodes{Logic(c.op, static_cast<uint8_t>(c.operands.size()), static_cast<uint16_t>(1 + c.operands.size()))};
    for (bool v : c.operands) nodes.push_back(Fact(v));
    // The cases share one brain, so a goal left at 1 by an earlier case would pass for a rule that
    // fired.
    brain.mind.goals[1] = 0;
    Load(OneRule(nodes));
    Pass();
    EXPECT_EQ(brain.mind.goals[1] == 1, c.truth) << c.name;
  }
}

TEST_F(World, NestedOperandsAreFoundByTheirLengths) {
  // and(or(false, not(false)), nand(true, false), xor(true)), then a second top-level condition.
  const std::vector<Expr> nodes{
      Logic(0, 3, 10),
      Logic(1, 2, 4), Fact(false), Logic(2, 1, 2), Fact(false),
      Logic(3, 2, 3), Fact(true), Fact(false),
      Logic(5, 1, 2), Fact(true),
      Fact(true),
  };
  // Eleven nodes but two top-level conditions. The first spans 10 nodes (1 + 4 + 3 + 2), so the
  // second is found at index 10. Inside the first, the or, the nand and the xor each come out
  // true, and so does the and.
  Load(OneRule(nodes, 2));
  Pass();
  EXPECT_EQ(brain.mind.goals[1], 1);

  // The second top-level condition false: the rule does not fire.
  std::vector<Expr> failing = nodes;
  // Only the node at index 10 changes. The first condition still holds, so the rule can fail only
  // if the skip over its 10 nodes lands exactly here.
  failing.back() = Fact(false);
  brain.mind.goals[1] = 0;
  Load(OneRule(failing, 2));
  Pass();
  EXPECT_EQ(brain.mind.goals[1], 0);
}

// A chain of `depth` nested nots over true: true for an even depth.
Program NotChain(int depth) {
  std::vector<Expr> nodes;
  // Each not spans itself and all that lies below it: for a depth of 2 the lengths are 3 and 2,
  // then 1 for the fact.
  for (int i = 0; i < depth; ++i) nodes.push_back(Logic(2, 1, static_cast<uint16_t>(depth - i + 1)));
  nodes.push_back(Fact(true));
  return OneRule(nodes);
}

TEST_F(World, DeepTreesAreEvaluatedWithoutRecursionAndRefusedPastTheLimit) {
  struct Case {
    int depth;  // nots above the fact: the tree has depth + 1 levels
    bool truth;
  };
  // Odd depths are false by plain logic, so the even ones show the limit: 62 nots (63 levels)
  // still give true, while 64 and 60000 would give true if evaluated and give false because they
  // are refused. A depth of 60000 needs a length of 60001, which still fits the 16-bit field.
  const Case cases[] = {{1, false}, {2, true}, {62, true}, {63, false}, {64, false}, {65, false}, {60000, false}};
  for (const Case& c : cases) {
    brain.mind.goals[1] = 0;
    Load(NotChain(c.depth));
    Pass();
    EXPECT_EQ(brain.mind.goals[1] == 1, c.truth) << c.depth << " nots";
  }
}

TEST_F(World, DisableSelfStopsTheRuleAfterItsLastAction) {
  LoadText(
      "(defrule (true) => (disable-self) (set-goal 1 5))\n"
      "(defrule (goal 1 5) => (set-goal 2 7))\n"
      "(defrule (goal 3 1) => (set-goal 4 1))\n"
      "(defrule (true) => (set-goal 3 1))\n");
  brain.mind.goals[1] = 0;
  Pass();
  EXPECT_EQ(brain.mind.goals[1], 5) << "the action after disable-self runs";
  EXPECT_EQ(brain.mind.goals[2], 7) << "a later rule sees the change in the same pass";
  EXPECT_EQ(brain.mind.goals[4], 0) << "an earlier rule sees it only at the next pass";
  // One entry for each rule, in rule order; only the rule that ran disable-self is cleared.
  EXPECT_EQ(brain.mind.enabled, (std::vector<uint8_t>{0, 1, 1, 1}));
  // Goals persist between passes, so goal 1 must be cleared for a second firing to show. Goal 3 is
  // left at 1 from the first pass, which is what lets the third rule fire now.
  brain.mind.goals[1] = 0;
  Pass();
  EXPECT_EQ(brain.mind.goals[1], 0) << "a disabled rule never fires again";
  EXPECT_EQ(brain.mind.goals[4], 1);
}

TEST_F(World, ARuleWithoutConditionsFiresUntilItDisablesItself) {
  Program p;
  p.actions = {Act{kSetGoal, {1, 1, 0, 0}}, Act{kSetGoal, {2, 1, 0, 0}}, Act{kDisableSelf, {}}};
  // Both rules have a condition count of 0, which counts as true. The second takes two actions
  // starting at index 1, so it sets goal 2 and then disables itself; the first has no disable-self
  // and fires at each pass.
  p.rules = {Rule{0, 0, 0, 1, 0, 1}, Rule{0, 0, 1, 2, 0, 2}};
  p.files = {"main"};
  Load(p);
  for (int pass = 0; pass < 3; ++pass) {
    brain.mind.goals[1] = brain.mind.goals[2] = 0;
    Pass();
    EXPECT_EQ(brain.mind.goals[1], 1) << "pass " << pass;
    EXPECT_EQ(brain.mind.goals[2], pass == 0 ? 1 : 0) << "pass " << pass;
  }
}

TEST_F(World, ThisAnySlotsLiveForOneRule) {
  // Rule 1 finds an enemy; rule 2 acts on this-any-enemy, which no fact of its own filled.
  brain.mind.tributeMemory[2][0] = 9;
  brain.mind.tributeMemory[3][0] = 9;
  LoadText(
      "(defrule (player-in-game any-enemy) => (clear-tribute-memory this-any-enemy food))\n"
      "(defrule (true) => (clear-tribute-memory this-any-enemy food) (set-goal 1 1))\n");
  brain.mind.tributeMemory[2][0] = 9;
  Pass();
  EXPECT_EQ(brain.mind.tributeMemory[2][0], 0) << "the first enemy in player order";
  EXPECT_EQ(brain.mind.tributeMemory[3][0], 9) << "the slot was -1 again for the second rule";
  // Goal 1 shows that the second rule did fire, and that a clear aimed at an unfilled slot does
  // not keep the action after it from running.
  EXPECT_EQ(brain.mind.goals[1], 1);
}

TEST_F(World, ShortCutsDecideWhichSlotsAreFilled) {
  brain.mind.tributeMemory[2][0] = brain.mind.tributeMemory[3][0] = 9;
  // The or stops at true: the wildcard fact after it is never tested, so this-any-enemy names nobody.
  LoadText("(defrule (or (true) (player-in-game any-enemy)) => (clear-tribute-memory this-any-enemy food))");
  Pass();
  // This untouched 9 is also the starting value for the second half, where the same entry must
  // drop to 0.
  EXPECT_EQ(brain.mind.tributeMemory[2][0], 9);
  // A slot filled under a not stays filled although the not is false there.
  LoadText(
      "(defrule (or (not (player-in-game any-enemy)) (true)) => (clear-tribute-memory this-any-enemy food))");
  Pass();
  EXPECT_EQ(brain.mind.tributeMemory[2][0], 0);
  EXPECT_EQ(brain.mind.tributeMemory[3][0], 9);
}

// The action is run directly, without a program or a pass. The upper 16 bits of the id are
// dropped: 0x10007 sets id 7 and 0x7FFF0000 sets id 0. What remains must be a known id, so 129 is
// written, while 130 and -1 (0xFFFF after the cut) change nothing.
TEST_F(World, StrategicNumberIdsTakeTheirLowBitsAndStayInBounds) {
  AI::Turn turn = Turn();
  const auto before = brain.mind.strategic;
  bool disable = false;
  struct Case {
    int32_t arg;
    int expect;  // the id that changes; -1 none
  };
  const Case cases[] = {{5, 5}, {0x10000 + 7, 7}, {129, 129}, {130, -1}, {0xFFFF, -1}, {-1, -1}, {0x7FFF0000, 0}};
  for (const Case& c : cases) {
    // Without restoring the copy, the 3333 written by an earlier case would be taken for a change
    // made by this one.
    brain.mind.strategic = before;
    AI::Actions::Run(turn, Act{48, {c.arg, 3333, 0, 0}}, disable);
    for (int id = 0; id < AI::Lang::kStrategicCount; ++id)
      EXPECT_EQ(brain.mind.strategic[static_cast<size_t>(id)] == 3333 && before[static_cast<size_t>(id)] != 3333, id == c.expect)
          << "argument " << c.arg << ", id " << id;
  }
  EXPECT_FALSE(disable);
}

TEST_F(World, ProgramsFromElsewhereAreCheckedOnce) {
  // The cases below rely on this layout: two rules with one condition node and one action each, so
  // index 1 in the conditions belongs to the second rule.
  Program good = ScriptTests::CompiledText("(defrule (true) => (set-goal 1 1))\n(defrule (false) => (disable-self))");
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they get all
    // they may change as arguments.
    void (*spoil)(Program&, std::vector<uint8_t>&);
    bool admitted;
  };
  const Case cases[] = {
      {"a compiled program", [](Program&, std::vector<uint8_t>&) {}, true},
      {"a rule's actions past the end", [](Program& p, std::vector<uint8_t>&) { p.rules[1].first_action = 99; }, false},
      {"a rule's nodes past the end", [](Program& p, std::vector<uint8_t>&) { p.rules[0].first_condition = 1u << 30; }, false},
      {"a node's length of 0", [](Program& p, std::vector<uint8_t>&) { p.conditions[0].length = 0; }, false},
      {"an action id past the table", [](Program& p, std::vector<uint8_t>&) { p.actions[0].action = 54; }, false},
      {"a fact id past the table", [](Program& p, std::vector<uint8_t>&) { p.conditions[1].fact = 107; }, false},
      {"an enabled list too short", [](Program&, std::vector<uint8_t>& e) { e.pop_back(); }, false},
      {"an enabled list too long", [](Program&, std::vector<uint8_t>& e) { e.push_back(1); }, false},
  };
  for (const Case& c : cases) {
    AI::Brain b;
    b.seat = 3;
    b.program = good;
    // The enabled list must be sized to the rules before the spoiling, since two of the cases make
    // it one entry too short or too long.
    AI::Reset(b.mind, b.program.rules.size(), nullptr);
    c.spoil(b.program, b.mind.enabled);
    testing::internal::CaptureStderr();
    const bool admitted = AI::Admit(b, nullptr);
    const std::string notice = testing::internal::GetCapturedStderr();
    EXPECT_EQ(admitted, c.admitted) << c.name;
    // An admitted program must come through unchanged and without a notice. A refused one is
    // emptied together with its enabled list, so the two still agree in size and no rule is left
    // to run.
    if (c.admitted) {
      EXPECT_EQ(b.program, good) << c.name;
      EXPECT_EQ(notice, "") << c.name;
    } else {
      EXPECT_TRUE(b.program.rules.empty()) << c.name;
      EXPECT_TRUE(b.mind.enabled.empty()) << c.name;
      EXPECT_NE(notice.find("[AI] Player 3: script refused"), std::string::npos) << c.name << ": " << notice;
    }
  }
}

TEST_F(World, APassOverABrokenProgramReadsNothingOutOfRange) {
  // Admit refuses such programs; a pass handed one anyway skips what it cannot reach.
  Program p = ScriptTests::CompiledText("(defrule (true) => (set-goal 1 1))\n(defrule (true) => (set-goal 2 1))");
  // The first rule's condition holds but its action cannot be reached; the second rule's action is
  // in range but its condition is not, and that must count as not met. Hence both goals stay 0.
  p.rules[0].first_action = 1000;
  p.rules[1].first_condition = 1000;
  Load(p);
  brain.mind.enabled.push_back(1);  // longer than the rules
  Pass();
  EXPECT_EQ(brain.mind.goals[1], 0);
  EXPECT_EQ(brain.mind.goals[2], 0);
}

} // namespace
} // namespace PlanTest
