// Object art: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckObjectArt() { return NotBuilt("objectart"); }

} // namespace Verify
