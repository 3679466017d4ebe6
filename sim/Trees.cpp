/*
 * Tells trees from other entities by their unit's rules: TreeRules does the lookup, and Standing
 * adds the entity's own state, so a tree already felled or without a resource no longer counts.
 */
#include "sim/Trees.h"

#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/UnitComponents.h"

namespace ECS::Felling {

namespace {
constexpr int32_t kTreeClass = 15;
} // namespace

const Core::Rules::UnitRules* TreeRules(const Registry& registry, Entity entity) {
    const Components::Identity* identity = registry.TryGet<Components::Identity>(entity);
    if (!identity) return nullptr;
    const Core::Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(identity->unit);
    return rules && rules->unit_class == kTreeClass && rules->dying_graphic >= 0 ? rules : nullptr;
}

bool Standing(const Registry& registry, Entity entity) {
    // Valid is asked first, so the component tests run only on a live entity.
    if (!registry.Valid(entity) || registry.Has<Components::Felled>(entity) || !registry.Has<Components::Resource>(entity))
        return false;
    return TreeRules(registry, entity) != nullptr;
}

} // namespace ECS::Felling
