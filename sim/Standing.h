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

// The setup the world's context refers to: the world's set-up puts a `const Core::GameSetup*` to the
// world's own copy into the context. Null when there is none.
const Core::GameSetup* SetupOf(const Registry& registry);
// Whether the player is out by the world's victory state; false for a player outside 1 to 8 and for a
// world without that state. The victory state comes with the victory rules; until then nobody is out.
bool Defeated(const Registry& registry, uint8_t player);

} // namespace ECS::Standing
