// Routes that leave a tile, set off and are shared: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckStep() { return NotBuilt("step"); }
bool CheckSetOff() { return NotBuilt("setoff"); }
bool CheckSharedWalk() { return NotBuilt("sharedwalk"); }

} // namespace Verify
