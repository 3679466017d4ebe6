// What the compile makes of rules, arguments and tokens, and how it holds up against hostile text.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/script/Signatures.h"
#include "ai/script/Things.h"
#include "tests/ai/script/Scripts.h"

namespace {

using namespace ScriptTests;
using AI::Script::Program;
using Args = std::array<std::int32_t, 4>;

// ---- Arguments by kind ----------------------------------------------------------------------------

struct ArgCase {
  // The test looks for the arrow and its one space at the very start to tell an action from a
  // fact, so a case must be written exactly so.
  const char* written;  // one fact, or "=> " and one action
  // Arguments a case leaves off are 0 and the four are compared together, so a fact that takes two
  // must leave the other two at 0.
  Args args;            // what it compiles to; ignored when error is set
  const char* error = "";
};

// Asks the table of things for the word's row, so the cases stay right when rows move. They show
// that the compile arrives at the same row as FindThing, not which number that is.
constexpr std::int32_t Row(const char* word) { return AI::Lang::FindThing(word); }

// Comparisons become numbers: < is 0, > is 2, >= is 3, == is 4 and != is 5. The same word can be
// right for one kind and wrong for another: barracks is a building but no unit, and this-any-enemy
// is taken by set-stance but refused by player-valid. An age may be written as a number, while a
// civilisation or a difficulty must be a word. Player numbers are taken at 210 and refused at 211
// and -1.
const std::vector<ArgCase> kArgs = {
    {"(goal 1 +5%)", {1, 5}},
    {"(food-amount >= -7)", {3, -7}},
    {"(food-amount less-than 2147483647)", {0, INT32_MAX}},
    {"(food-amount != -2147483648)", {5, INT32_MIN}},
    {"(food-amount > 2147483648)", {}, "main:1: ERR2005: Invalid identifier: 2147483648"},
    {"(food-amount > %)", {}, "main:1: ERR2005: Invalid identifier: %"},
    {"(food-amount > +)", {}, "main:1: ERR2005: Invalid identifier: +"},
    {"(food-amount > 5%%)", {}, "main:1: ERR2005: Invalid identifier: 5%%"},
    {"(food-amount > seven)", {2, 7}},  // "seven" is the script's defconst
    {"(food-amount GREATER-THAN 1)", {}, "main:1: ERR2005: Invalid identifier: GREATER-THAN"},
    {"(player-valid any-enemy)", {105}},
    {"(player-valid every-neutral)", {115}},
    {"(player-valid this-any-enemy)", {}, "main:1: ERR2005: Invalid identifier: this-any-enemy"},
    {"=> (set-stance this-any-enemy ally)", {205, 0}},
    {"=> (set-stance this-any-neutral enemy)", {210, 2}},
    {"(player-valid 210)", {210}},
    {"(player-valid 211)", {}, "main:1: ERR2005: Invalid identifier: 211"},
    {"(player-valid -1)", {}, "main:1: ERR2005: Invalid identifier: -1"},
    {"(player-valid seven)", {7}},
    {"(unit-type-count archer > 1)", {Row("archer"), 2, 1}},
    {"(unit-type-count my-unique-unit-line > 1)", {Row("my-unique-unit-line"), 2, 1}},
    {"(unit-type-count barracks > 1)", {}, "main:1: ERR2005: Invalid identifier: barracks"},
    {"(unit-type-count my-unique-unit-upgrade > 1)", {}, "main:1: ERR2005: Invalid identifier: my-unique-unit-upgrade"},
    {"(building-type-count barracks == 1)", {Row("barracks"), 4, 1}},
    {"(research-completed ri-loom)", {Row("ri-loom")}},
    {"(research-completed feudal-age)", {Row("feudal-age")}},
    {"(research-completed my-unique-unit-upgrade)", {Row("my-unique-unit-upgrade")}},
    {"(current-age == castle-age)", {4, 2}},
    {"(current-age == 3)", {4, 3}},
    {"(civ-selected german)", {4}},
    {"(civ-selected 4)", {}, "main:1: ERR2005: Invalid identifier: 4"},
    {"(difficulty < easy)", {0, 3}},
    {"(difficulty < 3)", {}, "main:1: ERR2005: Invalid identifier: 3"},
    {"(map-type black-forest)", {3}},
    {"(map-size giant)", {5}},
    {"(escrow-amount stone > 5)", {3, 2, 5}},
    {"(escrow-amount enemy > 5)", {2, 2, 5}},  // a stance word where a resource is due
    {"(can-buy-commodity gold)", {2}},
    {"(can-sell-commodity stone)", {3}},
    {"(stance-toward 2 enemy)", {2, 2}},
    {"(starting-resources == high-resources)", {4, 2}},
    {"(strategic-number sn-minimum-forest-tiles > 1)", {97, 2, 1}},
    {"(strategic-number sn-percent-civilian-gatherers > 1)", {2, 2, 1}},
    {"(can-build-wall 1 stone-wall-line)", {1, Row("stone-wall-line")}},
    {"(can-build-wall 1 gate)", {}, "main:1: ERR2005: Invalid identifier: gate"},
    {"=> (set-difficulty-parameter ability-to-maintain-distance 5)", {1, 5}},
    {"(victory-condition conquest)", {1}},
    {"(event-detected trigger 3)", {0, 3}},
    {"=> (chat-to-player 3 \"hello\")", {3, 0}},
};

TEST(CompileArguments, EachKindTakesItsWordsAndRefusesOthers) {
  for (const ArgCase& c : kArgs) {
    SCOPED_TRACE(c.written);
    const std::string item = c.written;
    const bool action = item.rfind("=> ", 0) == 0;
    // The other half of the rule is a plain filler, so the item under test is the first entry of
    // its list, which the last check reads.
    const std::string rule = action ? "(defrule (true) " + item + ")" : "(defrule " + item + " => (do-nothing))";
    const Program p = CompiledText("(defconst seven 7) " + rule);
    if (*c.error) {
      EXPECT_TRUE(p.rules.empty());
      ASSERT_FALSE(p.errors.empty());
      // Only the first error is compared, because a script whose single rule failed also gets
      // ERR8001.
      EXPECT_EQ(p.errors.front(), c.error);
      continue;
    }
    // An ASSERT, since the next line reads the first entry of a list that is empty when the rule
    // has failed.
    ASSERT_EQ(p.rules.size(), 1u) << (p.errors.empty() ? "" : p.errors.front());
    EXPECT_EQ(action ? p.actions[0].args : p.conditions[0].args, c.args);
  }
}

TEST(CompileArguments, AFactOrActionArgumentCountIsChecked) {
  // One too many: the next token is no ")"; one too few: the ")" comes where an argument is due.
  EXPECT_EQ(CompiledText("(defrule (true) => (build house farm))").errors.front(),
            "main:1: ERR2011: Missing closing parenthesis: build");
  // The error names set-goal because nothing stands in the argument's place. When a wrong token
  // stands there, the error names that token, as with #else further down.
  EXPECT_EQ(CompiledText("(defrule (true) => (set-goal 1))").errors.front(),
            "main:1: ERR2004: Missing identifier: set-goal");
}

// ---- Rules, nodes and actions ---------------------------------------------------------------------

TEST(CompileRules, AnOrOfThreeIsOneConditionOfFourNodesInPreOrder) {
  const Program p = CompiledText("(defrule (or (true) (false) (not (cheats-enabled))) (goal 1 2)\n"
                                 "=> (set-goal 1 3) (resign))");
  ASSERT_EQ(p.rules.size(), 1u);
  const AI::Script::Rule& rule = p.rules[0];
  // Counts the conditions side by side in the rule, the or and the goal, and not the six nodes
  // they are made of.
  EXPECT_EQ(rule.condition_count, 2);
  EXPECT_EQ(rule.action_count, 2);
  EXPECT_EQ(rule.line, 1u);
  ASSERT_EQ(p.conditions.size(), 6u);
  const auto& n = p.conditions;
  EXPECT_EQ(n[0].kind, AI::Script::kLogicNode);
  EXPECT_EQ(n[0].op, 1);  // or
  EXPECT_EQ(n[0].operand_count, 3);
  // The or itself and what lies under it: true, false, not and cheats-enabled. Added to the or's
  // index, 0 + 5, it gives the place of the next condition, the goal at 5.
  EXPECT_EQ(n[0].length, 5);
  EXPECT_EQ(n[1].fact, AI::Lang::FindFact("true"));
  EXPECT_EQ(n[2].fact, AI::Lang::FindFact("false"));
  EXPECT_EQ(n[3].op, 2);  // not
  // The not and its one operand, so 3 + 2 ends at 5 as well, where the or ends.
  EXPECT_EQ(n[3].length, 2);
  EXPECT_EQ(n[4].fact, AI::Lang::FindFact("cheats-enabled"));
  EXPECT_EQ(n[5].fact, AI::Lang::FindFact("goal"));
  EXPECT_EQ(n[5].args, (Args{1, 2, 0, 0}));
  EXPECT_EQ(p.actions[0].action, AI::Lang::FindAction("set-goal"));
  EXPECT_EQ(p.actions[0].args, (Args{1, 3, 0, 0}));
  EXPECT_EQ(p.actions[1].action, AI::Lang::FindAction("resign"));
}

TEST(CompileRules, FailedRulesLeaveNothingButTheirTextsAndTheOthersFollowOnClosely) {
  // The second rule fails at its second action, when its condition, its first action and its text
  // have already been read, so there is something to take back.
  const Program p = CompiledText("(defrule (true) (false) => (chat-to-all \"one\"))\n"
                                 "(defrule (true) => (chat-to-all \"lost\") (jump))\n"
                                 "(defrule (or (true) (false)) => (do-nothing) (chat-to-all \"three\"))\n",
                                 {});
  ASSERT_EQ(p.rules.size(), 2u);
  EXPECT_EQ(p.strings, (std::vector<std::string>{"one", "lost", "three"}));
  // The first rule holds conditions 0 and 1 and action 0, so the third begins at condition 2 and
  // action 1, as if the dropped rule had not been there.
  EXPECT_EQ(p.rules[1].first_condition, 2u);
  EXPECT_EQ(p.rules[1].first_action, 1u);
  EXPECT_EQ(p.rules[1].line, 3u);
  EXPECT_EQ(p.actions[2].args[0], 2);  // "three" is row 2, after the dropped rule's text
  EXPECT_EQ(p.errors, (std::vector<std::string>{"main:2: ERR2003: Invalid keyword: jump"}));
}

TEST(CompileRules, EachRuleNamesTheFileThatHoldsIt) {
  const Program p = Compiled("main", Env({{"main", std::string(kRule) + "(load \"x\")\n" + kRule + "(load \"x\")"},
                                          {"x", "\n\n(defrule (false) => (resign))"}}));
  ASSERT_EQ(p.rules.size(), 4u);
  EXPECT_EQ(p.files, (std::vector<std::string>{"main", "x", "x"}));
  const std::vector<std::pair<int, int>> file_and_line = {{p.rules[0].file, p.rules[0].line},
                                                          {p.rules[1].file, p.rules[1].line},
                                                          {p.rules[2].file, p.rules[2].line},
                                                          {p.rules[3].file, p.rules[3].line}};
  // The first number is a row of p.files. The two readings of x have rows of their own, 1 and 2,
  // and the rule after the first load is back at row 0, with main's own line count going on.
  EXPECT_EQ(file_and_line, (std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {0, 3}, {2, 3}}));
}

