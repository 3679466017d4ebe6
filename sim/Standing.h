// ECS::Standing — two facts of the match that the rules of tribute, technologies and spies read and
// other parts own: the setup the world was started from and whether a player is out.
//
//   SetupOf     the world's setup, through the registry context
//   Defeated    whether a player is out
#pragma once

#include "core/GameSetup.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Standing {

// The Core::GameSetup of the registry context (the world's set-up puts it there); null without one.
const Core::GameSetup* SetupOf(const Registry& registry);
// The player's defeated bit in the victory state; false for a player above 8 and without the state.
bool Defeated(const Registry& registry, uint8_t player);

} // namespace ECS::Standing
