// ECS::Units — making units and giving them a new shape. Only the component the match rules read
// exists yet; spawning comes with the units subsystem.
#pragma once

#include <cstdint>

namespace ECS::Components {

// A unit whose rules are not its owner's (a converted unit keeps its former player's).
struct RulesOf {
    uint8_t player = 0;
};

} // namespace ECS::Components
