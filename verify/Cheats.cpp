// Cheats: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckCheats() { return NotBuilt("cheats"); }

} // namespace Verify
