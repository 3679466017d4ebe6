/*
 * Leaves the simulation untouched and says so on standard error, once per process.
 */
#include "verify/Verify.h"

#include <cstdio>

namespace Verify::Stress {

void Populate(ECS::Simulation&) {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "[Verify] The stress armies are not built yet; the game starts as it is.\n");
}

} // namespace Verify::Stress
