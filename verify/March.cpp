// Marches and formations: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckMarch() { return NotBuilt("march"); }
bool CheckFormations() { return NotBuilt("formations"); }

} // namespace Verify
