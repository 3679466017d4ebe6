// SampleScenarios — the two small scenarios of the sample data set, made in memory on the sample rules'
// unit ids and written by the game's own scenario writer (scenariogen runs this at build time).
//
//   Skirmish   two seats on a 32 x 32 meadow with a ford: town, villagers, scout, wood, gold, stone, sheep
//              and a relic, the west's spears and rams, the east's host that rides after two minutes;
//              won by burning the east's town centre within ten minutes, lost with the west's; seat 2 is
//              the computer's
//   Trials     the same ground with triggers and objectives: greetings, a wood objective that brings
//              knights, a watch tower to take down for the win within ten minutes, raiders every 30 s,
//              a lost-town notice
//   Write      both files into a folder
#pragma once

#include "scenario/file/Model.h"

#include <string>

namespace SampleScenarios {

// Scenario object ids the triggers name.
inline constexpr int32_t kTowerId = 40;      // player 2's watch tower
inline constexpr int32_t kTownCentreId = 1;  // player 1's town centre

Scenario::File Skirmish();
Scenario::File Trials();

// skirmish.scn and trials.scn in `folder` (which must exist), each saved through a temporary file; the
// first failure's reason, or empty.
std::string Write(const std::string& folder);

} // namespace SampleScenarios
