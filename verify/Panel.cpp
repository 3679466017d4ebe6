// The command panel: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckButtons() { return NotBuilt("buttons"); }
bool CheckHelp() { return NotBuilt("help"); }

} // namespace Verify
