// Score: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckScore() { return NotBuilt("score"); }

} // namespace Verify
