// Aggression, passing, carrying on and stray arrows: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckAggression() { return NotBuilt("aggression"); }
bool CheckPassing() { return NotBuilt("passing"); }
bool CheckCarryOn() { return NotBuilt("carryon"); }
bool CheckStrayArrow() { return NotBuilt("strayarrow"); }

} // namespace Verify
