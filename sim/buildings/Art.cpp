/*
 * RefreshArt has an empty body, so calling it changes nothing.
 */
#include "sim/buildings/Art.h"

namespace ECS::Buildings {

void RefreshArt(Registry&, Entity) {}

} // namespace ECS::Buildings
