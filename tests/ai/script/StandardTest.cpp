// The standard scripts: built-in names and ids, a seat's symbols, the population scaling and the
// compile of a seat's "randomgame" through an in-memory archive of texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ai/script/Standard.h"
#include "core/GameSetup.h"
#include "core/Random.h"
#include "tests/ai/script/Scripts.h"

namespace {

using AI::Script::Program;
using Strings = std::vector<std::string>;

// The match ignores case but is otherwise exact: an extension, a trailing space or an empty name
// gives 0, the answer for "not a built-in". "scenario" gives 0 too, because its text comes from
// the map and not from the standard files.
TEST(StandardFiles, NamesGiveTheirIdsWhateverTheirCapitals) {
  struct Case {
    const char* name;
    std::int32_t id;
  };
  for (const Case& c : std::vector<Case>{{"randomgame", 60026}, {"RandomGame", 60026}, {"AI Quillane Rules", 60001},
                                         {"quillane constants", 60027}, {"quillane rush", 60025},
                                         {"randomgame.ai", 0}, {"randomgame ", 0}, {"", 0}, {"scenario", 0}})
    EXPECT_EQ(AI::FileId(c.name), c.id) << c.name;
  // A file's id is 60001 plus its row, so the order of kFiles is part of the contract:
  // "randomgame" at 60026 has to stay in row 25. A row inserted before it would shift its id and
  // the ids of all rows after it.
  for (std::size_t row = 0; row < AI::kFiles.size(); ++row)
    EXPECT_EQ(AI::FileId(AI::kFiles[row]), static_cast<std::int32_t>(60001 + row));
}

// A change of the default setup, the seat, and the symbols they give.
struct SymbolCase {
  const char* situation;
  // A plain function pointer is enough because the lambdas in kSymbols capture nothing.
  void (*change)(Core::GameSetup&);
  std::uint8_t seat;
  Strings symbols;
};

// The helpers below address this list by position: 0 difficulty, 1 map, 2 size, 3 population cap,
// 4 age, 5 resources, 6 victory, 7 teams, 8 civilisation. Reordering it means renumbering the rows
// of kSymbols. It must also stay defined above kSymbols, whose initialiser copies it while the
// program starts.
const Strings kDefault = {"DIFFICULTY-EASY", "ARABIA-MAP", "TINY-MAP", "POPULATION-CAP-75", "DARK-AGE-START",
                          "LOW-RESOURCES-START", "VICTORY-STANDARD", "TEAMS-LOCKED", "TEUTONIC-CIV"};

// The index is not checked, so `at` must be below 9.
Strings Replaced(std::size_t at, const std::string& symbol) {
  Strings s = kDefault;
  s[at] = symbol;
  return s;
}

// The symbols after `at` move up one place, so the expected list has no gap where a setup value
// gives no symbol.
Strings Without(std::size_t at) {
  Strings s = kDefault;
  s.erase(s.begin() + static_cast<std::ptrdiff_t>(at));
  return s;
}

// The new symbol goes in front of the one now at `at`: Inserted(6, "REGICIDE") puts it between
// LOW-RESOURCES-START and VICTORY-STANDARD.
Strings Inserted(std::size_t at, const std::string& symbol) {
  Strings s = kDefault;
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), symbol);
  return s;
}

