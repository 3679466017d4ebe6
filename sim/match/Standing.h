// ECS::Standing — two facts of the match that the rules of tribute, technologies and spies read and
// other parts own: the setup the world was started from and whether a player is out.
//
//   WorldSetup  the context's reference to the world's setup
//   SetupOf     the world's setup, through the registry context
//   Defeated    whether a player is out
#pragma once

#include "sim/WorldSetup.h"
#include "core/GameSetup.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Standing {

// The player's defeated bit in the victory state; false for a player above 8 and without the state.
bool Defeated(const Registry& registry, uint8_t player);

} // namespace ECS::Standing
