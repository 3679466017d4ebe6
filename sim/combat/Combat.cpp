#include "sim/combat/Combat.h"

#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/terrain/Navigation.h"
#include "sim/units/Mortality.h"
#include "sim/units/Villagers.h"

namespace ECS::Combat {

void Update(Registry&, Physics::Grid&, int) {}

void FirstLook(Registry&, Entity) {}

const Core::Rules::UnitRules* FightingRules(const Registry& registry, Entity entity) {
    const int32_t unit = Villagers::DisplayUnit(registry, entity);
    if (unit < 0) return nullptr;
    return Players::UnitOf(registry, Players::RulesPlayer(registry, entity), unit);
}

const Core::Rules::UnitRules* DefendingRules(const Registry& registry, Entity entity) {
    const Components::Identity* identity = registry.TryGet<Components::Identity>(entity);
    if (!identity) return nullptr;
    return Players::UnitOf(registry, Players::RulesPlayer(registry, entity), identity->unit);
}

bool Alive(const Registry& registry, Entity entity) {
    if (!registry.Valid(entity) || registry.Has<Components::Dying>(entity) ||
        !registry.Has<Components::Transform>(entity))
        return false;
    const Components::Health* health = registry.TryGet<Components::Health>(entity);
    return health && health->hitPoints > 0;
}

Buildings::Bounds BoxOf(const Registry& registry, Entity entity) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(entity);
    const Components::Vector2D p = transform ? transform->position : Components::Vector2D{};
    if (registry.Has<Components::Building>(entity)) {
        if (const Components::Identity* identity = registry.TryGet<Components::Identity>(entity))
            return Buildings::FootprintBounds(p, identity->unit);
    }
    const Core::Rules::UnitRules* rules = DefendingRules(registry, entity);
    if (!rules) return Buildings::Bounds{p.x, p.y, p.x, p.y};
    return Buildings::Bounds{p.x - rules->size_y, p.y - rules->size_x, p.x + rules->size_y, p.y + rules->size_x};
}

} // namespace ECS::Combat
