// The standard scripts of the sample data, read out of the game-data archive that the build packed, and
// compiled the ways a game chooses them: for every civilisation, for every difficulty, map, team lock
// and load-random roll, under death match and regicide. Each must load cleanly from "randomgame" with
// enough rules, and its conditional loads must follow the setup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/script/Standard.h"
#include "ai/script/Words.h"
#include "core/GameSetup.h"
#include "core/Random.h"
#include "platform/Drs.h"

namespace {

namespace fs = std::filesystem;
using AI::Script::Program;
using Strings = std::vector<std::string>;

// Every seat of every game setup plays on at least this many rules of the standard scripts.
constexpr std::size_t kEnoughRules = 400;

const std::string kArchive = std::string(FM_SAMPLES_DIR) + "/assets/original/Data/gamedata.drs";
const std::string kSources = std::string(FM_SOURCE_DIR) + "/assets/ai_scripts/";

// The packed archive, opened once for the whole suite.
class SampleScripts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    archive_ = new HAL::DrsArchive;
    opened_ = HAL::DrsOpen(kArchive, *archive_);
  }
  static void TearDownTestSuite() {
    delete archive_;
    archive_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(opened_) << kArchive; }

  static AI::IdReader Ids() {
    return [](std::uint32_t id, std::string& text) { return HAL::DrsReadText(*archive_, id, text); };
  }

  // A game's setup with seat 1 a computer.
  static Core::GameSetup ComputerSeat() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].computer = true;
    return setup;
  }

  // Seat 1's standard script as a game compiles it, its generator seeded from the setup.
  static Program Load(const Core::GameSetup& setup) {
    Core::Random random(setup.seed == 0 ? 1 : setup.seed);
    return AI::Load(setup, 1, random, Ids());
  }

  // "randomgame" with exactly `symbols`, no constants, and every load-random rolling `roll`.
  static Program WithSymbols(const Strings& symbols, int roll) {
    AI::Script::Environment env;
    env.symbols = symbols;
    env.read = AI::NameReader(Ids());
    env.random = [roll] { return roll; };
    return AI::Script::Compile("randomgame", env);
  }

  static HAL::DrsArchive* archive_;
  static bool opened_;
};

HAL::DrsArchive* SampleScripts::archive_ = nullptr;
bool SampleScripts::opened_ = false;

bool Loaded(const Program& p, const std::string& file) {
  return std::find(p.files.begin(), p.files.end(), file) != p.files.end();
}

// A clean standard load: no error, started at randomgame, enough rules, and a program that holds the
// invariants of a compile.
void ExpectClean(const Program& p, const std::string& situation) {
  EXPECT_TRUE(p.errors.empty()) << situation << ": " << p.errors.front();
  ASSERT_FALSE(p.files.empty()) << situation;
  EXPECT_EQ(p.files.front(), "randomgame") << situation;
  EXPECT_GE(p.rules.size(), kEnoughRules) << situation;
  EXPECT_EQ(AI::Script::Check(p), "") << situation;
}

std::string Hyphenated(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), ' ', '-');
  return out;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(SampleScripts, EveryBuiltInNameIsPackedUnderItsIdFromItsOwnFile) {
  for (std::size_t row = 0; row < AI::kFiles.size(); ++row) {
    const std::uint32_t id = AI::kFirstScriptId + static_cast<std::uint32_t>(row);
    const std::string source = kSources + std::to_string(id) + "-" + Hyphenated(AI::kFiles[row]) + ".per";
    ASSERT_TRUE(fs::exists(source)) << AI::kFiles[row] << " has no file " << source;
    std::string text;
    ASSERT_TRUE(HAL::DrsReadText(*archive_, id, text)) << AI::kFiles[row] << " is not packed under " << id;
    EXPECT_EQ(text, FileText(source)) << AI::kFiles[row];
  }
  // Nothing else lies among the scripts: a stray file would be packed under an id no name reaches.
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(kSources)) files += e.path().extension() == ".per";
  EXPECT_EQ(files, AI::kFiles.size());
}

TEST_F(SampleScripts, EveryCivilisationLoadsCleanly) {
  Core::GameSetup setup = ComputerSeat();
  for (std::int32_t civ = 1; civ <= 13; ++civ) {
    setup.players[1].civilisation = civ;
    ExpectClean(Load(setup), "civilisation " + std::to_string(civ));
  }
}

// Sixty ways a game can draw the random loads: difficulty, teams locked or not, and the roll.
TEST_F(SampleScripts, EveryRandomLoadCompilesCleanly) {
  Core::GameSetup setup = ComputerSeat();
  setup.players[1].civilisation = 13;
  int compiles = 0;
  for (std::int32_t difficulty = 0; difficulty <= 4; ++difficulty)
    for (int locked : {0, 1})
      for (int roll : {0, 12, 22, 27, 40, 95}) {
        Core::GameSetup copy = setup;
        copy.difficulty = difficulty;
        copy.lock_teams = static_cast<std::uint8_t>(locked);
        const Program p = WithSymbols(AI::Symbols(copy, 1), roll);
        ExpectClean(p, "difficulty " + std::to_string(difficulty) + ", teams locked " + std::to_string(locked) +
                           ", roll " + std::to_string(roll));
        ++compiles;
      }
  EXPECT_EQ(compiles, 60);
}

