/*
 * Gives the step's two score calls empty bodies, so nothing changes.
 */
#include "sim/Score.h"

namespace ECS::Score {

void Advance(Registry&, int) {}
void Update(Registry&) {}

} // namespace ECS::Score
