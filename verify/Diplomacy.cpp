// Diplomacy: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckDiplomacy() { return NotBuilt("diplomacy"); }

} // namespace Verify
