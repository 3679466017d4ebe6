// Victory, wonder counts and lobby victory: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckVictory() { return NotBuilt("victory"); }
bool CheckWonderCount() { return NotBuilt("wondercount"); }
bool CheckLobbyVictory() { return NotBuilt("lobbyvictory"); }

} // namespace Verify
