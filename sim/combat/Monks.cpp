#include "sim/combat/Monks.h"

namespace ECS::Monks {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Monks
