// Felling, stumps and walled-in trees: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckFelling() { return NotBuilt("felling"); }
bool CheckWalledTree() { return NotBuilt("walledtree"); }
bool CheckStumps() { return NotBuilt("stumps"); }

} // namespace Verify
