// Monks, conversion and capture: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckMonks() { return NotBuilt("monks"); }
bool CheckCapture() { return NotBuilt("capture"); }
bool CheckConversion() { return NotBuilt("converted"); }

} // namespace Verify
