/*
 * Supplies a trigger stage that ignores its arguments and leaves the world unchanged.
 */
#include "scenario/Triggers.h"

namespace ECS::Triggers {

void Update(Registry&, Physics::Grid&, int) {}

} // namespace ECS::Triggers
