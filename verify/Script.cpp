// The computer-player scripts: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckScript() { return NotBuilt("script"); }

} // namespace Verify
