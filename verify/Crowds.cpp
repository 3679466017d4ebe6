// Crowds, pockets and herding: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckHerding() { return NotBuilt("herding"); }
bool CheckCrowd() { return NotBuilt("crowd"); }
bool CheckPocket() { return NotBuilt("pocket"); }

} // namespace Verify
