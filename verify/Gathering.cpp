// Gathering: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckGathering() { return NotBuilt("gathering"); }

} // namespace Verify
