#include "sim/units/Repairs.h"

namespace ECS::Repairs {

bool CanRepair(const Registry&, Entity, Entity) { return false; }

} // namespace ECS::Repairs
