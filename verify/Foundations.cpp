// Foundations: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckFoundations() { return NotBuilt("foundations"); }

} // namespace Verify
