/*
 * Judges a repair from cheap checks on the two entities first and the rule tables last. CanRepair
 * settles worker, target state and diplomacy, then fetches the target's rules and those of the
 * player's repairer unit, and Names tests that unit's tasks until one fits. It only reads the
 * registry, so an answer holds just for the moment it is asked.
 */
#include "sim/Data.h"
#include "sim/units/Repairs.h"

#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Fighting.h"
#include "sim/Registry.h"
#include "sim/Villagers.h"
#include "sim/units/Workers.h"

#include <algorithm>

namespace ECS::Repairs {

namespace {
constexpr int32_t kRepairTask = 106;
constexpr int32_t kBuildingType = 80;

// The most specific field decides alone: with UnitID 0 or above, a different unit is refused even
// when ClassID would match. With both fields negative, only the target's type 80 counts.
bool Names(const Core::Rules::UnitTask& task, const Core::Rules::UnitRules& target, int32_t unit) {
    if (task.ActionType != kRepairTask) return false;
    if (task.UnitID >= 0) return task.UnitID == unit;
    if (task.ClassID >= 0) return task.ClassID == target.unit_class;
    return target.type == kBuildingType;
}
} // namespace

bool CanRepair(const Registry& registry, Entity worker, Entity target) {
    if (!registry.Valid(worker) || !registry.Valid(target) || worker == target) return false;
    const Components::Worker* w = registry.TryGet<Components::Worker>(worker);
    if (!w || w->own_unit != -1 || !Combat::Alive(registry, target)) return false;
    const Components::Health* health = registry.TryGet<Components::Health>(target);
    // Equal counts as whole: 50 of 50 is refused, 49 of 50 goes on.
    if (!health || health->hitPoints >= health->maximum) return false;
    if (const Components::Building* b = registry.TryGet<Components::Building>(target); b && !b->complete) return false;

    const Components::Owner* own = registry.TryGet<Components::Owner>(worker);
    // A worker without an Owner acts as player 0, both for the stance and for the repairer lookup.
    const uint8_t player = own ? own->player : 0;
    if (const Components::Owner* theirs = registry.TryGet<Components::Owner>(target);
        theirs && theirs->player != 0 && theirs->player != player &&
        Diplomacy::StanceOf(registry, player, theirs->player) != static_cast<uint8_t>(Diplomacy::Stance::Ally))
        return false;

    const Components::Identity* identity = registry.TryGet<Components::Identity>(target);
    if (!identity) return false;
    const Core::Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(identity->unit);
    if (!rules) return false;
    // The tasks come from this one unit, not from the worker's own Identity, so all villagers of a
    // player get the same answer.
    const Core::Rules::UnitRules* repairer = Players::UnitOf(registry, player, Villagers::UnitId(ECS::Data::Of(registry), Components::VillagerJob::Repairer, false));
    if (!repairer) return false;
    const int count = std::clamp(repairer->task_count, 0, Core::Rules::kMaxTasks);
    for (int i = 0; i < count; ++i)
        if (Names(repairer->tasks[static_cast<size_t>(i)], *rules, identity->unit)) return true;
    return false;
}

} // namespace ECS::Repairs
