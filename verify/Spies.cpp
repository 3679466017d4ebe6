// Spies: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckSpies() { return NotBuilt("spies"); }

} // namespace Verify
