// Until the scenario reader exists every scenario start fails with the reason, and callers fall back on
// the setup they had.
#include "scenario/Setup.h"

namespace Scenario {

bool SetupFor(const std::string&, int, Core::GameSetup&, std::string& reason) {
    reason = "scenarios are not built yet";
    return false;
}

} // namespace Scenario
