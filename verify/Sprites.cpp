// Sprite frames and draw layers: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckSequence() { return NotBuilt("sequence"); }
bool CheckShipAngles() { return NotBuilt("shipangles"); }
bool CheckFelledPlaced() { return NotBuilt("felledplaced"); }
bool CheckHawks() { return NotBuilt("hawks"); }
bool CheckCarcassArt() { return NotBuilt("carcassart"); }

} // namespace Verify
