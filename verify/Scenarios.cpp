// Scenario files and campaigns: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckScenario() { return NotBuilt("scenario"); }

} // namespace Verify
