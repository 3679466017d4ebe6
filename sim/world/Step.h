// ECS::Step — the passes of the simulation step that belong to the step itself, callable alone so that
// checks and tools can run one of them on a world.
//
//   Orders              stage 4: the world's whole inbox taken at once, each command applied in push order
//   PreviousPositions   between stages 6 and 7: every Transform's previous = position
//   Mortality           stage 19: deaths (Dying timers), decay (corpses and carcasses), spent remains
//   Completion          stage 20: farm ground by progress, buildings at full progress completed
//   CompletionDue       its first half: the farm ground laid and the buildings due, without completing
//   FarmStage           the ground an unfinished farm shows at a progress
#pragma once

#include "core/Fixed32.h"
#include "core/Types.h"
#include "sim/Registry.h"

#include <vector>

namespace Core { struct CommandQueue; }
namespace Physics { struct Grid; }

namespace ECS::Step {

// Takes every command of the inbox (the world's own queue) and applies each through
// ECS::Orders::Execute in push order; a command pushed meanwhile waits for the next call.
void Orders(Registry& registry, Physics::Grid& grid, Core::CommandQueue& inbox);
// previous = position for every entity with a Transform.
void PreviousPositions(Registry& registry);
// Dying timers - ms (walked last packed first); those at 0 or less are laid down and destroyed. Then
// corpses: a carcass (one with a Resource) loses (rate x ms / 1000) food, whole units at a time, and is
// spent at 0 or less; other remains count down, play their frames evenly over their total time and are
// spent at 0 or less. Spent remains lay what follows them, workers aiming at them get the null target,
// and they are destroyed.
void Mortality(Registry& registry, int ms);
// Unfinished buildings with Building, Identity and Transform: full progress (raw 2^32 or more) are
// completed through ECS::Buildings::Complete, in view order; below that, a farm (class 49 with a
// foundation terrain) has FarmStage of its progress laid under its footprint.
void Completion(Registry& registry, Physics::Grid& grid);
// The first half of Completion: lays the farms' ground and answers the buildings due, in view order.
std::vector<Entity> CompletionDue(Registry& registry, Physics::Grid& grid);
// FarmBuild1 below raw 0x55555555 (a third), FarmBuild2 below raw 0xAAAAAAAA, FarmBuild3 from there.
Core::TerrainType FarmStage(Core::Fixed32 progress);

} // namespace ECS::Step
