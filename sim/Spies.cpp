#include "sim/Spies.h"

namespace ECS::Spies {

void Update(Registry&) {}

} // namespace ECS::Spies
