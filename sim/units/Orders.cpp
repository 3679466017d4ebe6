#include "sim/units/Orders.h"

namespace ECS::Orders {

void Execute(Registry&, Physics::Grid&, const Core::Command&) {}
void WalkOnToWaypoints(Registry&, Physics::Grid&) {}

} // namespace ECS::Orders
