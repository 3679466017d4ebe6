// Production and queue splits: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckProduction() { return NotBuilt("production"); }
bool CheckQueueSplit() { return NotBuilt("queuesplit"); }

} // namespace Verify
