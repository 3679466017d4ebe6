// The stress fill: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckStress() { return NotBuilt("stress"); }

} // namespace Verify
