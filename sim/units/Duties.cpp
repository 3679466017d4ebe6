#include "sim/units/Duties.h"

namespace ECS::Duties {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Duties
