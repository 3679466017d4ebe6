/*
 * Reaches the game setup through the registry's context and hands out a pointer the caller does
 * not own.
 */
#include "sim/WorldSetup.h"

namespace ECS::Standing {

const Core::GameSetup* SetupOf(const Registry& registry) {
    const WorldSetup* ref = registry.Ctx().Find<WorldSetup>();
    return ref ? ref->setup : nullptr;
}

} // namespace ECS::Standing
