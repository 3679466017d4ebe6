#include "sim/buildings/Production.h"

namespace ECS::Production {

void Update(Registry&, const Physics::Grid&, int) {}

} // namespace ECS::Production
