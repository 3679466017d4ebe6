// Scenario::SetupFor — the settings of a game played on a scenario, or on one member of a campaign:
// the map size, the nine player slots, the victory kind and the all-techs flag come from the scenario;
// everything else stays as the caller prepared it. The world reads the scenario again at its start,
// from the setup's scenario path and campaign index.
//
//   SetupFor (file)         the scenario's fields into the setup; cannot fail
//   SetupFor (path, index)  reads the scenario (index below 0) or campaign member (index 0 or more),
//                           then stores the path and index and fills the setup as above; on failure
//                           the setup is untouched and *error holds the reader's reason
//   VictoryKindOf, VictoryModeOf  the two numberings of the victory kinds (the file's 2 is score and 3 a
//                           time limit, the setup's the other way round); a mode outside 0..4 is standard
#pragma once

#include "core/GameSetup.h"
#include "scenario/file/Model.h"

#include <string>

namespace Scenario {

void SetupFor(const File& file, Core::GameSetup& setup);

Core::VictoryKind VictoryKindOf(int32_t mode);
int32_t VictoryModeOf(Core::VictoryKind kind);

bool SetupFor(const std::string& path, int index, Core::GameSetup& setup, std::string* error = nullptr);

} // namespace Scenario
