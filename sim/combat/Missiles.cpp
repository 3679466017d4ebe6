#include "sim/combat/Missiles.h"

namespace ECS::Missiles {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Missiles
