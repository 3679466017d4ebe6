#include "sim/buildings/Buildings.h"

namespace ECS::Buildings {

void Complete(Registry&, Physics::Grid&, Entity) {}

bool FoundationGround(const Core::Rules::UnitRules& rules, int32_t& terrain) {
    if (rules.foundation_terrain < 0) return false;
    terrain = rules.foundation_terrain;
    return true;
}

} // namespace ECS::Buildings
