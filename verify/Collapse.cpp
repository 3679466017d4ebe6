// Collapse, building over stumps and town-centre ground: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckCollapse() { return NotBuilt("collapse"); }
bool CheckBuildOverStump() { return NotBuilt("buildstump"); }
bool CheckTownCenterGround() { return NotBuilt("tcground"); }

} // namespace Verify
