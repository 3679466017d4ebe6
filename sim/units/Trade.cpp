#include "sim/units/Trade.h"

namespace ECS::Trade {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Trade
