#include "sim/units/Allegiance.h"

namespace ECS::Allegiance {

void Capture(Registry&, Physics::Grid&) {}

} // namespace ECS::Allegiance
