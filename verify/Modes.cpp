// Game modes: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckModes() { return NotBuilt("modes"); }

} // namespace Verify
