// Screens::TechTreeLayout civilisation trees — the master tree adapted to one civilisation: what its
// rules and other civilisations' own technologies take away, unavailability passed on through the
// requirements, every listed record's drawing mode and the follow-on chains whose depth the layout turns
// into rows; and the watching player's marks on their own civilisation's tree.
//
//   Command, CivRules   the rule commands the tree reads, taken from a rules table by RulesFor
//   ForCiv              the derived tree
//   MarkViewer          what the watching player has, is researching or may still get
#pragma once

#include "core/RuleTables.h"
#include "screens/techtree/TechTreeData.h"

#include <cstdint>
#include <vector>

namespace Screens::TechTreeLayout {

// One command of a rules effect; types read: 2 enable (b 1) or disable a unit a, 3 upgrade unit a to b,
// 102 disable technology d.
struct Command {
    int32_t type = 0;
    int32_t a = 0;
    int32_t b = 0;
    float d = 0;
};

struct CivRules {
    std::vector<Command> civ_effects;                // the civilisation's tech-tree effect
    std::vector<int32_t> tech_civs;                  // per technology slot: its civilisation, 0 when empty
    std::vector<std::vector<Command>> tech_effects;  // per technology slot: its effect's commands
};

// The rules of civ from the tables; an unknown civilisation or effect gives no civ_effects.
CivRules RulesFor(const Core::Rules::Tables& tables, int32_t civ);

// The master adapted to civilisation civ (its civ set to it).
Tree ForCiv(const Tree& master, int32_t civ, const CivRules& rules);

// The watching player's marks. own_view: in a game, looking at the player's own civilisation; research
// holds one state per technology slot (2 being researched, 3 researched), units one permission per unit
// id. Otherwise every record not unavailable becomes available.
void MarkViewer(Tree& tree, bool own_view, const std::vector<uint8_t>& research, const std::vector<uint8_t>& units);

} // namespace Screens::TechTreeLayout
