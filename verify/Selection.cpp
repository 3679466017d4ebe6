// Box selection, idle military and the minimap: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckSelection() { return NotBuilt("selection"); }
bool CheckIdleMilitary() { return NotBuilt("idlemilitary"); }
bool CheckMinimapDead() { return NotBuilt("minimapdead"); }

} // namespace Verify
