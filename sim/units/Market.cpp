#include "sim/units/Market.h"

#include "core/ConfigManager.h"
#include "sim/Components.h"
#include "sim/buildings/Buildings.h"

namespace ECS::Market {

bool IsMarket(const Registry& registry, Entity entity, uint8_t player) {
    if (!registry.Valid(entity)) return false;
    const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
    const Components::Identity* id = registry.TryGet<Components::Identity>(entity);
    const Components::Building* building = registry.TryGet<Components::Building>(entity);
    if (!owner || !id || !building || owner->player != player || building->complete != 1) return false;
    const int32_t market = Core::ConfigManager::Get().GetUnitIdByName("MRKT");
    return market >= 0 && id->unit == market;
}

} // namespace ECS::Market
