// Saved games: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckSave() { return NotBuilt("save"); }
bool CheckSaveCheats() { return NotBuilt("savecheats"); }

} // namespace Verify
