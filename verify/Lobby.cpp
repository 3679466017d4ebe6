// The lobby: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckLobby() { return NotBuilt("lobby"); }

} // namespace Verify
