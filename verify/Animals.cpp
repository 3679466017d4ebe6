// Animals, duties, corpse colours and wolves: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckAnimals() { return NotBuilt("animals"); }
bool CheckDuties() { return NotBuilt("duties"); }
bool CheckCorpseColour() { return NotBuilt("corpsecolour"); }
bool CheckWolves() { return NotBuilt("wolves"); }

} // namespace Verify
