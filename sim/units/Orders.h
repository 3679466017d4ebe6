// ECS::Orders — every player command carried out on the world, one handler per command kind. The calls
// the step makes are here; the units subsystem fills them in.
#pragma once

#include "core/Commands.h"
#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Orders {

// Applies one command through the handler of its kind; a command the issuer may not give or that cannot
// be carried out changes nothing. Only the chat, cheat and resign commands are carried out yet; every
// other kind does nothing until the units subsystem builds its handler.
void Execute(Registry& registry, Physics::Grid& grid, const Core::Command& command);
// Stage 7: units whose path is finished take their next queued waypoint. Not built yet: does nothing.
void WalkOnToWaypoints(Registry& registry, Physics::Grid& grid);

} // namespace ECS::Orders
