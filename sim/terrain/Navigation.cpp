/*
 * The survey is an empty call: it reads and records nothing.
 */
#include "sim/terrain/Navigation.h"

namespace ECS::Navigation {

void Survey(Registry&, const Physics::Grid&) {}

} // namespace ECS::Navigation
