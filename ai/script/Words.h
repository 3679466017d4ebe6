// AI::Lang, the small closed vocabularies of the script language: relational operators, logic words,
// player wildcards and variables, civilisations and their preprocessor symbols, map types, ages,
// difficulties, map sizes, resources, stances, starting resources, difficulty parameters, victory
// conditions and event types. Constant data; words match exactly and case-sensitively, in row order.
//
//   1. Word, RelOp, Logic     a word with its value; the operator codes
//   2. The tables             k... arrays of Word; kCivSymbols and kMapTypeNames, whose row is the value
//   3. FindWord, Lookup       a word's row, or its value; CivSymbol; Compare, a relational operator
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace AI::Lang {

// ---- 1. Records -----------------------------------------------------------------------------------

struct Word {
  std::string_view name;
  std::int32_t value = 0;
};

// A relational operator; one byte.
enum class RelOp : std::uint8_t { Less = 0, LessOrEqual = 1, Greater = 2, GreaterOrEqual = 3, Equal = 4, NotEqual = 5 };

// The operator of a logic node of a rule's condition.
enum class Logic : std::uint8_t { And = 0, Or = 1, Not = 2, Nand = 3, Nor = 4, Xor = 5 };

// ---- 2. The tables --------------------------------------------------------------------------------

// Each operator as a symbol and as a name, with the same code.
inline constexpr std::array<Word, 12> kRelOps{{
    {"<", 0}, {"<=", 1}, {">", 2}, {">=", 3}, {"==", 4}, {"!=", 5},
    {"less-than", 0}, {"less-or-equal", 1}, {"greater-than", 2}, {"greater-or-equal", 3}, {"equal", 4},
    {"not-equal", 5},
}};

// Tried before the fact names where a condition is read.
inline constexpr std::array<Word, 6> kLogic{{
    {"and", 0}, {"or", 1}, {"not", 2}, {"nand", 3}, {"nor", 4}, {"xor", 5},
}};

// Player arguments: kept as 100 + value. The eleven any- rows (0-10) have a variable form, the five
// every- rows (11-15) none.
inline constexpr std::array<Word, 16> kWildcards{{
    {"any-ally", 0}, {"any-computer", 1}, {"any-computer-ally", 2}, {"any-computer-enemy", 3},
    {"any-computer-neutral", 4}, {"any-enemy", 5}, {"any-human", 6}, {"any-human-ally", 7},
    {"any-human-enemy", 8}, {"any-human-neutral", 9}, {"any-neutral", 10}, {"every-ally", 11},
    {"every-computer", 12}, {"every-enemy", 13}, {"every-human", 14}, {"every-neutral", 15},
}};

// Player arguments of actions: kept as 200 + value. Row i names the player that wildcard row i found.
inline constexpr std::array<Word, 11> kVariables{{
    {"this-any-ally", 0}, {"this-any-computer", 1}, {"this-any-computer-ally", 2},
    {"this-any-computer-enemy", 3}, {"this-any-computer-neutral", 4}, {"this-any-enemy", 5},
    {"this-any-human", 6}, {"this-any-human-ally", 7}, {"this-any-human-enemy", 8},
    {"this-any-human-neutral", 9}, {"this-any-neutral", 10},
}};

// Civilisation words, aliases included, to the civilisation ids 1-13 of the game data.
inline constexpr std::array<Word, 16> kCivs{{
    {"briton", 1}, {"british", 1}, {"frankish", 2}, {"french", 2}, {"gothic", 3}, {"teutonic", 4},
    {"german", 4}, {"japanese", 5}, {"chinese", 6}, {"byzantine", 7}, {"persian", 8}, {"saracen", 9},
    {"turkish", 10}, {"viking", 11}, {"mongol", 12}, {"celtic", 13},
}};

// By civilisation id, 0 (nature) to 13: the preprocessor symbol a seat's script sees for its civilisation.
inline constexpr std::array<std::string_view, 14> kCivSymbols{{
    "GAIA", "BRITON-CIV", "FRANKISH-CIV", "GOTHIC-CIV", "TEUTONIC-CIV", "JAPANESE-CIV", "CHINESE-CIV",
    "BYZANTINE-CIV", "PERSIAN-CIV", "SARACEN-CIV", "TURKISH-CIV", "VIKING-CIV", "MONGOL-CIV", "CELTIC-CIV",
}};

// By map-type number 0-15.
inline constexpr std::array<std::string_view, 16> kMapTypeNames{{
    "arabia", "archipelago", "baltic", "black-forest", "coastal", "continental", "crater-lake", "fortress",
    "gold-rush", "highland", "islands", "mediterranean", "migration", "rivers", "team-islands",
    "scenario-map",
}};

inline constexpr std::array<Word, 5> kAges{{
    {"dark-age", 0}, {"feudal-age", 1}, {"castle-age", 2}, {"imperial-age", 3}, {"post-imperial-age", 4},
}};

inline constexpr std::array<Word, 5> kDifficulties{{
    {"hardest", 0}, {"hard", 1}, {"moderate", 2}, {"easy", 3}, {"easiest", 4},
}};

inline constexpr std::array<Word, 6> kMapSizes{{
    {"tiny", 0}, {"small", 1}, {"medium", 2}, {"normal", 3}, {"large", 4}, {"giant", 5},
}};

inline constexpr std::array<Word, 4> kResources{{{"food", 0}, {"wood", 1}, {"gold", 2}, {"stone", 3}}};

inline constexpr std::array<Word, 3> kStances{{{"ally", 0}, {"neutral", 1}, {"enemy", 2}}};

inline constexpr std::array<Word, 3> kStartingResources{{
    {"low-resources", 0}, {"medium-resources", 1}, {"high-resources", 2},
}};

inline constexpr std::array<Word, 2> kDifficultyParameters{{
    {"ability-to-dodge-missiles", 0}, {"ability-to-maintain-distance", 1},
}};

inline constexpr std::array<Word, 5> kVictoryConditions{{
    {"standard", 0}, {"conquest", 1}, {"time-limit", 2}, {"score", 3}, {"custom", 4},
}};

inline constexpr std::array<Word, 1> kEventTypes{{{"trigger", 0}}};

// ---- 3. Lookups -----------------------------------------------------------------------------------

// The first row of `table` whose name is exactly `word` (same length, same bytes), or -1.
constexpr int FindWord(std::span<const Word> table, std::string_view word) {
  for (std::size_t row = 0; row < table.size(); ++row)
    if (table[row].name == word) return static_cast<int>(row);
  return -1;
}
// The same for the tables whose row is the value (kCivSymbols, kMapTypeNames).
constexpr int FindWord(std::span<const std::string_view> table, std::string_view word) {
  for (std::size_t row = 0; row < table.size(); ++row)
    if (table[row] == word) return static_cast<int>(row);
  return -1;
}

// The value of `word` in a five-row table (kAges, kDifficulties, kVictoryConditions) written to `out`:
// true at the first exact match; false, and `out` untouched, when no row matches.
bool Lookup(const std::array<Word, 5>& table, std::string_view word, std::int32_t& out);

// The preprocessor symbol of civilisation `civ`; empty outside 0-13.
std::string_view CivSymbol(std::int32_t civ);

// left `op` right, signed; false for a code above 5.
bool Compare(std::int32_t left, RelOp op, std::int32_t right);

} // namespace AI::Lang
