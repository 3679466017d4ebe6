// Construction: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckConstruction() { return NotBuilt("building"); }

} // namespace Verify
