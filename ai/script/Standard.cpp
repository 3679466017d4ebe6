/*
 * Turns a game set-up and a seat into the compiled standard script for that seat. Load gathers
 * symbols, constants, population scaling, a file reader and a roll source into one
 * Script::Environment, then hands it to Script::Compile with the script's name. Requests for files
 * go through NameReader, where FileId turns a name into an archive id for the caller's IdReader.
 * The helpers keep no state of their own, but the caller's Random is shared by reference, so the
 * order in which seats are loaded can affect their rolls.
 */
#include "ai/script/Standard.h"

#include "ai/script/Words.h"

#include <algorithm>

namespace AI {

namespace {

// Index 0 is the hardest, so a larger difficulty value picks an easier symbol.
inline constexpr std::array<std::string_view, 5> kDifficulty{{
    "DIFFICULTY-HARDEST", "DIFFICULTY-HARD", "DIFFICULTY-MODERATE", "DIFFICULTY-EASY", "DIFFICULTY-EASIEST",
}};

inline constexpr std::array<std::string_view, 5> kStandardAges{{
    "DARK-AGE-START", "FEUDAL-AGE-START", "CASTLE-AGE-START", "IMPERIAL-AGE-START", "POST-IMPERIAL-AGE-START",
}};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The ASCII letters of `text`, lower-cased; everything else dropped.
std::string Letters(std::string_view text) {
  std::string out;
  for (char c : text)
    if (Letter(c)) out += Lower(c);
  return out;
}

std::string UpperMap(std::string_view word) {
  std::string out;
  for (char c : word) out += Upper(c);
  return out + "-MAP";
}

// Keeps an index inside the two five-entry tables: -3 gives 0 and 9 gives 4.
std::size_t Clamped(std::int32_t value) { return static_cast<std::size_t>(std::clamp(value, 0, 4)); }

std::int32_t CivOf(const Core::GameSetup& setup, std::uint8_t seat) {
  return seat < setup.players.size() ? setup.players[seat].civilisation : -1;
}

// From a cap above 200 on, the population constants follow the cap; below, nothing scales.
void ScalePopulation(const Core::GameSetup& setup, Script::Environment& env) {
  if (setup.population_limit <= 200) return;
  env.scaled.assign(kPopulationConstants.begin(), kPopulationConstants.end());
  // The ratio stays a fraction: a cap of 250 is passed on as 250 over 200.
  env.scale_numerator = setup.population_limit;
  env.scale_denominator = 200;
}

} // namespace

std::int32_t FileId(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) c = Lower(c);
  // "RandomGame" is lowered first, then matches row 25 and gives 60026.
  for (std::size_t row = 0; row < kFiles.size(); ++row)
    if (kFiles[row] == lowered) return static_cast<std::int32_t>(kFirstScriptId + row);
  return 0;
}

std::vector<std::string> Symbols(const Core::GameSetup& setup, std::uint8_t seat) {
  std::vector<std::string> symbols;
  symbols.emplace_back(kDifficulty[Clamped(setup.difficulty)]);
  // Both sides are reduced to letters, so case, spaces and hyphens cannot prevent a match, while
  // the symbol itself is built from the table's word.
  const std::string map = Letters(setup.map_script);
  for (std::string_view word : Lang::kMapTypeNames)
    if (Letters(word) == map) symbols.push_back(UpperMap(word));
  for (const Core::MapSize& size : Core::kMapSizes)
    if (size.tiles == setup.map_tiles) symbols.push_back(UpperMap(size.name));
  symbols.push_back("POPULATION-CAP-" + std::to_string(std::min(setup.population_limit, 200)));
  symbols.emplace_back(kStandardAges[Clamped(setup.starting_age)]);
  // A death match hides the starting resources, since exactly one symbol comes from this chain.
  if (setup.death_match) symbols.emplace_back("DEATH-MATCH");
  else if (setup.starting_resources == 2) symbols.emplace_back("MEDIUM-RESOURCES-START");
  else if (setup.starting_resources == 3) symbols.emplace_back("HIGH-RESOURCES-START");
  else symbols.emplace_back("LOW-RESOURCES-START");
  if (setup.regicide) symbols.emplace_back("REGICIDE");
  switch (setup.victory_kind) {
    case Core::VictoryKind::Conquest: symbols.emplace_back("VICTORY-CONQUEST"); break;
    case Core::VictoryKind::TimeLimit: symbols.emplace_back("VICTORY-TIME-LIMIT"); break;
    case Core::VictoryKind::Score: symbols.emplace_back("VICTORY-SCORE"); break;
    case Core::VictoryKind::Custom: symbols.emplace_back("VICTORY-CUSTOM"); break;
    default: symbols.emplace_back("VICTORY-STANDARD"); break;
  }
  if (setup.lock_teams) symbols.emplace_back("TEAMS-LOCKED");
  symbols.emplace_back(Lang::CivSymbol(CivOf(setup, seat)));
  return symbols;
}

std::function<bool(const std::string&, std::string&)> NameReader(IdReader ids) {
  return [ids = std::move(ids)](const std::string& name, std::string& text) {
    const std::int32_t id = FileId(name);
    // The test of ids must come before the call, because calling an empty std::function throws.
    return id != 0 && ids && ids(static_cast<std::uint32_t>(id), text);
  };
}

std::function<bool(const std::string&, std::string&)> ScenarioReader(std::string script, IdReader ids) {
  // The closure owns the script text, so it may outlive the caller's string.
  return [script = std::move(script), names = NameReader(std::move(ids))](const std::string& name, std::string& text) {
    if (name == "scenario") {
      text = script;
      return true;
    }
    return names(name, text);
  };
}

std::function<int()> Rolls(Core::Random& random) {
  return [&random] { return static_cast<int>(random.NextInt(100)); };
}

Script::Program Load(const Core::GameSetup& setup, std::uint8_t seat, Core::Random& random, const IdReader& ids) {
  Script::Environment env;
  env.symbols = Symbols(setup, seat);
  env.constants = {{"my-player-number", seat}, {"my-civ", CivOf(setup, seat)}};
  ScalePopulation(setup, env);
  env.read = NameReader(ids);
  env.random = Rolls(random);
  return Script::Compile(std::string(kStandardScript), env);
}

} // namespace AI
