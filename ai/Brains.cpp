#include "ai/Brains.h"

namespace AI {

void Update(ECS::Registry&, Physics::Grid&, int) {}

} // namespace AI
