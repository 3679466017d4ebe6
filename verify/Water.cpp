// Water: not built yet; clearing the water round a point is.
#include "verify/Checks.h"
#include "verify/Shared.h"

#include <vector>

namespace Verify {

void ClearAround(ECS::Simulation& world, Vector2D point, int radius) {
    namespace C = ECS::Components;
    const Core::Fixed32 reach = Core::Fixed32::FromInt(radius);
    std::vector<ECS::Entity> near;
    for (ECS::Entity e : world.registry.View<C::Transform, C::Health>())
        if (Shore::Apart(world.registry.Get<C::Transform>(e).position, point) < reach) near.push_back(e);
    for (ECS::Entity e : near) world.registry.Destroy(e);
}

bool CheckWater() { return NotBuilt("water"); }

} // namespace Verify
