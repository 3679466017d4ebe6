// ECS::Triggers — the triggers of a scenario running inside the world. So far only the state the players'
// selections are copied into and the step's call, which does nothing until the triggers are built.
//
//   State     per player 0 to 8 the entities last selected (registry context, in scenario games)
//   Update    the triggers stage
#pragma once

#include "sim/Registry.h"

#include <array>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Triggers {

// What the triggers read of the world between steps. Each selection holds only entities that were
// valid when copied, at most as many as one command may name.
struct State {
    std::array<std::vector<Entity>, 9> selected;  // by player 0 to 8
};

// Stage 25: trigger timers advance; effects apply commands at once through ECS::Orders::Execute. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Triggers
