// The sections of tablesmith's document, one writer per top-level member, grouped by the records they
// walk: terrains, graphics and sounds, units and civilisations, the tech tree, the rule sections and
// the name tables. Each writer prints the member's value only (its key and the separator before it
// are the document's); records that don't meet a section's condition are left out silently, and
// every index taken from a record is checked against the section it indexes.
#pragma once

#include "tools/tablesmith/Json.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace tamber {
class Civ;
class DatFile;
class Graphic;
class PlayerColour;
class Sound;
class Task;
class TechTree;
class TerrainBlock;
class TerrainRestriction;
class Unit;
} // namespace tamber

namespace tablesmith {

// TerrainSections.cpp
// Terrains with an SLP of 0 or more or a name, keyed by index (block).
void WriteTerrains(Out& out, const tamber::TerrainBlock& block);
// One array of damage multipliers per restriction (inline).
void WriteTerrainRestrictions(Out& out, const std::vector<tamber::TerrainRestriction>& restrictions);

// GraphicSections.cpp
// SLPs of the reachable graphics that exist and have an SLP, ascending by graphic id (inline).
void WriteReachableGraphics(Out& out, const std::set<int32_t>& ids, const std::vector<tamber::Graphic>& graphics);
// The same graphics as {"slp", "name"} objects (inline).
void WriteMissingDetail(Out& out, const std::set<int32_t>& ids, const std::vector<tamber::Graphic>& graphics);
// SLP of every graphic that has one, in index order (inline).
void WriteGraphicSlps(Out& out, const std::vector<tamber::Graphic>& graphics);
// Frame duration in ms of the graphics whose duration rounds to 1 ms or more (inline object).
void WriteGraphicMs(Out& out, const std::vector<tamber::Graphic>& graphics);
// [replay delay in ms, sequence type] of every graphic with an SLP (inline object).
void WriteGraphicSequence(Out& out, const std::vector<tamber::Graphic>& graphics);
// Sounds, frame count, angle sounds and deltas of graphics that have any (block).
void WriteGraphicMedia(Out& out, const std::vector<tamber::Graphic>& graphics);
// Sounds with items, keyed by index (block).
void WriteSounds(Out& out, const std::vector<tamber::Sound>& sounds);
// Every player colour (inline).
void WritePlayerColours(Out& out, const std::vector<tamber::PlayerColour>& colours);

// UnitSections.cpp
// What the sections spanning every civilisation's units need of them. The units lie far apart in
// memory, so a walk over all of them is paid in cache misses: one walk gathers it all.
struct CivUnits {
    // Graphic ids that the units of every civilisation use (units named "OLD-..." and unnamed ones aside).
    std::set<int32_t> reachableGraphics;
    // Per civilisation: the IDs of its enabled units that have one, in slot order.
    std::vector<std::vector<int16_t>> enabled;
    // Per civilisation: ID and standing graphic of its usable buildings whose graphic indexes the
    // graphics, in slot order; empty for civilisation 0.
    std::vector<std::vector<std::pair<int16_t, int16_t>>> buildings;
};
// The CivUnits of `file`'s civilisations, from one walk over their units.
CivUnits GatherCivUnits(const tamber::DatFile& file);
// The tasks of the unit header at the unit's ID; an empty list when there is no such header.
const std::vector<tamber::Task>& TasksOf(const tamber::DatFile& file, const tamber::Unit& unit);
// Whether a unit takes part in the unit sections: an ID of 0 or more and a name.
bool Usable(const tamber::Unit& unit);
// Units of civilisation 1 with an id and a name, keyed by ID (block); empty with fewer than two civs.
void WriteUnits(Out& out, const tamber::DatFile& file);
// Per civilisation from 1 on, the standing graphic of each building, keyed by unit ID (inline).
void WriteCivBuildings(Out& out, const CivUnits& units);
// Civilisation names from civilisation 1 on (inline).
void WriteCivs(Out& out, const std::vector<tamber::Civ>& civs);
// Starting resources from civilisation 1 on, "%g" each (inline).
void WriteCivResources(Out& out, const std::vector<tamber::Civ>& civs);
// Gaia's units with art, keyed by ID (block).
void WriteGaiaArt(Out& out, const tamber::DatFile& file);

// TechTreeSection.cpp
// The tech-tree layout: total groups and the ages, buildings, units and researches lists (nested).
void WriteTechTree(Out& out, const tamber::TechTree& tree);

// RulesSections.cpp
// ",\n  " and "rules_units", then "civ_rules" (its enabled lists from `units`), "techs" and "effects"
// the same way.
void DumpRules(Out& out, const tamber::DatFile& file, const CivUnits& units);

// TableSections.cpp
// ",\n  " and "graphic_table", then "unit_table" the same way.
void DumpTables(Out& out, const tamber::DatFile& file);

// Document.cpp
// ",\n  " and the key of a further top-level member.
void NextMember(Out& out, const char* name);
// The whole document, from the opening brace to the final newline. Stops early, leaving the document
// cut, once a write has failed (out.failed()).
void WriteDocument(Out& out, const tamber::DatFile& file);

} // namespace tablesmith
