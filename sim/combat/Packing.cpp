#include "sim/combat/Packing.h"

#include "sim/Components.h"
#include "sim/combat/Combat.h"

namespace ECS::Packing {

void Update(Registry&, Physics::Grid&, int) {}

bool Busy(const Registry& registry, Entity entity) {
    return registry.Valid(entity) && registry.Has<Components::Transforming>(entity);
}

void ArmFor(Registry& registry, Entity entity) {
    if (!registry.Valid(entity)) return;
    const Core::Rules::UnitRules* rules = Combat::DefendingRules(registry, entity);
    if (rules && rules->attack_count > 0 && rules->reload.raw > 0) {
        if (!registry.Has<Components::Combat>(entity)) registry.Emplace<Components::Combat>(entity);
        return;
    }
    registry.Remove<Components::Combat>(entity);
}

} // namespace ECS::Packing
