// Water: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckWater() { return NotBuilt("water"); }

} // namespace Verify
