/*
 * The step is an empty call: units and grid stay unchanged.
 */
#include "sim/terrain/Movement.h"

namespace ECS::Systems::MovementSystem {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Systems::MovementSystem