// Values out of range end in different ways. Difficulty and age go to the nearest end (7 gives
// EASIEST, -2 HARDEST, age 9 POST-IMPERIAL), and a cap of 250 gives 200. An unknown map or a size
// of 150 tiles drops its symbol. An unknown victory counts as standard. A civilisation or seat
// without a symbol leaves an empty string in its place. A death match takes the place of the
// resources symbol, even with high resources set.
const std::vector<SymbolCase> kSymbols = {
    {"the default setup", [](Core::GameSetup&) {}, 1, kDefault},
    {"difficulty 7", [](Core::GameSetup& s) { s.difficulty = 7; }, 1, Replaced(0, "DIFFICULTY-EASIEST")},
    {"difficulty -2", [](Core::GameSetup& s) { s.difficulty = -2; }, 1, Replaced(0, "DIFFICULTY-HARDEST")},
    {"a map name with capitals and spaces", [](Core::GameSetup& s) { s.map_script = "BLACK forest"; }, 1,
     Replaced(1, "BLACK-FOREST-MAP")},
    {"team islands is not islands", [](Core::GameSetup& s) { s.map_script = "Team Islands"; }, 1,
     Replaced(1, "TEAM-ISLANDS-MAP")},
    {"an unknown map", [](Core::GameSetup& s) { s.map_script = "Nowhere"; }, 1, Without(1)},
    {"a giant map", [](Core::GameSetup& s) { s.map_tiles = 240; }, 1, Replaced(2, "GIANT-MAP")},
    {"150 tiles", [](Core::GameSetup& s) { s.map_tiles = 150; }, 1, Without(2)},
    {"a cap of 250", [](Core::GameSetup& s) { s.population_limit = 250; }, 1, Replaced(3, "POPULATION-CAP-200")},
    {"the imperial age", [](Core::GameSetup& s) { s.starting_age = 3; }, 1, Replaced(4, "IMPERIAL-AGE-START")},
    {"an age past the last", [](Core::GameSetup& s) { s.starting_age = 9; }, 1, Replaced(4, "POST-IMPERIAL-AGE-START")},
    {"medium resources", [](Core::GameSetup& s) { s.starting_resources = 2; }, 1, Replaced(5, "MEDIUM-RESOURCES-START")},
    {"high resources", [](Core::GameSetup& s) { s.starting_resources = 3; }, 1, Replaced(5, "HIGH-RESOURCES-START")},
    {"a death match", [](Core::GameSetup& s) { s.death_match = 1, s.starting_resources = 3; }, 1,
     Replaced(5, "DEATH-MATCH")},
    {"regicide", [](Core::GameSetup& s) { s.regicide = 1; }, 1, Inserted(6, "REGICIDE")},
    {"conquest", [](Core::GameSetup& s) { s.victory_kind = Core::VictoryKind::Conquest; }, 1,
     Replaced(6, "VICTORY-CONQUEST")},
    {"a time limit", [](Core::GameSetup& s) { s.victory_kind = Core::VictoryKind::TimeLimit; }, 1,
     Replaced(6, "VICTORY-TIME-LIMIT")},
    {"score", [](Core::GameSetup& s) { s.victory_kind = Core::VictoryKind::Score; }, 1, Replaced(6, "VICTORY-SCORE")},
    {"custom", [](Core::GameSetup& s) { s.victory_kind = Core::VictoryKind::Custom; }, 1,
     Replaced(6, "VICTORY-CUSTOM")},
    {"an unknown victory", [](Core::GameSetup& s) { s.victory_kind = static_cast<Core::VictoryKind>(9); }, 1, kDefault},
    {"teams unlocked", [](Core::GameSetup& s) { s.lock_teams = 0; }, 1, Without(7)},
    {"seat 2", [](Core::GameSetup&) {}, 2, Replaced(8, "FRANKISH-CIV")},
    {"nature's seat", [](Core::GameSetup&) {}, 0, Replaced(8, "GAIA")},
    {"civ 14", [](Core::GameSetup& s) { s.players[1].civilisation = 14; }, 1, Replaced(8, "")},
    {"civ -1", [](Core::GameSetup& s) { s.players[1].civilisation = -1; }, 1, Replaced(8, "")},
    {"a seat past the slots", [](Core::GameSetup&) {}, 9, Replaced(8, "")},
};

TEST(StandardSymbols, FollowTheSetupInTheirOrder) {
  for (const SymbolCase& c : kSymbols) {
    // Each case starts from a fresh default, so a change made by one row can't leak into the next.
    Core::GameSetup setup = Core::DefaultSetup();
    c.change(setup);
    // Whole lists are compared, so a symbol that is right but out of order fails as well.
    EXPECT_EQ(AI::Symbols(setup, c.seat), c.symbols) << c.situation;
  }
}

// Texts by id; the standard script loads the constants by name and one of two files at random.
using Archive = std::map<std::uint32_t, std::string>;

// The reader keeps a reference to the archive, not a copy, so the archive must outlive it; a
// temporary would dangle. An id that isn't there returns false and leaves `text` alone.
AI::IdReader ReaderOf(const Archive& archive) {
  return [&archive](std::uint32_t id, std::string& text) {
    const auto it = archive.find(id);
    if (it == archive.end()) return false;
    text = it->second;
    return true;
  };
}

// Both files that load-random can pick hold one rule, so the rule count is the same whichever is
// rolled. The constants file defines my-player-number on purpose, to collide with the seat's own
// constant, and 60016 loads "scenario", which the standard reader can't supply.
const Archive kArchive = {
    {60026, "(load \"quillane constants\")\n(load-random 50 \"quillane rush\" \"Quillane Wonder\")\n"
            "(defconst pop-cap 100)\n(defconst other 100)\n(defrule (true) => (do-nothing))\n"},
    {60027, "(defconst unit-max 40)\n(defconst my-player-number 7)\n"},
    {60025, "(defrule (true) => (resign))\n"},
    {60016, "(defrule (false) => (resign))\n(load \"scenario\")\n"},
};