TEST_F(SampleScripts, EachCivilisationSymbolAddsRulesOfItsOwn) {
  Core::GameSetup setup = ComputerSeat();
  for (std::int32_t civ = 1; civ <= 13; ++civ) {
    setup.players[1].civilisation = civ;
    Strings symbols = AI::Symbols(setup, 1);
    ASSERT_EQ(symbols.back(), AI::Lang::CivSymbol(civ));
    const std::size_t with = WithSymbols(symbols, 0).rules.size();
    symbols.pop_back();
    const std::size_t without = WithSymbols(symbols, 0).rules.size();
    EXPECT_LT(without, with) << AI::Lang::CivSymbol(civ);
  }
}

TEST_F(SampleScripts, TheDifficultyDecidesTheMarketAndTheRuleCount) {
  struct Case {
    std::int32_t difficulty;
    bool market;
  };
  Core::GameSetup setup = ComputerSeat();
  setup.players[1].civilisation = 1;
  std::vector<std::size_t> rules;
  for (const Case& c : std::vector<Case>{{0, true}, {1, true}, {2, true}, {3, true}, {4, false}}) {
    setup.difficulty = c.difficulty;
    const Program p = Load(setup);
    ExpectClean(p, "difficulty " + std::to_string(c.difficulty));
    EXPECT_EQ(Loaded(p, "quillane market"), c.market) << "difficulty " << c.difficulty;
    rules.push_back(p.rules.size());
  }
  EXPECT_LT(rules.back(), rules.front()) << "the easiest player reads no fewer rules than the hardest";
}

TEST_F(SampleScripts, TheMapDecidesTheFishingFleet) {
  const std::set<std::string> land = {"arabia", "black-forest", "fortress", "gold-rush", "highland"};
  Core::GameSetup setup = ComputerSeat();
  setup.difficulty = 0;
  for (std::size_t row = 0; row + 1 < AI::Lang::kMapTypeNames.size(); ++row) {
    const std::string map(AI::Lang::kMapTypeNames[row]);
    setup.map_script = map;
    const Program p = Load(setup);
    ExpectClean(p, map);
    EXPECT_EQ(Loaded(p, "quillane fishboat"), land.count(map) == 0) << map;
  }
  // A map script the scripts know no word for plays as land.
  setup.map_script = "Sample Script";
  const Program unknown = Load(setup);
  ExpectClean(unknown, setup.map_script);
  EXPECT_FALSE(Loaded(unknown, "quillane fishboat"));
}

TEST_F(SampleScripts, DeathMatchAndRegicideLoadTheirOwnRules) {
  Core::GameSetup setup = ComputerSeat();
  const std::size_t plain = Load(setup).rules.size();

  setup.death_match = 1;
  setup.starting_resources = 4;
  const Program death_match = Load(setup);
  ExpectClean(death_match, "death match");
  EXPECT_TRUE(Loaded(death_match, "quillane deathmatch"));
  EXPECT_GT(death_match.rules.size(), plain);
  EXPECT_FALSE(Loaded(Load(ComputerSeat()), "quillane deathmatch"));

  setup.death_match = 0;
  setup.starting_resources = 0;
  setup.regicide = 1;
  const Program regicide = Load(setup);
  ExpectClean(regicide, "regicide");
  EXPECT_GT(regicide.rules.size(), plain);
  EXPECT_FALSE(Loaded(regicide, "quillane deathmatch"));
}

// No script is dead weight: across the difficulties, a water map of each kind, death match and the
// rolls of the load-randoms, every built-in file is loaded by some game, and always cleanly.
TEST_F(SampleScripts, EveryBuiltInFileIsLoadedBySomeGame) {
  std::set<std::string> seen;
  Core::GameSetup base = ComputerSeat();
  base.death_match = 1;
  base.starting_resources = 4;
  for (const char* map : {"Arabia", "Coastal", "Islands"})
    for (std::int32_t difficulty : {0, 4})
      for (int roll = 0; roll < 100; roll += 10) {
        Core::GameSetup copy = base;
        copy.map_script = map;
        copy.difficulty = difficulty;
        const Program p = WithSymbols(AI::Symbols(copy, 1), roll);
        ExpectClean(p, std::string(map) + ", roll " + std::to_string(roll));
        seen.insert(p.files.begin(), p.files.end());
      }
  for (std::string_view name : AI::kFiles) EXPECT_EQ(seen.count(std::string(name)), 1u) << name << " is never loaded";
}

// The population names are written for a cap of 200 and follow a larger one.
TEST_F(SampleScripts, ThePopulationConstantsFollowTheCap) {
  Core::GameSetup setup = ComputerSeat();
  const Program written = Load(setup);  // the default cap, below 200: nothing scales
  setup.population_limit = 400;
  const Program at400 = Load(setup);
  ExpectClean(at400, "a cap of 400");
  const auto value = [](const Program& p, std::string_view name) {
    for (const auto& [n, v] : p.named_constants)
      if (n == name) return v;
    return -1;
  };
  for (std::string_view name : AI::kPopulationConstants) {
    ASSERT_GT(value(written, name), 0) << name << " is not defined";
    EXPECT_EQ(value(at400, name), 2 * value(written, name)) << name;
  }
}

} // namespace
