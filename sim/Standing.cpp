/*
 * Fetches the setup pointer from the registry context, null when none is stored there.
 */
#include "sim/Standing.h"

namespace ECS::Standing {

const Core::GameSetup* SetupOf(const Registry& registry) {
    const Core::GameSetup* const* setup = registry.Ctx().Find<const Core::GameSetup*>();
    return setup ? *setup : nullptr;
}

bool Defeated(const Registry&, uint8_t) { return false; }

} // namespace ECS::Standing
