// Market, trade and tribute: not built yet.
#include "verify/Checks.h"
#include "verify/Shared.h"

namespace Verify {

bool CheckMarket() { return NotBuilt("market"); }
bool CheckTrade() { return NotBuilt("trade"); }
bool CheckTribute() { return NotBuilt("tribute"); }

} // namespace Verify
