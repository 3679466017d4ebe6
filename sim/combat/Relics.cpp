#include "sim/combat/Relics.h"

namespace ECS::Relics {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Relics
