// ECS::Systems::MovementSystem — every walking entity moved one step along its Path: speed into a
// distance, waypoint after waypoint while the straight way stays clear, arrival at a target's box or
// at a body standing on the destination, a sideways push that keeps bodies apart, a new route when
// blocked (at most 4 per walk), a destination moved aside when a body stands on it (at most 4), the
// facing of the walking direction, and the path reset when the walk is over. It reads the traffic
// index Survey built at the start of the step, so every unit sees the others where they stood then.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Systems::MovementSystem {

// Stage 9: every entity with Transform, Path and Sprite walks one step of `ms` (16) milliseconds, in
// view order. An entity without usable rules (Identity, Owner and rules) walks 0.8 tiles a second.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Systems::MovementSystem
