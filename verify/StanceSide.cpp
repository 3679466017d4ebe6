// Stance sides: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckStanceSide() { return NotBuilt("stanceside"); }

} // namespace Verify
