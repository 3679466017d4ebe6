// Navy and fish traps: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckNavy() { return NotBuilt("navy"); }
bool CheckDeadTrap() { return NotBuilt("deadtrap"); }

} // namespace Verify
