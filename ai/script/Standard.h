// AI, the standard scripts: the 27 built-in script names and their text ids in the game-data archive,
// the preprocessor symbols a seat's script sees, the population scaling, the readers and roll sources
// that the set-up hands to compiles, and the compile of a seat's standard script.
//
//   1. kFiles, FileId            the built-in names; a name's text id (60001 + row), or 0
//   2. Symbols                   the symbols of one seat, from the game setup
//   3. Readers and rolls         IdReader; a name reader over it; a scenario seat's reader; Rolls
//   4. Load                      the compiled standard script "randomgame" of one seat
//
// The archive itself is read by the platform layer, which this folder does not see: the set-up passes
// an IdReader over it (the game-data archive of the graphics cache; false while that is closed).
#pragma once

#include "ai/script/Compile.h"
#include "ai/script/Program.h"
#include "core/GameSetup.h"
#include "core/Random.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace AI {

// ---- 1. Built-in names ----------------------------------------------------------------------------

inline constexpr std::uint32_t kFirstScriptId = 60001;

// Row r has the text id 60001 + r.
inline constexpr std::array<std::string_view, 27> kFiles{{
    "ai quillane rules", "quillane deathmatch", "quillane upgrades", "quillane fishboat", "quillane dip liar",
    "quillane warboat", "quillane supplement", "quillane difficulty loads", "quillane full tech",
    "quillane map loads", "quillane civ loads", "quillane tower", "quillane diplomacy", "quillane castle",
    "quillane resign", "quillane wonder", "quillane market", "quillane dip boomer", "quillane gather",
    "quillane dip feeder", "quillane groups", "quillane dip insult", "quillane dip bully",
    "quillane warboat island", "quillane rush", "randomgame", "quillane constants",
}};

inline constexpr std::string_view kStandardScript = "randomgame";  // id 60026

// The defconst names that follow the population cap above 200, in this order.
inline constexpr std::array<std::string_view, 8> kPopulationConstants{{
    "pop-cap", "unit-max", "deathmatch-unit-max", "five-percent-pop", "ten-percent-pop",
    "fifteen-percent-pop", "twenty-percent-pop", "thirty-percent-pop",
}};

// ASCII letters lower-cased, then compared exactly with kFiles in row order: 60001 + the row, or 0.
std::int32_t FileId(std::string_view name);

// ---- 2. Symbols -----------------------------------------------------------------------------------

// In order: the difficulty (clamped 0-4), the map type's symbol when the map script's letters are a
// map-type word's, the map size's when the tiles are a row's, "POPULATION-CAP-" with the cap (at most
// 200), the starting age (clamped 0-4), the resources or "DEATH-MATCH", "REGICIDE" when set, the
// victory kind, "TEAMS-LOCKED" when set, and last the civ symbol of the seat's civ (empty outside 0-13,
// or for a seat past the setup's slots).
std::vector<std::string> Symbols(const Core::GameSetup& setup, std::uint8_t seat);

// ---- 3. Readers and rolls -------------------------------------------------------------------------

// A text of the game-data archive by id; false when there is none.
using IdReader = std::function<bool(std::uint32_t id, std::string& text)>;

// A name reader: a built-in name goes to `ids` by its FileId; any other name, or an empty `ids`, is false.
std::function<bool(const std::string&, std::string&)> NameReader(IdReader ids);

// The reader of a scenario seat's own script: the name "scenario" (exactly) gives `script`; every
// other name goes through NameReader(ids). So such a script can load the built-in scripts by name,
// and they cannot load "scenario".
std::function<bool(const std::string&, std::string&)> ScenarioReader(std::string script, IdReader ids);

// Rolls of 0-99 drawn from `random` (NextInt(100), one step a roll); it must outlive the compile.
std::function<int()> Rolls(Core::Random& random);

// ---- 4. The standard script -----------------------------------------------------------------------

// Compiles "randomgame" for `seat`: the seat's Symbols, the constants my-player-number (the seat) and
// my-civ (its slot's civ, -1 for a seat past the slots), the population scaling when the cap is above
// 200 (the kPopulationConstants over cap / 200), NameReader(ids) and Rolls(random). Every load-random
// of the compile advances `random` by one step. An unreadable script gives a program without rules
// whose errors are its ERR5001 and ERR8001 texts.
Script::Program Load(const Core::GameSetup& setup, std::uint8_t seat, Core::Random& random, const IdReader& ids);

} // namespace AI
