// A version-19 rules file with something in every section, built with the library's own records:
// terrain restrictions with pass graphics, player colours, sounds with items, graphic slots with gaps,
// a terrain block of 32 terrains and 16 borders, random maps with all four placement lists, effects
// with every command type the game applies, unit headers with and without tasks, nature and two
// civilisations whose unit slots have gaps and hold every unit type, technologies with costs, the rule
// values and a tech tree with ages and every kind of node. Every value is one a version-19 file holds,
// so the file saves and loads back equal. Deterministic: two calls build equal files.
#pragma once

#include "deps/tamberutils/src/dat/DatFile.h"

namespace tamber_test {

// Unit slots of each civilisation and the unit headers (one per unit id).
inline constexpr int kRichUnitSlots = 12;

// Fills `file` (empty, fresh) and sets its version to 19.
void fillRichFile(tamber::DatFile& file);

} // namespace tamber_test
