// Drop sites: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckDropoff() { return NotBuilt("dropoff"); }
bool CheckUnfinishedDrop() { return NotBuilt("unfinisheddrop"); }
bool CheckDropoffBeyond() { return NotBuilt("dropoffbeyond"); }

} // namespace Verify
