// Crowds sent to one point: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckSpread() { return NotBuilt("spread"); }

} // namespace Verify
