/*
 * Moves, compares and fills the settings of one game, and turns command-line words and screen
 * choices into field values. The move and the comparison both name the fields by hand, so a field
 * added to GameSetup has to be added to each, while the defaulted copy picks it up by itself.
 * DefaultSetup leaves colours at -1, and SettleColours later turns them into 0..7. The lookups at
 * the end keep no state and answer a fallback for input they don't know.
 */
#include "core/GameSetup.h"

#include <cstring>
#include <utility>

namespace Core {

namespace {

// Two nulls are equal and a null never equals a text. Both checks come before strcmp, which must
// not be given a null pointer.
bool SameText(const char* a, const char* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return std::strcmp(a, b) == 0;
}

// The owned texts move and leave empty texts behind; everything else copies.
void MoveInto(GameSetup& to, GameSetup& from) {
    to.seed = from.seed;
    // std::exchange rather than a plain move: a moved-from string is only valid, not certain to be
    // empty, and the header promises empty.
    to.map_script = std::exchange(from.map_script, std::string());
    to.map_tiles = from.map_tiles;
    for (size_t i = 0; i < to.players.size(); ++i) {
        PlayerSetup& t = to.players[i];
        PlayerSetup& f = from.players[i];
        t.present = f.present;
        t.civilisation = f.civilisation;
        t.team = f.team;
        t.computer = f.computer;
        t.name = std::exchange(f.name, std::string());
        t.colour = f.colour;
        t.starting_age = f.starting_age;
    }
    to.starting_resources = from.starting_resources;
    to.population_limit = from.population_limit;
    to.starting_age = from.starting_age;
    to.reveal = from.reveal;
    to.victory_kind = from.victory_kind;
    to.wonder_years = from.wonder_years;
    to.relic_years = from.relic_years;
    to.time_limit = from.time_limit;
    to.score_goal = from.score_goal;
    to.town_centre_unit = from.town_centre_unit;
    to.scout_unit = from.scout_unit;
    to.regicide = from.regicide;
    to.king_unit = from.king_unit;
    to.castle_unit = from.castle_unit;
    to.death_match = from.death_match;
    to.difficulty = from.difficulty;
    to.lock_teams = from.lock_teams;
    to.all_techs = from.all_techs;
    to.cheats = from.cheats;
    to.record = from.record;
    to.scenario_path = std::exchange(from.scenario_path, std::string());
    to.campaign_index = from.campaign_index;
}

} // namespace

// The members first take their defaults, since there is no initialiser list, and MoveInto then
// overwrites them. A field left out there would come out with its default.
GameSetup::GameSetup(GameSetup&& o) noexcept { MoveInto(*this, o); }

GameSetup& GameSetup::operator=(GameSetup&& o) noexcept {
    if (this != &o) MoveInto(*this, o);
    return *this;
}

bool operator==(const GameSetup& a, const GameSetup& b) {
    return a.seed == b.seed && a.map_script == b.map_script && a.map_tiles == b.map_tiles &&
           a.players == b.players && a.starting_resources == b.starting_resources &&
           a.population_limit == b.population_limit && a.starting_age == b.starting_age &&
           a.reveal == b.reveal && a.victory_kind == b.victory_kind && a.wonder_years == b.wonder_years &&
           a.relic_years == b.relic_years && a.time_limit == b.time_limit && a.score_goal == b.score_goal &&
           SameText(a.town_centre_unit, b.town_centre_unit) && SameText(a.scout_unit, b.scout_unit) &&
           a.regicide == b.regicide && SameText(a.king_unit, b.king_unit) &&
           SameText(a.castle_unit, b.castle_unit) && a.death_match == b.death_match &&
           a.difficulty == b.difficulty && a.lock_teams == b.lock_teams && a.all_techs == b.all_techs &&
           a.cheats == b.cheats && a.record == b.record && a.scenario_path == b.scenario_path &&
           a.campaign_index == b.campaign_index;
}

GameSetup DefaultSetup() {
    GameSetup s;
    const int32_t civs[3] = {0, 4, 2};
    // Slots 3 and up keep present = 0 from the constructor.
    for (int slot = 0; slot < 3; ++slot) {
        PlayerSetup& p = s.players[static_cast<size_t>(slot)];
        p = PlayerSetup{};
        p.present = 1;
        p.civilisation = civs[slot];
    }
    return s;
}

void SettleColours(GameSetup& setup) {
    bool used[8] = {};
    for (int slot = 1; slot < kMaxPlayers; ++slot) {
        // Humans go first so that a computer in a low slot can't take the colour of a human in a
        // higher one. With humans in slot 1 (colour 2) and slot 3 (colour -1), both end with 2,
        // and computers in slots 2 and 4 get 0 and 1.
        PlayerSetup& p = setup.players[static_cast<size_t>(slot)];
        if (!p.present || p.computer) continue;
        // The range check must come before the colour is used as an index into used.
        if (p.colour < 0 || p.colour > 7) p.colour = slot - 1;
        used[p.colour] = true;
    }
    for (int slot = 1; slot < kMaxPlayers; ++slot) {
        PlayerSetup& p = setup.players[static_cast<size_t>(slot)];
        if (!p.present || !p.computer) continue;
        // At most seven other slots marked a colour, so one is always free.
        int c = 0;
        while (c < 7 && used[c]) ++c;
        // Whatever colour a computer player had before is replaced, even a valid one.
        p.colour = c;
        used[c] = true;
    }
}

// The match is exact: 168 gives the "medium" row, 150 gives null. The pointer leads into the
// constant table, so it stays valid and is not to be freed.
const MapSize* MapSizeOf(int32_t tiles) {
    for (const MapSize& m : kMapSizes)
        if (m.tiles == tiles) return &m;
    return nullptr;
}

std::string_view MapScriptAt(int index) {
    // The sign is tested before the cast to an unsigned type. Index 14 gives "Team Islands", 15 an
    // empty view.
    if (index < 0 || static_cast<size_t>(index) >= kMapScripts.size()) return {};
    return kMapScripts[static_cast<size_t>(index)];
}

uint8_t StartingResourcesFromWord(std::string_view word, bool death_match) {
    if (death_match) return 4;
    if (word == "low") return 1;
    if (word == "medium") return 2;
    if (word == "high") return 3;
    return 0;
}

Reveal RevealFromWord(std::string_view word) {
    if (word == "explored") return Reveal::Explored;
    if (word == "all") return Reveal::All;
    return Reveal::Normal;
}

int32_t StartingAgeFromWord(std::string_view word) {
    if (word == "feudal") return 1;
    if (word == "castle") return 2;
    if (word == "imperial") return 3;
    return 0;
}

int32_t DifficultyFromWord(std::string_view word) {
    // Words match exactly and in lower case, so "Hard" falls through to 3.
    if (word == "hardest") return 0;
    if (word == "hard") return 1;
    if (word == "moderate") return 2;
    if (word == "easiest") return 4;
    return 3;
}

int32_t PopulationLimitFor(int64_t count) {
    int32_t best = kPopulationLimits.front();
    // Relies on the limits being in ascending order, as the last one that fits wins: 210 gives
    // 200, 5000 gives 1000. A count of 10 fits none and keeps the first, 25.
    for (int32_t v : kPopulationLimits)
        if (v <= count) best = v;
    return best;
}

} // namespace Core
