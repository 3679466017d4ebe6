// ECS::Turning — turning a unit's sprite to face a point before it acts on it. Units whose rules give a
// turning time (`rotation`, seconds per step) turn one drawn angle per step and wait that long between
// steps; every other unit faces the point at once. Walking sets the facing directly and is not turning.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

namespace ECS::Turning {

using Components::Vector2D;

// True when the entity faces the point within half a drawn angle (or cannot or need not turn: no Sprite,
// no Transform, the point on its position); false while it still turns or waits. At most one turning
// step per call; `ms` is the step length (16): the wait between steps counts down by 16 per call.
bool Toward(Registry& registry, Entity entity, Vector2D point, int ms);

} // namespace ECS::Turning
