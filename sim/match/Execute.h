// ECS::Orders::Execute — the one door through which a command reaches the world: the dispatch of every
// command kind to its handler, the units' orders and the player-level orders of the match alike.
#pragma once

#include "core/Commands.h"
#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Orders {

// Applies one command through the handler of its kind; a command the issuer may not give or that cannot
// be carried out changes nothing. The kinds whose subsystems are not built yet go to named handlers
// that do nothing.
void Execute(Registry& registry, Physics::Grid& grid, const Core::Command& command);

} // namespace ECS::Orders
