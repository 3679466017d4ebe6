// Software-renderer drawing: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckHalve() { return NotBuilt("halve"); }
bool CheckOutline() { return NotBuilt("outline"); }

} // namespace Verify
