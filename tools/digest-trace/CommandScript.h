// A fixed game's commands as text, for the determinism trace and the whole-game benchmark: one command a
// line, "tick kind player unit fields", blank lines and '#' comments skipped, lines kept in tick order
// (a stable sort, so lines of one tick keep their order).
//
// A unit is named NAME:n, the player's n-th entity of that unit name in identifier order at the time the
// command is given. A target may also be P/NAME:n (player P's), ~NAME (the entity of that name owned by
// nature nearest the commanding unit) or P/~NAME (player P's nearest). Nearest: smallest squared
// distance between positions, then the smallest identifier.
//   move U x y             gather U TARGET          build U NAME x y
//   movenear U dx dy       attack U TARGET          buildnear U NAME dx dy
//   train U NAME
// The "near" forms count their tiles from the player's first town centre (RTWC:0).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ECS { struct Simulation; }

namespace CommandScript {

struct Line {
    uint64_t tick = 0;
    std::string kind, unit, a, b, c;
    int player = 0;
    int number = 0;  // line number in the script
};

// The lines of the file in tick order; false, with the reason on stderr, when it cannot be read or a
// line lacks its tick, kind, player or unit.
bool Read(const std::string& path, std::vector<Line>& out);
// Puts the line's command into the world's inbox; false, with the reason on stderr, for an unknown kind
// or a unit, town centre or unit name that is not there. A target that is not there is sent as none.
bool Give(ECS::Simulation& world, const Line& line);
// The map texts of a folder holding one "<id>.rms" file per text id, as the world's start reads them
// (`ECS::Simulation::mapTexts`): false for an id without a readable file.
std::function<bool(uint32_t id, std::string& text)> MapTexts(const std::string& folder);
// maps, with the computer players' standard scripts of a folder before it: each file is named by its text
// id ("60026-randomgame.per"); names without a leading number are left out.
std::function<bool(uint32_t id, std::string& text)> WithStandardScripts(
    std::function<bool(uint32_t id, std::string& text)> maps, const std::string& folder);
// The same scripts read whole at once, by text id, for a run that must play one set throughout; false, with
// the file on stderr, when one cannot be read.
bool ReadStandardScripts(const std::string& folder, std::map<uint32_t, std::string>& out);
// The sample tables of the data folder, every loader's success line included (on stdout); false when the
// rules or the unit and graphic tables did not load.
bool LoadTables(const std::string& dir);

} // namespace CommandScript