TEST(CompileRules, ACopiedProgramIsEqualAndIndependent) {
  const Program source = CompiledText("(defconst a 4)\n(defrule (goal 1 a) => (chat-to-all \"x\"))");
  Program copy = source;
  EXPECT_EQ(copy, source);
  // Changes a number inside a node, a string and a whole list of the copy; storage shared with the
  // source would show in the checks that follow.
  copy.conditions[0].args[1] = 9;
  copy.strings[0] = "y";
  copy.named_constants.clear();
  EXPECT_EQ(source.conditions[0].args[1], 4);
  EXPECT_EQ(source.strings[0], "x");
  EXPECT_EQ(source.named_constants.size(), 1u);
  Program assigned;
  assigned = source;
  EXPECT_EQ(assigned, source);
  Program moved;
  moved = std::move(assigned);
  EXPECT_EQ(moved, source);
}

TEST(CompileRules, DefconstTakesAnEarlierConstantAndTheEnvironmentsComeFirst) {
  AI::Script::Environment env = Env({{"main", "(defconst b a)\n(defconst a 1)\n(defconst b 3)\n" + std::string(kRule)}});
  // The environment may name a constant twice, and both entries are kept without an error. The
  // first one counts, so b becomes 3 and not 5. Then a as 1 clashes with 3 and is refused, while b
  // as 3 repeats the value it has and passes.
  env.constants = {{"a", 3}, {"c", 1}, {"a", 5}};
  const Program p = Compiled("main", env);
  EXPECT_EQ(p.named_constants,
            (std::vector<std::pair<std::string, std::int32_t>>{{"a", 3}, {"c", 1}, {"a", 5}, {"b", 3}}));
  EXPECT_EQ(p.errors, (std::vector<std::string>{"main:2: ERR2012: Constant Already Defined: a"}));
}

