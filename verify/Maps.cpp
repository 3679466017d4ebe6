// Generated maps, connections and forests: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckMaps() { return NotBuilt("maps"); }
bool CheckConnections() { return NotBuilt("connections"); }
bool CheckForests() { return NotBuilt("forests"); }

} // namespace Verify
