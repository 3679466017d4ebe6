#include "sim/units/Trade.h"

namespace ECS::Trade {

void Update(Registry&, Physics::Grid&, int) {}

bool CanTrade(const Registry&, Entity, Entity) { return false; }

void Start(Registry&, Physics::Grid&, Entity, Entity) {}

} // namespace ECS::Trade
