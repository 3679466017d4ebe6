// Fishing: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckFishing() { return NotBuilt("fishing"); }

} // namespace Verify
