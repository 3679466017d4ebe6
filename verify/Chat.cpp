// Chat: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckChat() { return NotBuilt("chat"); }

} // namespace Verify
