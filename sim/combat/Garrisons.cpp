#include "sim/combat/Garrisons.h"

namespace ECS::Garrisons {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Garrisons