// ---- The preprocessor -----------------------------------------------------------------------------

TEST(CompilePreprocessor, AConditionalInsideAnUnselectedRegionSelectsNothing) {
  const std::string text = "#load-if-defined A\n"
                           "#load-if-defined B\n(defrule (true) => (resign))\n"
                           "#else\n(defrule (false) => (resign))\n#end-if\n"
                           "#else\n" + std::string(kRule) + "#end-if\n";
  // The line of the one rule compiled: 3 and 5 lie inside A's region, 8 in its #else.
  for (const auto& [symbols, line] : std::vector<std::pair<std::vector<std::string>, std::uint32_t>>{
           {{"B"}, 8}, {{}, 8}, {{"A", "B"}, 3}, {{"A"}, 5}}) {
    const Program p = CompiledText(text, symbols);
    EXPECT_TRUE(p.errors.empty());
    ASSERT_EQ(p.rules.size(), 1u);
    EXPECT_EQ(p.rules[0].line, line) << symbols.size();
  }
}

TEST(CompilePreprocessor, SymbolsMatchExactlyAndDirectivesInsideAGroupAreTokens) {
  // Case matters: A is defined and a is not, so this text keeps its rule and the next one drops
  // it.
  EXPECT_EQ(CompiledText("#load-if-not-defined a\n" + std::string(kRule) + "#end-if", {"A"}).rules.size(), 1u);
  EXPECT_EQ(CompiledText("#load-if-defined a\n" + std::string(kRule) + "#end-if", {"A"}).rules.size(), 0u);
  // Inside a rule, a directive is a token where an argument is due.
  EXPECT_EQ(CompiledText("(defrule (goal #else 1) => (do-nothing))").errors.front(),
            "main:1: ERR2004: Missing identifier: #else");
}

