// Core::GameSetup — every setting of one game: seed, map, the nine player slots and the rules of play.
// A plain value, copied at every hand-over (launch options, menu requests, the world's own copy, saved
// games, recordings, the network game) and never shared between owners.
//
//   PlayerSetup, GameSetup    the records, with their defaults
//   DefaultSetup              the usual two-human game
//   SettleColours             colours 0..7 for every present player, at the start of a non-scenario game
//   kMapSizes, kMapScripts, kPopulationLimits    what the setup screens and the command line choose from
//   *FromWord                 the command-line words of the enumerated fields
#pragma once

#include "core/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Core {

enum class Reveal : uint8_t { Normal = 0, Explored = 1, All = 2 };
enum class VictoryKind : uint8_t { Standard = 0, Conquest = 1, TimeLimit = 2, Score = 3, Custom = 4 };

struct PlayerSetup {
    uint8_t present = 0;        // the slot takes part
    int32_t civilisation = 1;   // key of the civilisation rules
    uint8_t team = 0;           // 0 no team; equal non-zero teams start allied
    uint8_t computer = 0;       // 1 when a computer player plays the slot
    std::string name;
    int32_t colour = -1;        // 0..7; anything else is chosen at game start (SettleColours)
    int32_t starting_age = -1;  // -1 takes the game's starting age

    friend bool operator==(const PlayerSetup&, const PlayerSetup&) = default;
};

struct GameSetup {
    uint32_t seed = 42;
    std::string map_script = "Arabia";   // a name of kMapScripts, or empty
    int32_t map_tiles = 120;             // width and height in tiles
    std::array<PlayerSetup, kMaxPlayers> players{};  // slot 0 is nature
    uint8_t starting_resources = 0;      // 0 usual, 1 low (as 0), 2 medium, 3 high, 4 death match
    int32_t population_limit = 75;
    int32_t starting_age = 0;            // 0 dark, 1 feudal, 2 castle, 3 imperial
    Reveal reveal = Reveal::Normal;
    VictoryKind victory_kind = VictoryKind::Standard;
    int32_t wonder_years = 0;            // game years (5000 ms); <= 0 takes the map-size default
    int32_t relic_years = 0;             // likewise
    int32_t time_limit = 0;              // victory kind 2: ends when game ms reach this x 500
    int32_t score_goal = 0;              // victory kind 3: the winning score
    // Constant texts owned by the program: a copy copies the pointers. Never sent, saved or recorded.
    const char* town_centre_unit = "RTWC";
    const char* scout_unit = "SCOUT";
    uint8_t regicide = 0;
    const char* king_unit = "KINGX";
    const char* castle_unit = "CSTL";
    uint8_t death_match = 0;
    int32_t difficulty = 3;              // 0 hardest .. 4 easiest; 3 the middle level
    uint8_t lock_teams = 1;              // stances and allied victory fixed for the game
    uint8_t all_techs = 0;
    uint8_t cheats = 0;
    uint8_t record = 0;                  // not carried by the byte codec
    std::string scenario_path;           // empty for a generated map
    int32_t campaign_index = -1;         // member of the campaign at scenario_path; -1 a plain scenario

    GameSetup() = default;
    GameSetup(const GameSetup&) = default;
    GameSetup& operator=(const GameSetup&) = default;
    // Memberwise; the source keeps its numbers and pointers, its owned texts come out empty.
    GameSetup(GameSetup&& o) noexcept;
    GameSetup& operator=(GameSetup&& o) noexcept;

    // Field by field; the unit names compare as texts.
    friend bool operator==(const GameSetup& a, const GameSetup& b);
};

// The constructor's setup with nature (civ 0) in slot 0 and humans of civilisations 4 and 2 in slots 1, 2.
GameSetup DefaultSetup();

// Gives every present player of slots 1..8 a colour 0..7: humans first in slot order (an invalid colour
// becomes slot - 1, duplicates allowed), then computers take the lowest colour not yet used. Slot 0 and
// absent slots are left alone.
void SettleColours(GameSetup& setup);

struct MapSize {
    const char* name;    // as the screens and the command line say it
    int32_t tiles;
    const char* define;  // added to the map script's defines; shifted against the names on purpose
    int32_t years;       // default wonder and relic countdown
};
inline constexpr std::array<MapSize, 6> kMapSizes = {{
    {"tiny", 120, "TINY_MAP", 200},
    {"small", 144, "SMALL_MAP", 200},
    {"medium", 168, "MEDIUM_MAP", 200},
    {"normal", 200, "LARGE_MAP", 300},
    {"large", 220, "HUGE_MAP", 350},
    {"giant", 240, "GIGANTIC_MAP", 400},
}};

inline constexpr std::array<const char*, 15> kMapScripts = {
    "Arabia", "Archipelago", "Baltic", "Black Forest", "Coastal", "Continental", "Crater Lake", "Fortress",
    "Gold Rush", "Highland", "Islands", "Mediterranean", "Migration", "Rivers", "Team Islands",
};

inline constexpr std::array<int32_t, 19> kPopulationLimits = {
    25, 50, 75, 100, 125, 150, 175, 200, 250, 300, 350, 400, 450, 500, 600, 700, 800, 900, 1000,
};

// The row of kMapSizes with exactly these tiles, or null when none has them.
const MapSize* MapSizeOf(int32_t tiles);
// The script name of a screen's choice index; empty past the last (or below 0).
std::string_view MapScriptAt(int index);

// Command-line words. Resources: "low" 1, "medium" 2, "high" 3, else 0; a death match gives 4 whatever the word.
uint8_t StartingResourcesFromWord(std::string_view word, bool death_match);
// "explored" Explored, "all" All, else Normal.
Reveal RevealFromWord(std::string_view word);
// "feudal" 1, "castle" 2, "imperial" 3, else 0.
int32_t StartingAgeFromWord(std::string_view word);
// "hardest" 0, "hard" 1, "moderate" 2, "easiest" 4, else 3.
int32_t DifficultyFromWord(std::string_view word);
// The largest kPopulationLimits value not above count; 25 below 25.
int32_t PopulationLimitFor(int64_t count);

} // namespace Core
