// The compile as a whole: a table of scripts (files, symbols, rolls, scaling) and what each compiles
// to (the sizes of its lists, the files read, every error text byte for byte, the named constants).
// Every error code a compile can give appears here at least once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/ai/script/Scripts.h"

namespace {

using namespace ScriptTests;

// One row of the table: what goes into a compile and what must come out of it. The rows fill the
// fields by position, so a new field goes at the end with a default; anywhere else it would shift
// the values already written.
struct Golden {
  const char* situation;
  Files files;  // "main" is the script compiled
  std::vector<std::string> symbols;
  // What load-random draws. The shares add up from the left: with 30 for a and 30 for b, rolls up
  // to 29 take a, 30 to 59 take b, and from 60 on the file without a share is loaded, or nothing
  // when there is none.
  std::vector<int> rolls;
  // A logic word counts as one node beside its operands, so an and of 255 facts makes 256. A rule
  // that fails takes its conditions and actions out again, which is why a lone bad rule gives 0
  // for both. File names in a load are not among the strings.
  std::size_t rules, nodes, acts, strings;
  // In the order of reading, one entry for each reading: the script that loads itself lists main
  // eleven times, once for the first reading and ten for the nested ones. A file that cannot be
  // opened gets no entry.
  std::vector<std::string> read;
  std::vector<std::string> errors;
  // In order of definition, after scaling. The first value stands: a defined as 1, 2 and 1 stays
  // 1, and of the two repeats only the 2 is an error.
  std::vector<std::pair<std::string, std::int32_t>> constants = {};
  std::vector<std::string> scaled = {};
  // The fraction applied to the constants named in scaled: 50 times 300 over 200 gives 75 for
  // pop-cap, while other keeps its 50.
  std::int32_t numerator = 1, denominator = 1;
};

std::string Times(int n, const std::string& text) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// n conditionals of symbol A around one rule, then n "#end-if"; the rule is on line n + 1.
std::string Nested(int n) {
  return Times(n, "#load-if-defined A\n") + kRule + Times(n, "#end-if\n");
}

// A rule whose one condition is `n` nots around (true).
std::string Nots(int n) {
  // The (true) is a level too: 63 nots make 64 levels and 64 nodes, which still compiles, and with
  // 64 nots it is the true on level 65 that is refused.
  return "(defrule " + Times(n, "(not ") + "(true)" + Times(n, ")") + " => (do-nothing))";
}

// The operands lie side by side, so the size limit is met without touching the depth limit: 255 of
// them compile and 256 do not.
std::string AndOf(int n) { return "(defrule (and " + Times(n, "(true)") + ") => (do-nothing))"; }

// A std::string, so that the rows can join it to literals with +. It compiles to one rule of one
// condition and one action and takes up one line; the counts and line numbers in the rows depend
// on that.
const std::string R = kRule;
const std::vector<std::string> kMain = {"main"};
// The three files hold the same rule, so the counts are alike whichever is loaded and the read
// list tells which one was chosen.
const Files kRandom = {{"a", R}, {"b", R}, {"c", R}};

// Takes the files by value: main is added to a copy, and kRandom serves the next row unchanged.
Files With(Files files, std::string main) {
  files["main"] = std::move(main);
  return files;
}

// R, kMain and kRandom must stay above this table, since objects of one file are initialised in
// the order they are defined and the rows copy them. Rows with R behind a faulty statement expect
// it to compile, so one bad statement must not end the compile. Limits are met from both sides, as
// with 50 and 51 conditionals; whoever moves a limit moves both rows.
const std::vector<Golden> kGolden = {
    {"a clean rule", {{"main", R}}, {}, {}, 1, 1, 1, 0, kMain, {}},
    {"a stray ) at the top level", {{"main", ")\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR2001: Missing opening parenthesis: )"}},
    {"a loose quoted text at the top level", {{"main", "\"loose\" " + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR2001: Missing opening parenthesis: loose"}},
    {"a group without a keyword", {{"main", "( \"x\")\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR2002: Missing keyword"}},
    {"a condition without a keyword", {{"main", "(defrule\n(\"x\") => (do-nothing))"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:2: ERR2002: Missing keyword", "main: ERR8001: No rules"}},
    {"an action cut off after its (", {{"main", "(defrule (true) => ("}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:0: ERR2002: Missing keyword", "main: ERR8001: No rules"}},
    {"an unknown statement", {{"main", "(defrul (true))\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR2003: Invalid keyword: defrul"}},
    {"an unknown fact", {{"main", "(defrule (maybe) => (do-nothing))"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:1: ERR2003: Invalid keyword: maybe", "main: ERR8001: No rules"}},
    {"an unknown action", {{"main", "(defrule (true)\n=> (jump))"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:2: ERR2003: Invalid keyword: jump", "main: ERR8001: No rules"}},
    {"a defconst without a value", {{"main", "(defconst x)\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR2004: Missing identifier: defconst"}},
    {"a defconst of an undefined name", {{"main", "(defconst x y)\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR2004: Missing identifier: defconst"}},
    {"a not of two", {{"main", "(defrule (not (true) (false)) => (do-nothing))"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:1: ERR2004: Missing identifier: not", "main: ERR8001: No rules"}},
    {"an and of one", {{"main", "(defrule (and (true)) => (do-nothing))"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:1: ERR2004: Missing identifier: and", "main: ERR8001: No rules"}},
    {"a fact closed before its last argument", {{"main", "(defrule (food-amount >) => (do-nothing))"}}, {}, {},
     0, 0, 0, 0, kMain, {"main:1: ERR2004: Missing identifier: food-amount", "main: ERR8001: No rules"}},
    {"a fact cut off by the end of the text", {{"main", "(defrule (food-amount"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:0: ERR2004: Missing identifier: food-amount", "main: ERR8001: No rules"}},
    {"a word where a text is due", {{"main", "(defrule (true) => (chat-to-all hello))"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:1: ERR2004: Missing identifier: hello", "main: ERR8001: No rules"}},
    {"a text where a word is due", {{"main", "(defrule (food-amount \"x\" 5) => (do-nothing))"}}, {}, {}, 0, 0, 0,
     0, kMain, {"main:1: ERR2004: Missing identifier: x", "main: ERR8001: No rules"}},
    {"a word no kind takes", {{"main", "(defrule (food-amount > lots) => (do-nothing))"}}, {}, {}, 0, 0, 0, 0,
     kMain, {"main:1: ERR2005: Invalid identifier: lots", "main: ERR8001: No rules"}},
    {"a load without a quoted name", {{"main", "(load x)\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR2006: Missing file name: load"}},
    {"a load-random cut short", {{"main", "(load-random 30)\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR2006: Missing file name: load-random"}},
    {"a load-random with a group inside", With(kRandom, "(load-random 30 \"a\" (x))\n" + R), {}, {}, 1, 1, 1, 0,
     kMain, {"main:1: ERR2006: Missing file name: load-random"}},
    {"a load-random with a constant for a percentage", With(kRandom, "(defconst p 50)\n(load-random p \"a\")"), {},
     {}, 0, 0, 0, 0, kMain,
     {"main:2: ERR2006: Missing file name: load-random", "main: ERR8001: No rules"}, {{"p", 50}}},
    {"a rule without conditions", {{"main", "(defrule => (do-nothing))"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:1: ERR2007: Missing left-hand side (LHS) of the rule", "main: ERR8001: No rules"}},
    {"a rule without an arrow", {{"main", "(defrule (true))"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:1: ERR2008: Missing arrow", "main: ERR8001: No rules"}},
    {"a rule that ends after its conditions", {{"main", "(defrule (true)"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:1: ERR2008: Missing arrow", "main: ERR8001: No rules"}},
    {"a rule without actions", {{"main", "(defrule (true) =>)"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:1: ERR2009: Missing right-hand side (RHS) of the rule", "main: ERR8001: No rules"}},
    {"a word after the actions", {{"main", "(defrule (true) => (do-nothing) x)"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:1: ERR2011: Missing closing parenthesis: defrule", "main: ERR8001: No rules"}},
    {"actions cut off by the end of the text", {{"main", "(defrule (true) => (do-nothing)"}}, {}, {}, 0, 0, 0, 0,
     kMain, {"main:1: ERR2011: Missing closing parenthesis: defrule", "main: ERR8001: No rules"}},
    {"a word among a logic word's operands", {{"main", "(defrule (and (true) x) => (do-nothing))"}}, {}, {}, 0, 0,
     0, 0, kMain, {"main:1: ERR2011: Missing closing parenthesis: and", "main: ERR8001: No rules"}},
    {"a fact with one argument too many", {{"main", "(defrule (true\n5) => (do-nothing))"}}, {}, {}, 0, 0, 0, 0,
     kMain, {"main:2: ERR2011: Missing closing parenthesis: true", "main: ERR8001: No rules"}},
    {"a constant defined again", {{"main", "(defconst a 1)\n(defconst a 2)\n(defconst a 1)\n" + R}}, {}, {}, 1, 1,
     1, 0, kMain, {"main:2: ERR2012: Constant Already Defined: a"}, {{"a", 1}}},
    {"an unknown directive", {{"main", "#define X\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR3001: Invalid preprocessor directive: #define", "main:1: ERR2001: Missing opening parenthesis: X"}},
    {"a conditional without a symbol", {{"main", "#load-if-defined\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR3002: Missing preprocessor symbol"}},
    {"50 nested conditionals", {{"main", Nested(50)}}, {"A"}, {}, 1, 1, 1, 0, kMain, {}},
    {"51 nested conditionals", {{"main", Nested(51)}}, {"A"}, {}, 1, 1, 1, 0, kMain,
     {"main:51: ERR3003: Preprocessor nesting too deep"}},
    {"an #else without a conditional", {{"main", "#else\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR3004: Unexpected #else"}},
    {"a second #else keeps the selection",
     {{"main", "#load-if-defined A\n" + R + "#else\n(defrule (false) => (do-nothing))\n#else\n" +
                   "(defrule (true) => (resign))\n#end-if\n"}},
     {"A"}, {}, 1, 1, 1, 0, kMain, {"main:5: ERR3004: Unexpected #else"}},
    {"an #end-if without a conditional", {{"main", "#end-if\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:1: ERR3005: Unexpected #end-if"}},
    {"a conditional left open", {{"main", "#load-if-defined A\n" + R}}, {"A"}, {}, 1, 1, 1, 0, kMain,
     {"main:2: ERR3006: Missing #end-if"}},
    {"a load of a missing file", {{"main", "\n(load \"missing\")\n" + R}}, {}, {}, 1, 1, 1, 0, kMain,
     {"main:2: ERR5001: File open failed: missing"}},
    {"a first file that cannot be read", {}, {}, {}, 0, 0, 0, 0, {},
     {":0: ERR5001: File open failed: main", "main: ERR8001: No rules"}},
    {"a file of comments and blanks", {{"main", "; nothing\n \t\r\n; more"}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main: ERR8001: No rules"}},
    {"a file that loads itself", {{"main", R + "(load \"main\")\n"}}, {}, {}, 11, 11, 11, 0,
     std::vector<std::string>(11, "main"), {"main:2: ERR9001: Unexpected error: load nested more than ten deep"}},
    {"an error in a loaded file", {{"main", "\n\n\n\n\n\n(load \"inner\")\n" + R}, {"inner", "\n(defrule (maybe) => (do-nothing))"}},
     {}, {}, 1, 1, 1, 0, {"main", "inner"}, {"inner:2: ERR2003: Invalid keyword: maybe"}},
    {"roll 29", With(kRandom, "(load-random 30 \"a\" 30 \"b\" \"c\")"), {}, {29}, 1, 1, 1, 0, {"main", "a"}, {}},
    {"roll 30", With(kRandom, "(load-random 30 \"a\" 30 \"b\" \"c\")"), {}, {30}, 1, 1, 1, 0, {"main", "b"}, {}},
    {"roll 59", With(kRandom, "(load-random 30 \"a\" 30 \"b\" \"c\")"), {}, {59}, 1, 1, 1, 0, {"main", "b"}, {}},
    {"roll 60", With(kRandom, "(load-random 30 \"a\" 30 \"b\" \"c\")"), {}, {60}, 1, 1, 1, 0, {"main", "c"}, {}},
    {"roll 60 without a default", With(kRandom, "(load-random 30 \"a\" 30 \"b\")"), {}, {60}, 0, 0, 0, 0, kMain,
     {"main: ERR8001: No rules"}},
    {"defconst 50 of a scaled name at a cap of 300", {{"main", "(defconst pop-cap 50)\n(defconst other 50)\n" + R}},
     {}, {}, 1, 1, 1, 0, kMain, {}, {{"pop-cap", 75}, {"other", 50}}, {"pop-cap"}, 300, 200},
    {"a condition 64 levels deep", {{"main", Nots(63)}}, {}, {}, 1, 64, 1, 0, kMain, {}},
    {"a condition 65 levels deep", {{"main", Nots(64)}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:1: ERR2013: Condition nesting too deep: true", "main: ERR8001: No rules"}},
    {"an and of 255", {{"main", AndOf(255)}}, {}, {}, 1, 256, 1, 0, kMain, {}},
    {"an and of 256", {{"main", AndOf(256)}}, {}, {}, 0, 0, 0, 0, kMain,
     {"main:1: ERR2014: Rule too large: and", "main: ERR8001: No rules"}},
};

TEST(CompileGolden, EachScriptCompilesToItsListsAndErrors) {
  for (const Golden& g : kGolden) {
    // Puts the situation into the message of a failed check; without it the failures of different
    // rows would point to the same lines.
    SCOPED_TRACE(g.situation);
    AI::Script::Environment env = Env(g.files, g.symbols, g.rolls);
    // The scaling has to be in place before the compile, because the program's named constants
    // already hold the scaled values.
    env.scaled = g.scaled;
    env.scale_numerator = g.numerator;
    env.scale_denominator = g.denominator;
    const AI::Script::Program p = Compiled("main", env);
    EXPECT_EQ(p.rules.size(), g.rules);
    EXPECT_EQ(p.conditions.size(), g.nodes);
    EXPECT_EQ(p.actions.size(), g.acts);
    EXPECT_EQ(p.strings.size(), g.strings);
    EXPECT_EQ(p.files, g.read);
    // The whole list is compared, so an extra error, or the right ones in another order, fails the
    // row too.
    EXPECT_EQ(p.errors, g.errors);
    EXPECT_EQ(p.named_constants, g.constants);
  }
}

} // namespace
