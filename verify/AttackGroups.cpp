// Attack groups, crossings and answers: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckCrossing() { return NotBuilt("crossing"); }
bool CheckAttackGroups() { return NotBuilt("attackgroups"); }
bool CheckAnswerDraft() { return NotBuilt("answerdraft"); }

} // namespace Verify
