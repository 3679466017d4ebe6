#include "sim/combat/Animals.h"

namespace ECS::Animals {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Animals
