#include "sim/terrain/Fog.h"

namespace ECS::Fog {

void Update(Registry&) {}

} // namespace ECS::Fog
