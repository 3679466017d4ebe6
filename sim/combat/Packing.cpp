#include "sim/combat/Packing.h"

namespace ECS::Packing {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Packing
