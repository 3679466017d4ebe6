// Walls and gates: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckWalls() { return NotBuilt("walls"); }
bool CheckGatePlace() { return NotBuilt("gateplace"); }

} // namespace Verify