// ---- Tokens ---------------------------------------------------------------------------------------

TEST(CompileTokens, LinesCountThroughQuotedTextsAndWordsEndWhereTheyShould) {
  const Program p = CompiledText("(defrule (true) => (chat-to-all \"two\nlines\"))\n"
                                 "(defrule (true) => (chat-to-all \"x\"))");
  ASSERT_EQ(p.rules.size(), 2u);
  EXPECT_EQ(p.strings[0], "two\nlines");
  EXPECT_EQ(p.rules[1].line, 3u);
  // A quote inside a word does not end it; a semicolon does, and starts a comment.
  EXPECT_EQ(CompiledText("(defrule (true) => (chat-to-all ab\"cd))").errors.front(),
            "main:1: ERR2004: Missing identifier: ab\"cd");
  // The semicolon hides the ) right behind it; the two on the next line then close the action and
  // the rule.
  EXPECT_EQ(CompiledText("(defrule (true) => (resign;)\n))").rules.size(), 1u);
  // An unclosed quote runs to the end of the file.
  EXPECT_EQ(CompiledText("(defrule (true) => (chat-to-all \"open))").errors.front(),
            "main:0: ERR2011: Missing closing parenthesis: chat-to-all");
}

TEST(CompileTokens, NumberWords) {
  struct Case {
    const char* word;
    bool ok;
    std::int32_t value;
  };
  // One + in front and one % behind are dropped, so +-3 reads as -3 while ++1 is refused. The long
  // row of nines does not fit 64 bits either, so reading into a wider type is no help unless that
  // reading checks its range too.
  for (const Case& c : std::vector<Case>{{"12", true, 12}, {"+12", true, 12}, {"12%", true, 12}, {"+12%", true, 12},
                                         {"-12%", true, -12}, {"+-3", true, -3}, {"%", false, 0}, {"+", false, 0},
                                         {"", false, 0}, {"1e3", false, 0}, {" 1", false, 0}, {"0x10", false, 0},
                                         {"2147483647", true, INT32_MAX}, {"-2147483649", false, 0},
                                         {"99999999999999999999", false, 0}, {"++1", false, 0}}) {
    // A value that none of the cases gives, so the check after the call shows that a refused word
    // leaves out untouched.
    std::int32_t out = -99;
    EXPECT_EQ(AI::Script::NumberWord(c.word, out), c.ok) << c.word;
    EXPECT_EQ(out, c.ok ? c.value : -99) << c.word;
  }
}

