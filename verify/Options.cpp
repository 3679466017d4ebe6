// Options: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckOptions() { return NotBuilt("options"); }

} // namespace Verify
