// Landings: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckLanding() { return NotBuilt("landing"); }

} // namespace Verify
