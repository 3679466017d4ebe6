#include "sim/units/Mortality.h"

namespace ECS::Mortality {

void LayDown(Registry&, Entity) {}
void Spent(Registry&, Entity) {}

} // namespace ECS::Mortality
