// Combat: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckCombat() { return NotBuilt("combat"); }

} // namespace Verify
