#include "sim/units/Felling.h"

#include "core/Rules.h"
#include "sim/Components.h"
#include "sim/units/Resources.h"

namespace ECS::Felling {

namespace {
constexpr int32_t kTreeClass = 15;
} // namespace

bool Standing(const Registry& registry, Entity entity) {
    if (!registry.Valid(entity) || registry.Has<Components::Felled>(entity) || !registry.Has<Components::Resource>(entity))
        return false;
    const Components::Identity* identity = registry.TryGet<Components::Identity>(entity);
    if (!identity) return false;
    const Core::Rules::UnitRules* rules = Core::Rules::Unit(identity->unit);
    return rules && rules->unit_class == kTreeClass && rules->dying_graphic >= 0;
}

} // namespace ECS::Felling
