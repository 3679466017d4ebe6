// ECS::Combat — engagement, target choice, chasing, retaliation and damage. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Combat {

// Stage 17: fights advance. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);
// Valid, not Dying, with a Transform and a Health above 0 hit points.
bool Alive(const Registry& registry, Entity entity);

} // namespace ECS::Combat
