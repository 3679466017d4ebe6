// ECS::Standing's record of the setup a world runs on, which every stage may read; the players' standing
// (defeat) is the match rules' (sim/match/Standing.h).
#pragma once

#include "core/GameSetup.h"
#include "sim/Registry.h"

namespace ECS::Standing {

// Registry context: the setup the stages read. It refers to the world's own (ECS::Simulation::setup,
// put here by Simulation::TakeSetup); the world keeps the one copy.
struct WorldSetup {
    const Core::GameSetup* setup = nullptr;
};

// The setup the registry context refers to; null without one.
const Core::GameSetup* SetupOf(const Registry& registry);

} // namespace ECS::Standing
