// ECS::Buildings — the art of buildings: the pieces a finished building is drawn from. Only the call the
// match rules make is here yet; the buildings subsystem fills it in.
#pragma once

#include "sim/Registry.h"

namespace ECS::Buildings {

// Rebuilds a finished building's art (its pieces and sprite) after its owner's age or technologies
// changed the art it shows; a foundation or an entity that is no building is left alone. Not built yet:
// does nothing.
void RefreshArt(Registry& registry, Entity building);

} // namespace ECS::Buildings
