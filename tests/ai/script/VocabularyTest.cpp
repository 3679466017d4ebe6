// The script vocabulary's own rules (what must hold between its rows, whatever the constants are) and
// its lookups at their edges. That every constant is the written one is check_vocabulary.py's part.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/script/Signatures.h"
#include "ai/script/Strategic.h"
#include "ai/script/Things.h"
#include "ai/script/Words.h"

namespace {

using namespace AI::Lang;

// ---- Invariants -----------------------------------------------------------------------------------

// The first name met twice among `names`, in `table`; empty when all differ.
std::string Duplicate(std::string_view table, const std::vector<std::string_view>& names) {
  // The set holds views, so the names must outlive the call. The row reported is the later of the
  // two: a, b, a gives row 2. Comparison is exact, so words that differ in case count as
  // different.
  std::set<std::string_view> seen;
  for (std::size_t row = 0; row < names.size(); ++row)
    if (!seen.insert(names[row]).second)
      return std::string(table) + " row " + std::to_string(row) + " repeats \"" + std::string(names[row]) + "\"";
  return {};
}

// `name` must return a view of text that lives in the table itself; a view of a temporary string
// would dangle once the loop moves on. Rows are visited in order, so an index into the result is
// also the table's row, which Duplicate relies on for its message.
template <class Rows, class NameOf>
std::vector<std::string_view> NamesOf(const Rows& rows, NameOf name) {
  std::vector<std::string_view> names;
  for (const auto& row : rows) names.push_back(name(row));
  return names;
}

// Taking a span lets word tables of different lengths share this one function.
std::vector<std::string_view> WordNames(std::span<const Word> rows) {
  return NamesOf(rows, [](const Word& w) { return w.name; });
}

// A unit or building with a single stage is no line and has no whole-line word to look for, so
// LinesContiguous steps over it.
bool IsLine(const Thing& t) {
  return (t.kind == ThingKind::Unit || t.kind == ThingKind::Building) && t.unit_count > 1;
}
// Compares only what the rows of a line share. Stage and whole_line are left out because they
// differ within a line: "archer" and "arbalest" are stages 0 and 2 of the same units 4, 24, 492.
bool SameLine(const Thing& a, const Thing& b) {
  return a.kind == b.kind && a.units == b.units && a.unit_count == b.unit_count;
}
// Names a row in a breach message by number and word; `row` must be a valid index of kThings.
std::string VocabularyRow(int row) { return "row " + std::to_string(row) + " (" + std::string(kThings[static_cast<std::size_t>(row)].thing.name) + ")"; }

// A lookup by name gives one row, so a repeated name would leave the other row out of reach. Names
// are compared within a table and not across tables. Values may repeat: "briton" and "british"
// both mean civilisation 1. A new table is covered only once it is listed here.
std::string UniqueNames() {
  const std::pair<std::string_view, std::vector<std::string_view>> tables[] = {
      {"kThings", NamesOf(kThings, [](const ThingRow& r) { return r.thing.name; })},
      {"kFacts", NamesOf(kFacts, [](const Signature& s) { return s.name; })},
      {"kActions", NamesOf(kActions, [](const Signature& s) { return s.name; })},
      {"kStrategic", NamesOf(kStrategic, [](const StrategicNumber& s) { return s.name; })},
      {"kRelOps", WordNames(kRelOps)}, {"kLogic", WordNames(kLogic)}, {"kWildcards", WordNames(kWildcards)},
      {"kVariables", WordNames(kVariables)}, {"kCivs", WordNames(kCivs)}, {"kAges", WordNames(kAges)},
      {"kDifficulties", WordNames(kDifficulties)}, {"kMapSizes", WordNames(kMapSizes)},
      {"kResources", WordNames(kResources)}, {"kStances", WordNames(kStances)},
      {"kStartingResources", WordNames(kStartingResources)},
      {"kDifficultyParameters", WordNames(kDifficultyParameters)},
      {"kVictoryConditions", WordNames(kVictoryConditions)}, {"kEventTypes", WordNames(kEventTypes)},
      {"kCivSymbols", {kCivSymbols.begin(), kCivSymbols.end()}},
      {"kMapTypeNames", {kMapTypeNames.begin(), kMapTypeNames.end()}},
  };
  // Stops at the first breach, so a second duplicate shows up after the first is mended.
  for (const auto& [table, names] : tables)
    if (std::string breach = Duplicate(table, names); !breach.empty()) return breach;
  return {};
}

// A line's rows follow one another: its stages 0, 1, ... in upgrade order, then its whole-line word,
// and no row of the line anywhere else.
std::string LinesContiguous() {
  // The loop has no step of its own: a row outside a line advances by one, and a line is skipped
  // whole at the bottom.
  for (int row = 0; row < kThingCount;) {
    const Thing& first = kThings[static_cast<std::size_t>(row)].thing;
    if (!IsLine(first)) {
      ++row;
      continue;
    }
    // `end` stops one past the last neighbouring row of the same line. The first row matches
    // itself, so the run has at least one row.
    int end = row;
    while (end < kThingCount && SameLine(kThings[static_cast<std::size_t>(end)].thing, first)) ++end;
    // One row for each stage and one for the whole-line word: the archers, with a unit_count of 3,
    // need exactly 4 rows. This also catches a line split in two, as its first part comes out
    // short.
    if (end - row != first.unit_count + 1) return VocabularyRow(row) + ": the line has " + std::to_string(end - row) + " rows for " + std::to_string(first.unit_count) + " stages";
    // The last row is left out here because it is the whole-line word, checked on its own below.
    for (int r = row; r < end - 1; ++r) {
      const Thing& t = kThings[static_cast<std::size_t>(r)].thing;
      if (t.whole_line || t.stage != r - row) return VocabularyRow(r) + ": not stage " + std::to_string(r - row) + " of its line";
    }
    // The whole-line word carries stage 0, the same as the line's first row, so only whole_line
    // tells the two apart.
    const Thing& whole = kThings[static_cast<std::size_t>(end - 1)].thing;
    if (!whole.whole_line || whole.stage != 0 || !whole.name.ends_with("-line")) return VocabularyRow(end - 1) + ": the line does not end in its whole-line word";
    // Looking forward is enough: a stray row placed before this one would have been met first and
    // reported as a line of the wrong length.
    for (int r = end; r < kThingCount; ++r)
      if (SameLine(kThings[static_cast<std::size_t>(r)].thing, first)) return VocabularyRow(r) + ": a row of the line of " + VocabularyRow(row) + " apart from it";
    // Continue behind the line; its rows have all been checked.
    row = end;
  }
  return {};
}

// Checks each row alone, where LinesContiguous checks how rows stand to one another.
std::string UnitsAndStages() {
  for (int row = 0; row < kThingCount; ++row) {
    const Thing& t = kThings[static_cast<std::size_t>(row)].thing;
    const bool placed = t.kind == ThingKind::Unit || t.kind == ThingKind::Building;
    // A unit or building fills between 1 and kThingUnitSlots slots; any other kind must have
    // exactly 0.
    if (t.unit_count < (placed ? 1 : 0) || t.unit_count > (placed ? kThingUnitSlots : 0)) return VocabularyRow(row) + ": unit_count " + std::to_string(t.unit_count);
    // The stage is an index into the filled slots, so it must be below unit_count: "keep" has 3
    // units and stage 2, which is the slot holding 235. Kinds without units keep stage 0.
    if (t.stage < 0 || (placed && t.stage >= t.unit_count) || (!placed && t.stage != 0)) return VocabularyRow(row) + ": stage " + std::to_string(t.stage);
    // Filled slots come first and the rest are negative. With a unit_count of 3, slots 0 to 2 must
    // hold ids and slots 3 and 4 must not; a gap or a leftover id breaks the rule in either
    // direction.
    for (int slot = 0; slot < kThingUnitSlots; ++slot)
      if ((slot < t.unit_count) != (t.units[static_cast<std::size_t>(slot)] >= 0)) return VocabularyRow(row) + ": unit slot " + std::to_string(slot);
    // Holds both ways: a unit or building word ending in "-line" must be marked, and nothing else
    // may be.
    if (t.whole_line != (placed && t.name.ends_with("-line"))) return VocabularyRow(row) + ": whole_line and the word disagree";
    // Other kinds may carry a tech but need not: "feudal-age" has 1, "ri-deck-guns" has -1.
    if (placed && t.tech != -1) return VocabularyRow(row) + ": a unit or building with a tech";
  }
  return {};
}

std::string SignaturesWellFormed() {
  const std::pair<std::string_view, std::span<const Signature>> tables[] = {{"kFacts", kFacts}, {"kActions", kActions}};
  for (const auto& [table, rows] : tables)
    for (std::size_t id = 0; id < rows.size(); ++id) {
      const Signature& s = rows[id];
      const std::string where = std::string(table) + " " + std::to_string(id) + " (" + std::string(s.name) + ")";
      // Tested before the slots, since the checks below take `count` as the border between used
      // and unused ones.
      if (s.count < 0 || s.count > kMaxParams) return where + ": count " + std::to_string(s.count);
      for (int i = 0; i < kMaxParams; ++i) {
        const Param p = s.params[static_cast<std::size_t>(i)];
        // What an unused slot must hold depends on the count: None when the signature has no
        // arguments, Number otherwise. So "true" has None throughout, while "wood-amount" has
        // RelOp, Number and then Number in each slot left over.
        const Param beyond = s.count == 0 ? Param::None : Param::Number;
        // Relies on None standing after all the real argument kinds in the enum; a kind added
        // behind None would be refused here.
        if (i < s.count && p >= Param::None) return where + ": argument " + std::to_string(i) + " of no known kind";
        if (i >= s.count && p != beyond) return where + ": slot " + std::to_string(i) + " beyond the arguments not cleared";
        // A fact compares what it measures with its last argument: a RelOp stands second-to-last.
        if (i < s.count && p == Param::RelOp && (table == "kActions" || i != s.count - 2)) return where + ": a RelOp out of its place";
      }
    }
  return {};
}

// The alias is a second word for a row that has its own name, so FindStrategic must resolve it
// although no row carries it. Were it also a name in the table, one word would have two meanings.
std::string AliasResolves() {
  if (FindStrategic(kStrategicAlias) != kStrategicAliasOf) return "the alias finds " + std::to_string(FindStrategic(kStrategicAlias));
  // Pins the target by name: if rows are added or moved, the index could still be valid yet point
  // at a different number.
  if (kStrategic[static_cast<std::size_t>(kStrategicAliasOf)].name != "sn-required-forest-tiles") return "the alias points at another number";
  for (const StrategicNumber& s : kStrategic)
    if (s.name == kStrategicAlias) return "the alias is a name of the table too";
  return {};
}

// Variable row i is the "this-" form of wildcard row i; the every- wildcards have none.
std::string VariablesMirrorWildcards() {
  // All the any- rows must come first, as many as there are variables. Rows 0 to 10, any-ally to
  // any-neutral, have a this- form; rows 11 to 15 are the every- words.
  for (std::size_t row = 0; row < kWildcards.size(); ++row) {
    const bool any = kWildcards[row].name.starts_with("any-");
    // This must come before the next check: once it passes, an any- row is known to lie within
    // kVariables and can be indexed there.
    if (any != (row < kVariables.size())) return "wildcard row " + std::to_string(row) + " and the variables disagree";
    if (any && (kVariables[row].name != "this-" + std::string(kWildcards[row].name) || kVariables[row].value != kWildcards[row].value))
      return "variable row " + std::to_string(row) + " is not the this- form of its wildcard";
    // Value and row are the same number, so either can stand for the wildcard.
    if (kWildcards[row].value != static_cast<std::int32_t>(row)) return "wildcard row " + std::to_string(row) + " has another value";
  }
  return {};
}

// Compares addresses first, as equal contents alone would not show that repeated calls share one
// array. The row order matters because a row found by FindThing is used as an index into Table.
std::string TableIsTheThings() {
  const auto& table = Table();
  if (&table != &Table()) return "two calls give two arrays";
  for (int row = 0; row < kThingCount; ++row)
    if (!(table[static_cast<std::size_t>(row)] == kThings[static_cast<std::size_t>(row)].thing)) return "Table differs at " + VocabularyRow(row);
  return {};
}

// Each rule returns an empty string when it holds, or a description of its first breach, which the
// failed comparison then prints. The checks are not fatal, so one broken rule doesn't hide the
// others.
TEST(Vocabulary, Invariants) {
  const std::pair<const char*, std::function<std::string()>> rules[] = {
      {"names are unique within each table", UniqueNames},
      {"a line's rows lie together, stages in order, then its whole-line word", LinesContiguous},
      {"units fill unit_count slots, and every unit and building stage is below unit_count", UnitsAndStages},
      {"every signature's argument kinds are known and its unused slots cleared", SignaturesWellFormed},
      {"the strategic-number alias resolves to its target", AliasResolves},
      {"the variables are the this- forms of the any- wildcards", VariablesMirrorWildcards},
      {"Table holds the things of kThings in row order", TableIsTheThings},
  };
  for (const auto& [rule, breach] : rules) EXPECT_EQ(breach(), "") << rule;
}

// A default Thing has kind Unit but no units, a state UnitsAndStages refuses for a table row, so
// it can't be mistaken for a real one. Absent ids are -1 and not 0.
TEST(Vocabulary, DefaultThingBindsToNothing) {
  const Thing t{};
  EXPECT_EQ(t.name, "");
  EXPECT_EQ(t.kind, ThingKind::Unit);
  EXPECT_EQ(t.units, (std::array<std::int32_t, 5>{-1, -1, -1, -1, -1}));
  EXPECT_EQ(t.unit_count, 0);
  EXPECT_EQ(t.stage, 0);
  EXPECT_FALSE(t.whole_line);
  EXPECT_EQ(t.tech, -1);
}

// A few rows as a script sees them through Table, for where the written tables are not at hand.
TEST(Vocabulary, ThingsThroughTable) {
  struct Case {
    std::string_view word;
    ThingKind kind;
    std::array<std::int32_t, 5> units;
    std::int32_t unit_count, stage;
    bool whole_line;
    std::int32_t tech;
  };
  // The three archer words share one unit list and differ in stage and whole_line alone. The rest
  // take one sample each of a building, a research, an age and a kind that has neither units nor
  // tech.
  const Case cases[] = {
      {"archer", ThingKind::Unit, {4, 24, 492, -1, -1}, 3, 0, false, -1},
      {"arbalest", ThingKind::Unit, {4, 24, 492, -1, -1}, 3, 2, false, -1},
      {"archer-line", ThingKind::Unit, {4, 24, 492, -1, -1}, 3, 0, true, -1},
      {"keep", ThingKind::Building, {79, 234, 235, -1, -1}, 3, 2, false, -1},
      {"ri-deck-guns", ThingKind::Research, {-1, -1, -1, -1, -1}, 0, 0, false, -1},
      {"feudal-age", ThingKind::Age, {-1, -1, -1, -1, -1}, 0, 0, false, 1},
      {"my-unique-unit", ThingKind::MyUniqueUnit, {-1, -1, -1, -1, -1}, 0, 0, false, -1},
  };
  for (const Case& c : cases) {
    const int row = FindThing(c.word);
    // Fatal, because -1 cast to an unsigned index would read far outside the table.
    ASSERT_GE(row, 0) << c.word;
    const Thing& t = Table()[static_cast<std::size_t>(row)];
    EXPECT_EQ(t.name, c.word);
    EXPECT_EQ(t.kind, c.kind) << c.word;
    EXPECT_EQ(t.units, c.units) << c.word;
    EXPECT_EQ(t.unit_count, c.unit_count) << c.word;
    EXPECT_EQ(t.stage, c.stage) << c.word;
    EXPECT_EQ(t.whole_line, c.whole_line) << c.word;
    EXPECT_EQ(t.tech, c.tech) << c.word;
  }
}

TEST(Vocabulary, SignaturesOfKeywords) {
  using P = Param;
  struct Case {
    // Selects the table to search, facts or actions; the two number their rows separately, so an
    // id means nothing without it.
    bool fact;
    std::string_view name;
    std::vector<Param> params;
  };
  // Covers the empty signature, a RelOp in second-to-last place behind zero, one or two other
  // arguments, and words that take no RelOp at all.
  const Case cases[] = {
      {true, "true", {}}, {true, "wood-amount", {P::RelOp, P::Number}},
      {true, "players-building-type-count", {P::Player, P::Building, P::RelOp, P::Number}},
      {true, "can-build-wall", {P::Number, P::WallType}}, {true, "can-afford-complete-wall", {P::Number, P::WallType}},
      {true, "can-build-gate", {P::Number}}, {true, "strategic-number", {P::StrategicNumber, P::RelOp, P::Number}},
      {false, "do-nothing", {}}, {false, "build-wall", {P::Number, P::WallType}},
      {false, "set-strategic-number", {P::StrategicNumber, P::Number}},
      {false, "tribute-to-player", {P::Player, P::Resource, P::Number}},
  };
  for (const Case& c : cases) {
    const int id = c.fact ? FindFact(c.name) : FindAction(c.name);
    ASSERT_GE(id, 0) << c.name;
    // The spans give both branches of the conditional one type, whatever the lengths of the two
    // tables.
    const Signature& s = (c.fact ? std::span<const Signature>(kFacts) : std::span<const Signature>(kActions))[static_cast<std::size_t>(id)];
    EXPECT_EQ(s.count, static_cast<std::int32_t>(c.params.size())) << c.name;
    // Takes just the first `count` slots; the filler behind them is checked by
    // SignaturesWellFormed.
    EXPECT_EQ(std::vector<Param>(s.params.begin(), s.params.begin() + s.count), c.params) << c.name;
  }
}

// ---- Lookups --------------------------------------------------------------------------------------

constexpr std::int32_t kUntouched = 1234;

// Lookup's answer, -1 when it finds nothing and leaves its output alone, -99 when it writes anyway.
std::int32_t Looked(const std::array<Word, 5>& table, std::string_view word) {
  // The output starts at a value that no case expects, which shows whether a failed lookup wrote
  // to it. "imperial" leaves 1234 in place and gives -1; had it been overwritten, the answer would
  // be -99, which no case expects either.
  std::int32_t out = kUntouched;
  if (Lookup(table, word, out)) return out;
  return out == kUntouched ? -1 : -99;
}

// Gives the value stored in the row and not the row itself. The two can differ where several words
// share a value, as with the civilisations.
std::int32_t ValueIn(std::span<const Word> table, std::string_view word) {
  const int row = FindWord(table, word);
  return row < 0 ? -1 : table[static_cast<std::size_t>(row)].value;
}

// What `word` gives where the compiler would look it up: a row, an id or a value; -1 for nothing.
std::int32_t Find(std::string_view where, std::string_view word) {
  if (where == "thing") return FindThing(word);
  if (where == "fact") return FindFact(word);
  if (where == "action") return FindAction(word);
  if (where == "sn") return FindStrategic(word);
  // Here -1 has two meanings, as it can also be a real default: sn-maximum-stone-drop-distance
  // gives -1 although it exists. The "sn" case that finds it in row 129 tells the two apart.
  if (where == "sn default") return FindStrategic(word) < 0 ? -1 : kStrategic[static_cast<std::size_t>(FindStrategic(word))].value;
  if (where == "age") return Looked(kAges, word);
  if (where == "difficulty") return Looked(kDifficulties, word);
  if (where == "victory") return Looked(kVictoryConditions, word);
  if (where == "civ") return ValueIn(kCivs, word);
  if (where == "map type") return FindWord(kMapTypeNames, word);
  if (where == "wildcard") return ValueIn(kWildcards, word);
  if (where == "variable") return ValueIn(kVariables, word);
  if (where == "relop") return ValueIn(kRelOps, word);
  if (where == "logic") return ValueIn(kLogic, word);
  // A misspelt table name fails outright, so it can't pass as a word that wasn't found; -2 is not
  // an expected answer in any case.
  ADD_FAILURE() << "no table " << where;
  return -2;
}

TEST(Vocabulary, Lookups) {
  struct Case {
    std::string_view where, word;
    std::int32_t expected;
  };
  // Expected rows fix the order of the tables, so an inserted row shows up here. The -1 cases show
  // that words match exactly: no change of case, no trailing space, no shortened word, and no word
  // of another table, such as "and" among the facts. Synonyms meet in one answer, as "<=" and
  // "less-or-equal" both give 1.
  const Case cases[] = {
      {"thing", "archery-range", 0}, {"thing", "ri-stonecutting", 244}, {"thing", "watch-tower-line", 11},
      {"thing", "gate", 24}, {"thing", "monastery", 17}, {"thing", "mining-camp", 16},
      {"thing", "ri-deck-guns", 186}, {"thing", "my-unique-unit-upgrade", 136},
      {"thing", "", -1}, {"thing", "Archery-range", -1}, {"thing", "archery-range ", -1}, {"thing", "archery", -1},
      {"fact", "true", 0}, {"fact", "false", 1}, {"fact", "wood-amount", 106}, {"fact", "food-amount", 49},
      {"fact", "Food-amount", -1}, {"fact", "and", -1}, {"fact", "do-nothing", -1},
      {"action", "do-nothing", 0}, {"action", "chat-local-to-self", 13}, {"action", "tribute-to-player", 53},
      {"action", "Train", -1}, {"action", "true", -1},
      {"sn", "sn-percent-civilian-explorers", 0}, {"sn", "sn-maximum-stone-drop-distance", 129},
      {"sn", "sn-required-forest-tiles", 97}, {"sn", "sn-minimum-forest-tiles", 97},
      {"sn", "SN-percent-civilian-explorers", -1}, {"sn", "sn-Percent-Civilian-Explorers", -1},
      {"sn", "percent-civilian-explorers", -1}, {"sn", "sn-minimum-forest-tiles ", -1},
      {"sn default", "sn-percent-civilian-explorers", 34}, {"sn default", "sn-maximum-stone-drop-distance", -1},
      {"sn default", "sn-minimum-forest-tiles", 10},
      {"age", "imperial-age", 3}, {"age", "post-imperial-age", 4}, {"age", "dark-age", 0},
      {"age", "IMPERIAL-AGE", -1}, {"age", "imperial", -1}, {"age", "", -1},
      {"difficulty", "hardest", 0}, {"difficulty", "easiest", 4}, {"difficulty", "Easy", -1},
      {"victory", "time-limit", 2}, {"victory", "custom", 4}, {"victory", "Time-limit", -1},
      {"civ", "briton", 1}, {"civ", "british", 1}, {"civ", "french", 2}, {"civ", "german", 4},
      {"civ", "celtic", 13}, {"civ", "French", -1}, {"civ", "gaia", -1},
      {"map type", "arabia", 0}, {"map type", "scenario-map", 15}, {"map type", "Arabia", -1},
      {"wildcard", "any-ally", 0}, {"wildcard", "any-neutral", 10}, {"wildcard", "every-ally", 11},
      {"wildcard", "every-neutral", 15}, {"wildcard", "this-any-ally", -1},
      {"variable", "this-any-ally", 0}, {"variable", "this-any-neutral", 10},
      {"variable", "this-every-ally", -1}, {"variable", "any-ally", -1},
      {"relop", "<", 0}, {"relop", "<=", 1}, {"relop", "less-or-equal", 1}, {"relop", "!=", 5},
      {"relop", "not-equal", 5}, {"relop", "=<", -1}, {"relop", "<>", -1}, {"relop", "Less-than", -1},
      {"logic", "and", 0}, {"logic", "xor", 5}, {"logic", "AND", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(c.where, c.word), c.expected) << c.where << " \"" << c.word << "\"";
}

TEST(Vocabulary, CivSymbols) {
  // Civilisation 0 has a symbol but no word: "gaia" is not found in kCivs.
  EXPECT_EQ(CivSymbol(0), "GAIA");
  EXPECT_EQ(CivSymbol(ValueIn(kCivs, "british")), "BRITON-CIV");
  EXPECT_EQ(CivSymbol(13), "CELTIC-CIV");
  // 14 and -1 lie just outside the range of 0 to 13; the two extremes would expose a bounds check
  // whose arithmetic overflows.
  for (std::int32_t outside : {14, -1, INT32_MIN, INT32_MAX}) EXPECT_EQ(CivSymbol(outside), "") << outside;
}

TEST(Vocabulary, Compare) {
  struct Case {
    std::int32_t left;
    // Kept as a raw byte so that the cases can also pass numbers that stand for no operator.
    std::uint8_t op;
    std::int32_t right;
    bool expected;
  };
  // Operators 0 to 5 are <, <=, >, >=, == and !=. The pair of extremes rules out comparing by
  // subtraction: INT32_MIN - INT32_MAX doesn't fit, and wrapped to 32 bits it would be 1, making
  // the smaller number look greater. Operators 6 and 255 are unknown and give false whether left
  // is less, greater or equal.
  const Case cases[] = {
      {5, 1, 5, true}, {5, 0, 5, false}, {4, 0, 5, true}, {-3, 2, -4, true}, {-4, 2, -3, false},
      {5, 3, 5, true}, {4, 3, 5, false}, {7, 4, 7, true}, {7, 4, 8, false}, {7, 5, 8, true}, {7, 5, 7, false},
      {INT32_MIN, 0, INT32_MAX, true}, {INT32_MAX, 2, INT32_MIN, true},
      {1, 6, 2, false}, {2, 6, 1, false}, {1, 6, 1, false}, {1, 255, 1, false},
  };
  // The operator is printed as an int because a std::uint8_t would be streamed as a character.
  for (const Case& c : cases)
    EXPECT_EQ(Compare(c.left, static_cast<RelOp>(c.op), c.right), c.expected)
        << c.left << " op " << int(c.op) << " " << c.right;
}

} // namespace
