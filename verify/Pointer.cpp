// The pointer: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckCursor() { return NotBuilt("cursor"); }
bool CheckCarcassPanel() { return NotBuilt("carcass"); }

} // namespace Verify
