// Network play: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckNet() { return NotBuilt("net"); }

} // namespace Verify
