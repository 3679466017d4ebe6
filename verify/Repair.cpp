// Repair: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckRepair() { return NotBuilt("repair"); }

} // namespace Verify