// ---- Hostile text ---------------------------------------------------------------------------------

TEST(CompileHostile, AFileThatLoadsItselfManyTimesStopsAtTheReadLimit) {
  // Ten loads a level would be ten to the tenth reads; the read limit ends it.
  std::string text = kRule;
  // The rule stands before the loads, so each reading adds its rule before it goes deeper. That is
  // why there must be as many rules as files read.
  for (int i = 0; i < 10; ++i) text += "(load \"main\")\n";
  const Program p = CompiledText(text);
  EXPECT_EQ(p.files.size(), AI::Script::kMaxFilesRead);
  EXPECT_EQ(p.rules.size(), AI::Script::kMaxFilesRead);
  ASSERT_FALSE(p.errors.empty());
  EXPECT_LE(p.errors.size(), AI::Script::kMaxErrors + 1);
  // Nesting depth, text size and the error limit share ERR9001, so the check looks for the common
  // beginning and not for the limit that spoke last.
  EXPECT_NE(p.errors.back().find("ERR9001: Unexpected error: "), std::string::npos);
}

TEST(CompileHostile, TextBeyondTheBudgetIsRefused) {
  // A little over half the budget: one reading of big fits, and a second would pass the limit.
  std::string big(AI::Script::kMaxScriptBytes / 2 + 1, ' ');
  big += kRule;
  const Program p = Compiled("main", Env({{"main", "(load \"big\")\n(load \"big\")\n(load \"big\")"}, {"big", big}}));
  // big is listed once, for the reading that fitted; the refused ones leave no entry. The rule at
  // its end was compiled, so ERR8001 does not follow the two errors.
  EXPECT_EQ(p.files, (std::vector<std::string>{"main", "big"}));
  EXPECT_EQ(p.errors, (std::vector<std::string>{"main:2: ERR9001: Unexpected error: script text beyond 8 MiB",
                                                "main:3: ERR9001: Unexpected error: script text beyond 8 MiB"}));
}

TEST(CompileHostile, ErrorsStopAtTheLimitWithOneLastLine) {
  std::string text;
  // One loose word a line gives one error a line, so an error's index in the list is its line less
  // one.
  for (std::size_t i = 0; i < AI::Script::kMaxErrors + 50; ++i) text += "x\n";
  const Program p = CompiledText(text + kRule);
  ASSERT_EQ(p.errors.size(), AI::Script::kMaxErrors + 1);
  EXPECT_EQ(p.errors[AI::Script::kMaxErrors - 1], "main:1000: ERR2001: Missing opening parenthesis: x");
  EXPECT_EQ(p.errors.back(), "main:1001: ERR9001: Unexpected error: more than 1000 errors");
  EXPECT_EQ(p.rules.size(), 1u);
}

TEST(CompileHostile, ALongNameIsNotAskedOfTheReader) {
  const std::string name(AI::Script::kMaxFileNameBytes + 1, 'n');
  bool asked = false;
  AI::Script::Environment env = Env({{"main", "(load \"" + name + "\")\n" + kRule}});
  // A copy of the reader, needed because the lambda takes its place in env; calling env.read from
  // inside the lambda would call the lambda again without end.
  auto read = env.read;
  env.read = [&](const std::string& n, std::string& text) {
    asked = asked || n == name;
    return read(n, text);
  };
  const Program p = Compiled("main", env);
  // The error text alone would not tell, since a name that is asked for and not found gives the
  // same ERR5001.
  EXPECT_FALSE(asked);
  EXPECT_EQ(p.errors, (std::vector<std::string>{"main:1: ERR5001: File open failed: " + name}));
}

