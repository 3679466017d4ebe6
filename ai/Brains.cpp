/*
 * Defines three entry points with empty bodies; calling them changes nothing.
 */
#include "ai/Brains.h"

namespace AI {

void Setup(ECS::Registry&, const Core::GameSetup&) {}
void UseScenario(ECS::Registry&, const Core::GameSetup&) {}
void Update(ECS::Registry&, Physics::Grid&, int) {}

} // namespace AI
