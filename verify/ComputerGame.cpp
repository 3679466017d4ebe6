// The computer-player game: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckAI() { return NotBuilt("ai"); }

} // namespace Verify
