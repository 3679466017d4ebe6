// Seven computer seats and attack targets: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckSeven() { return NotBuilt("seven"); }
bool CheckTargets() { return NotBuilt("targets"); }

} // namespace Verify
