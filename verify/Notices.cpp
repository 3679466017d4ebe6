// Notices: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckNotices() { return NotBuilt("notices"); }

} // namespace Verify
