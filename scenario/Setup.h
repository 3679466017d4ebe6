// Scenario::SetupFor — a game's setup taken from a scenario file or a campaign member.
#pragma once

#include <string>

namespace Core { struct GameSetup; }

namespace Scenario {

// Loads the scenario at path (index -1), or member index of the campaign file at path, and fills the
// setup from it (map, players, victory, starting conditions, the path and the index). False with a short
// reason, the setup untouched, when it cannot.
bool SetupFor(const std::string& path, int index, Core::GameSetup& setup, std::string& reason);

} // namespace Scenario