TEST(StandardLoad, CompilesRandomgameWithTheSeatsConstantsAndOneRollAConditional) {
  Core::GameSetup setup = Core::DefaultSetup();
  setup.population_limit = 300;
  Core::Random random(12345);
  // The copy has to be taken before Load advances `random`; it then predicts the roll that Load
  // will make.
  Core::Random expected = random;
  const std::uint32_t roll = expected.NextInt(100);
  const Program p = AI::Load(setup, 2, random, ReaderOf(kArchive));
  EXPECT_EQ(AI::Script::Check(p), "");
  EXPECT_EQ(random, expected);  // one load-random, one step
  // The first file has 50 chances in 100, so rolls 0 to 49 pick it and the rest pick the second.
  const std::string picked = roll < 50 ? "quillane rush" : "Quillane Wonder";
  EXPECT_EQ(p.files, (Strings{"randomgame", "quillane constants", picked}));
  // One rule comes from "randomgame" itself and one from the file picked.
  EXPECT_EQ(p.rules.size(), 2u);
  // The seat's two constants come first, so the script's later my-player-number of 7 loses to 2. A
  // cap of 300 scales by 300 / 200: unit-max 40 becomes 60 and pop-cap 100 becomes 150. "other"
  // also starts at 100 but stays there, so scaling goes by name and not by value.
  EXPECT_EQ(p.named_constants, (std::vector<std::pair<std::string, std::int32_t>>{
                                   {"my-player-number", 2}, {"my-civ", 2}, {"unit-max", 60}, {"pop-cap", 150},
                                   {"other", 100}}));
  Strings errors = {"quillane constants:2: ERR2012: Constant Already Defined: my-player-number"};
  // The failed load is reported but does not stop the compile: the rule above it in the same file
  // still counts among the two.
  if (picked == "Quillane Wonder") errors.push_back("Quillane Wonder:2: ERR5001: File open failed: scenario");
  EXPECT_EQ(p.errors, errors);
}

// With the texts of the test before, a cap of 200 leaves unit-max and pop-cap as written, 40 and
// 100.
TEST(StandardLoad, ACapOf200ScalesNothing) {
  Core::GameSetup setup = Core::DefaultSetup();
  setup.population_limit = 200;
  Core::Random random(7);
  const Program p = AI::Load(setup, 1, random, ReaderOf(kArchive));
  // A fatal check, since the next lines index up to 3 and would read past the end of a shorter
  // list.
  ASSERT_GE(p.named_constants.size(), 4u);
  EXPECT_EQ(p.named_constants[2], (std::pair<std::string, std::int32_t>{"unit-max", 40}));
  EXPECT_EQ(p.named_constants[3], (std::pair<std::string, std::int32_t>{"pop-cap", 100}));
}

TEST(StandardLoad, AnUnreadableScriptGivesNoRulesAndItsTwoErrors) {
  Core::Random random(1);
  for (const AI::IdReader& ids : {AI::IdReader{}, AI::IdReader([](std::uint32_t, std::string&) { return false; })}) {
    const Program p = AI::Load(Core::DefaultSetup(), 1, random, ids);
    EXPECT_TRUE(p.rules.empty());
    EXPECT_EQ(p.errors, (Strings{":0: ERR5001: File open failed: randomgame", "randomgame: ERR8001: No rules"}));
  }
  // The generator is shared by both passes, so equality with a fresh one of the same seed shows
  // that neither drew a number.
  EXPECT_EQ(random, Core::Random(1));
}

TEST(StandardReaders, AScenarioScriptLoadsBuiltInsButTheStandardReaderHasNoScenario) {
  AI::Script::Environment env;
  // The built-in is asked for in capitals and still found, while the program's file list keeps the
  // name as the script wrote it.
  env.read = AI::ScenarioReader("(load \"QUILLANE RUSH\")\n(defrule (true) => (resign))", ReaderOf(kArchive));
  const Program p = ScriptTests::Compiled("scenario", env);
  EXPECT_EQ(p.files, (Strings{"scenario", "QUILLANE RUSH"}));
  EXPECT_EQ(p.rules.size(), 2u);
  EXPECT_TRUE(p.errors.empty());
  std::string text;
  EXPECT_FALSE(AI::NameReader(ReaderOf(kArchive))("scenario", text));
  // Unlike the built-in names, "scenario" must match in case as well.
  EXPECT_FALSE(AI::ScenarioReader("x", ReaderOf(kArchive))("Scenario", text));
  EXPECT_TRUE(AI::ScenarioReader("x", ReaderOf(kArchive))("scenario", text));
  EXPECT_EQ(text, "x");
}

} // namespace
