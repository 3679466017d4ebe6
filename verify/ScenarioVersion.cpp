// Scenario versions, scenario victory and advanced buttons: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckScenarioVersion() { return NotBuilt("scenarioversion"); }
bool CheckScenarioVictory() { return NotBuilt("scenariovictory"); }
bool CheckAdvancedButtons() { return NotBuilt("advancedbuttons"); }

} // namespace Verify
