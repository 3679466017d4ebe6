// What the checks of fights share beyond verify/Shared.h: stepping a world, a fighter's target and
// setting its stance by hand. Only the combat family's files include it.
#pragma once

#include "sim/CombatComponents.h"
#include "sim/Registry.h"
#include "sim/world/Simulation.h"

namespace Verify {

namespace {

inline void Steps(ECS::Simulation& world, int n) {
    for (int i = 0; i < n; ++i) world.Update(ECS::kStepMs);
}

// The fighter's target; the null entity for anything without a Combat.
inline ECS::Entity TargetOf(const ECS::Registry& r, ECS::Entity e) {
    const ECS::Components::Combat* c = r.Valid(e) ? r.TryGet<ECS::Components::Combat>(e) : nullptr;
    return c ? c->target : ECS::kNull;
}

// Nothing for anything without a Combat.
inline void SetStance(ECS::Registry& r, ECS::Entity e, uint8_t stance) {
    if (ECS::Components::Combat* c = r.Valid(e) ? r.TryGet<ECS::Components::Combat>(e) : nullptr) c->stance = stance;
}

} // namespace

} // namespace Verify
