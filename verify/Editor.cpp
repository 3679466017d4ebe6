// The scenario editor: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckEditor() { return NotBuilt("editor"); }

} // namespace Verify
