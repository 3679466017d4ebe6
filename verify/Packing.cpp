// Packing: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckPacking() { return NotBuilt("packing"); }

} // namespace Verify
