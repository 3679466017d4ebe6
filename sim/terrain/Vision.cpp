#include "sim/terrain/Vision.h"

namespace ECS::Vision {

void Update(Registry&) {}

} // namespace ECS::Vision
