#include "sim/buildings/Walls.h"

namespace ECS::Walls {

void SetAllies(Registry&, Physics::Grid&) {}
void Update(Registry&, const Physics::Grid&) {}

} // namespace ECS::Walls
