// AI — the computer players that play inside the step. Only the calls of the start and the step exist
// yet, and they do nothing until the computer players are built. Beside this header: script/ holds the
// script language (its vocabulary, AI::Lang, so far), brain/ will hold the running players and plan/
// their planners.
#pragma once

#include "sim/Registry.h"

namespace Core { struct GameSetup; }
namespace Physics { struct Grid; }

namespace AI {

// At the start: one brain per present computer seat 1 to 8, in the context. Not built yet: does nothing.
void Setup(ECS::Registry& registry, const Core::GameSetup& setup);
// After a scenario start: the brains of the seats whose scenario carries a script of their own
// recompiled. Not built yet: does nothing.
void UseScenario(ECS::Registry& registry, const Core::GameSetup& setup);
// Stage 5: the computer players' clocks and thinking; their commands apply at once through ECS::Orders::Execute. Not built yet: does nothing.
void Update(ECS::Registry& registry, Physics::Grid& grid, int ms);

} // namespace AI
