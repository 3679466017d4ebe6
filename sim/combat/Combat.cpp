#include "sim/combat/Combat.h"

#include "sim/Components.h"
#include "sim/terrain/Navigation.h"
#include "sim/units/Mortality.h"

namespace ECS::Combat {

void Update(Registry&, Physics::Grid&, int) {}

bool Alive(const Registry& registry, Entity entity) {
    if (!registry.Valid(entity) || registry.Has<Components::Dying>(entity) ||
        !registry.Has<Components::Transform>(entity))
        return false;
    const Components::Health* health = registry.TryGet<Components::Health>(entity);
    return health && health->hitPoints > 0;
}

} // namespace ECS::Combat
