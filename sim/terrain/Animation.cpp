/*
 * The step is an empty call: it leaves the registry unchanged.
 */
#include "sim/terrain/Animation.h"

namespace ECS::Systems::AnimationSystem {

void Update(Registry&, int) {}

} // namespace ECS::Systems::AnimationSystem
