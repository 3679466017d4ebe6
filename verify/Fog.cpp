// Fog, flags and vision: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckFog() { return NotBuilt("fog"); }
bool CheckFlag() { return NotBuilt("flag"); }
bool CheckVision() { return NotBuilt("vision"); }
bool CheckFogEdge() { return NotBuilt("fogedge"); }

} // namespace Verify