TEST(CompileHostile, DeepAndWideTextCompilesWithoutDeepRecursion) {
  // A million opening parentheses: the group skip is a loop, and the conditions stop at their depth.
  const std::string deep = "(defrule " + std::string(1'000'000, '(');
  const Program p = CompiledText(deep);
  EXPECT_EQ(p.errors.front(), "main:1: ERR2002: Missing keyword");
  std::string nots;
  for (int i = 0; i < 100'000; ++i) nots += "(not ";
  // The not that is named is the 65th, the first one past the limit of 64 levels.
  EXPECT_EQ(CompiledText("(defrule " + nots).errors.front(), "main:1: ERR2013: Condition nesting too deep: not");
}

TEST(CompileHostile, AnEmptyEnvironmentReadsNothingAndRollsZero) {
  const Program p = AI::Script::Compile("main", AI::Script::Environment{});
  EXPECT_EQ(p.errors, (std::vector<std::string>{":0: ERR5001: File open failed: main", "main: ERR8001: No rules"}));
  // The share of 1 covers roll 0 alone, so a is loaded only if the absent random source counts as
  // 0; a higher roll would load b.
  AI::Script::Environment env = Env({{"main", "(load-random 1 \"a\" \"b\")"}, {"a", kRule}, {"b", kRule}});
  env.random = nullptr;
  EXPECT_EQ(Compiled("main", env).files, (std::vector<std::string>{"main", "a"}));
}

TEST(CompileHostile, ZeroScaleDenominatorLeavesTheValue) {
  AI::Script::Environment env = Env({{"main", "(defconst pop-cap 50)\n" + std::string(kRule)}});
  env.scaled = {"pop-cap"};
  env.scale_numerator = 7;
  // Scaling by 7 over 0 must neither divide nor touch the constant, which comes out as the 50 it
  // was written with.
  env.scale_denominator = 0;
  EXPECT_EQ(Compiled("main", env).named_constants,
            (std::vector<std::pair<std::string, std::int32_t>>{{"pop-cap", 50}}));
}

// ---- The invariant checker itself -----------------------------------------------------------------

TEST(ProgramCheck, FindsTheFaultsOfDamagedPrograms) {
  // The damages count on this layout: nodes 0 to 2 are the and, true and goal of the first rule,
  // and node 3 is the second rule's. Action 0 is the chat with text row 0, action 1 the second
  // rule's, and the one file is row 0.
  const Program good = CompiledText("(defrule (and (true) (goal 1 2)) => (chat-to-all \"x\"))\n" + std::string(kRule));
  // The undamaged program has to pass first, or a check that refuses whatever it is given would
  // pass the rest of the test.
  ASSERT_EQ(AI::Script::Check(good), "");
  struct Damage {
    const char* what;
    void (*apply)(Program&);
  };
  // Each entry breaks the shape in one place. The first moves the second rule's start from node 3
  // to 4, so node 3 belongs to no rule. The and spans 3 nodes, so a length of 2 cuts off the goal.
  // Since true takes no argument, a 1 in its first place must be found, and text row 1 and file
  // row 1 lie one past the end of their lists.
  const std::vector<Damage> damages = {
      {"a gap between rules", [](Program& p) { p.rules[1].first_condition += 1; }},
      {"a node left over", [](Program& p) { p.conditions.push_back(p.conditions.back()); }},
      {"a logic length too short", [](Program& p) { p.conditions[0].length = 2; }},
      {"an and of one", [](Program& p) { p.conditions[0].operand_count = 1; }},
      {"a fact out of the table", [](Program& p) { p.conditions[1].fact = 500; }},
      {"an argument beyond the signature", [](Program& p) { p.conditions[1].args[0] = 1; }},
      {"a text row out of the list", [](Program& p) { p.actions[0].args[0] = 1; }},
      {"an action out of the table", [](Program& p) { p.actions[1].action = 54; }},
      {"a rule without actions", [](Program& p) { p.rules[1].action_count = 0; }},
      {"a file row out of the list", [](Program& p) { p.rules[0].file = 1; }},
  };
  for (const Damage& d : damages) {
    // A fresh copy each time, so that a damage is judged alone and not together with the ones
    // before it.
    Program p = good;
    d.apply(p);
    EXPECT_NE(AI::Script::Check(p), "") << d.what;
  }
}

} // namespace
