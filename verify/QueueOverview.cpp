// The production overview: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckQueueOverview() { return NotBuilt("queueoverview"); }

} // namespace Verify
