/*
 * Works out population room: what a unit takes, what a player uses and the most he may use. Used
 * prices units in training through CostOf; a player without a record gets 0.
 */
#include "sim/buildings/Population.h"

#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/buildings/Production.h"

#include <algorithm>

namespace ECS::Population {

int CostOf(const Core::Rules::UnitRules& unit) {
    // The clamp keeps the loop inside the fixed costs array.
    const int n = std::clamp(unit.cost_count, 0, Core::Rules::kMaxCosts);
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        const Core::Rules::Cost& c = unit.costs[i];
        if (Core::Rules::Names(c, Core::Rules::CostSlot::PopulationRoom) && c.paid == 0) sum += c.amount;
    }
    return sum;
}

int Used(const Registry& registry, uint8_t player) {
    const Players::Player* p = Players::Find(registry, player);
    if (!p) return 0;
    int64_t used = Players::Resource(*p, Players::Slots::kPopulation).Whole();
    for (Entity e : registry.View<Components::ProductionQueue, Components::Owner>()) {
        if (registry.Get<Components::Owner>(e).player != player) continue;
        const Components::ProductionQueue& q = registry.Get<Components::ProductionQueue>(e);
        // Only a started front item counts, and only if it is a unit; items waiting behind it take
        // no room yet.
        if (q.count < 1 || !q.started || q.items[0].tech) continue;
        if (const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, q.items[0].id))
            used += CostOf(*rules);
    }
    return static_cast<int>(used);
}

int Capacity(const Registry& registry, uint8_t player) {
    const Players::Player* p = Players::Find(registry, player);
    if (!p) return 0;
    // Housing is added to population, so it counts as room still free: 12 and 8 give 20, or 15
    // under a limit of 15.
    const int64_t room = Players::Resource(*p, Players::Slots::kPopulation).Whole() +
                         Players::Resource(*p, Players::Slots::kHousing).Whole();
    return static_cast<int>(std::min<int64_t>(Players::PopulationLimit(registry), std::max<int64_t>(0, room)));
}

} // namespace ECS::Population
