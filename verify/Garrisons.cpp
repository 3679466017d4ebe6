// Garrisons: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckGarrison() { return NotBuilt("garrison"); }
bool CheckGarrisonFall() { return NotBuilt("garrisonfall"); }

} // namespace Verify
