#include "sim/units/Workers.h"

namespace ECS::Systems::WorkerSystem {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Systems::WorkerSystem
