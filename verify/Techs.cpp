// Technologies: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckTechs() { return NotBuilt("techs"); }

} // namespace Verify
