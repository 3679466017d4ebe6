// Farms: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckFarmOrder() { return NotBuilt("farmorder"); }
bool CheckFarmField() { return NotBuilt("farmfield"); }

} // namespace Verify
