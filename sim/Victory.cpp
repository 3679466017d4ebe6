/*
 * Defines the victory step with an empty body, so calling it changes nothing.
 */
#include "sim/Victory.h"

namespace ECS::Victory {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Victory
