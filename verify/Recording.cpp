// Recordings: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckRecording() { return NotBuilt("recording"); }

} // namespace Verify
