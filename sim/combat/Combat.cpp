#include "sim/combat/Combat.h"

namespace ECS::Combat {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Combat
