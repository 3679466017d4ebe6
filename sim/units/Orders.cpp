/*
 * Decides who may command an entity and switches units between jobs. The order handlers first ask
 * Owns or Commands, then start a job through GatherFrom, PutToWork or Repair, or a walk through
 * WalkTo. These clear the old job with DropCurrentJob before the new one is set, since stale
 * targets or waypoints would otherwise compete with it. Job state lives in the unit's components,
 * chiefly Worker, whose state field selects whether its target or its site matters.
 */
#include "sim/Data.h"
#include "sim/units/Orders.h"

#include "core/RuleTables.h"
#include "sim/CheatToggles.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/units/Duties.h"
#include "sim/units/OrderHandlers.h"
#include "sim/units/Repairs.h"
#include "sim/units/Resources.h"
#include "sim/units/Mortality.h"
#include "sim/units/Trade.h"
#include "sim/Villagers.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ECS::Orders {

namespace {

using Components::Worker;

constexpr int32_t kGatherTask = 5;
// Worker states whose errand is held in site; a gathering worker is in state 1 and uses target
// instead.
constexpr uint8_t kBuilding = 4, kRepairing = 5;

// A task of a gatherer's rules names the target by its unit id, or by the class of its global rules.
bool Names(const ECS::Data& data, const Core::Rules::UnitTask& task, int32_t targetUnit) {
    // A UnitID of 0 or more settles the match alone, so the class is tried only when UnitID is
    // negative. With both negative the task names nothing.
    if (task.UnitID >= 0) return task.UnitID == targetUnit;
    if (task.ClassID < 0) return false;
    const Core::Rules::UnitRules* global = data.Unit(targetUnit);
    return global && global->unit_class == task.ClassID;
}

// Whether a gatherer that is no villager has a gather task for the target, by its owner's rules.
bool MayGather(const Registry& registry, Entity worker, Entity target) {
    const Components::Identity* id = registry.TryGet<Components::Identity>(worker);
    const Components::Owner* owner = registry.TryGet<Components::Owner>(worker);
    const Components::Identity* targetId = registry.TryGet<Components::Identity>(target);
    if (!id || !owner || !targetId) return false;
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, owner->player, id->unit);
    if (!rules) return false;
    // Keeps the loop inside the fixed tasks array whatever count the rules carry; a negative count
    // becomes 0 and finds no task.
    const int32_t count = std::clamp<int32_t>(rules->task_count, 0, Core::Rules::kMaxTasks);
    for (int32_t i = 0; i < count; ++i) {
        const Core::Rules::UnitTask& task = rules->tasks[static_cast<size_t>(i)];
        if (task.ActionType == kGatherTask && Names(ECS::Data::Of(registry), task, targetId->unit)) return true;
    }
    return false;
}

} // namespace

bool Owns(const Registry& registry, Entity entity, uint8_t player) {
    // A unit whose death is playing takes no orders: it would walk or fight as a corpse.
    if (!registry.Valid(entity) || registry.Has<Components::Dying>(entity)) return false;
    const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
    if (!owner) return false;
    if (owner->player == player) return true;
    // Another player's units are refused, but player 0's may be commanded while CommandsNature
    // holds for the issuer, and then only those with Health that are neither buildings nor
    // resources.
    if (player != 0 && owner->player == 0)
        return registry.Has<Components::Health>(entity) && !registry.Has<Components::Building>(entity) &&
               !registry.Has<Components::Resource>(entity) && Cheats::CommandsNature(registry, player);
    return false;
}

// Stricter than Owns: an owned unit without a Transform has no position to walk from, so it is
// refused here, while a stance order, which asks only Owns, still reaches it.
bool Commands(const Registry& registry, Entity entity, uint8_t player) {
    return Owns(registry, entity, player) && registry.Has<Components::Transform>(entity);
}

// Leaves Path alone, so a caller must remove or replace it or the unit keeps walking to the old
// destination. Worker's target and site also keep their values; state 0 is what ends the job.
void DropCurrentJob(Registry& registry, Entity e) {
    if (!registry.Valid(e)) return;
    registry.Remove<Components::Boarding>(e);
    registry.Remove<Components::Interrupted>(e);
    registry.Remove<Components::Waypoints>(e);
    registry.Remove<Components::Landing>(e);
    registry.Remove<Components::Duty>(e);
    registry.Remove<Components::RelicErrand>(e);
    if (Components::Trader* trader = registry.TryGet<Components::Trader>(e)) trader->active = 0;
    registry.Remove<Components::Assaulting>(e);
    if (Components::Monk* monk = registry.TryGet<Components::Monk>(e)) {
        monk->target = kNull;
        monk->progressMs = 0;
    }
    if (Worker* worker = registry.TryGet<Worker>(e)) {
        worker->working = 0;
        worker->state = 0;
        worker->drop_ordered = 0;
    }
    if (Components::Combat* combat = registry.TryGet<Components::Combat>(e)) {
        combat->state = 0;
        combat->target = kNull;
        combat->ordered = 0;
        combat->strikeMs = -1;
        combat->startKept = 0;
    }
}

void Interrupt(Registry& registry, Entity e) {
    if (!registry.Valid(e)) return;
    const Worker* worker = registry.TryGet<Worker>(e);
    // The job is copied into memory before DropCurrentJob, which zeroes the state. An idle unit
    // stores nothing and also loses any Interrupted it already had.
    const bool busy = worker && worker->state != 0;
    Components::Interrupted memory;
    if (busy) {
        if (worker->state == kBuilding || worker->state == kRepairing) memory.site = worker->site;
        else memory.target = worker->target;
    }
    DropCurrentJob(registry, e);
    registry.Remove<Components::Path>(e);
    // Has to come after DropCurrentJob, which removes Interrupted.
    if (busy) registry.EmplaceOrReplace<Components::Interrupted>(e, memory);
}

// Every check comes before the first change, so false means the worker's present job and path are
// untouched. FollowRally and GoBackToWork rely on this to try something else next.
bool GatherFrom(Registry& registry, Entity w, Entity t) {
    if (!registry.Valid(w) || !registry.Valid(t)) return false;
    const Components::Resource* resource = registry.TryGet<Components::Resource>(t);
    const Worker* worker = registry.TryGet<Worker>(w);
    if (!resource || !worker) return false;
    if (worker->own_unit >= 0 && !MayGather(registry, w, t)) return false;
    if (const Components::Building* field = registry.TryGet<Components::Building>(t)) {
        const Components::Owner* fieldOwner = registry.TryGet<Components::Owner>(t);
        const Components::Owner* owner = registry.TryGet<Components::Owner>(w);
        // A resource that is also a building can be gathered only when complete and owned by the
        // worker's own player.
        if (field->complete != 1 || !fieldOwner || !owner || fieldOwner->player != owner->player) return false;
    }
    const uint8_t kind = resource->kind;
    const bool villager = worker->own_unit < 0;
    DropCurrentJob(registry, w);
    registry.Remove<Components::Path>(w);
    Worker& set = registry.Get<Worker>(w);
    set.state = 1;
    set.target = t;
    set.hunted = kNull;
    // A target without a Transform leaves the previous target_position standing.
    if (const Components::Transform* at = registry.TryGet<Components::Transform>(t)) set.target_position = at->position;
    set.kind = kind;
    bool hunted = false;
    set.job = villager ? static_cast<uint8_t>(Villagers::JobForTarget(registry, t, hunted)) : 0;
    return true;
}

// The site is stored unchecked, so the caller must have made sure it is a building still to be
// finished, as GoBackToWork does.
void PutToWork(Registry& registry, Entity w, Entity site) {
    if (!registry.Valid(w) || !registry.Has<Worker>(w)) return;
    DropCurrentJob(registry, w);
    registry.Remove<Components::Path>(w);
    Worker& worker = registry.Get<Worker>(w);
    worker.state = kBuilding;
    worker.site = site;
    worker.target = kNull;
}

void Repair(Registry& registry, Entity w, Entity site) {
    if (!registry.Valid(w) || !registry.Has<Worker>(w)) return;
    DropCurrentJob(registry, w);
    registry.Remove<Components::Path>(w);
    Worker& worker = registry.Get<Worker>(w);
    worker.state = kRepairing;
    worker.site = site;
    worker.target = kNull;
    // Starts from zero so that progress and failed approaches from an earlier repair don't count
    // towards this one.
    worker.repair_progress = Core::Fixed32{};
    worker.approach_failures = 0;
}

// The target is tried first and the site only if gathering is refused. An unfinished site is
// built, any other is repaired if CanRepair allows; when nothing fits, the worker keeps what it
// was doing.
void GoBackToWork(Registry& registry, Physics::Grid&, Entity w, Entity target, Entity site) {
    if (!registry.Valid(w) || !registry.Has<Worker>(w)) return;
    if (GatherFrom(registry, w, target)) return;
    if (!registry.Valid(site)) return;
    const Components::Building* building = registry.TryGet<Components::Building>(site);
    if (!building) return;
    if (building->complete == 0) PutToWork(registry, w, site);
    else if (Repairs::CanRepair(registry, w, site)) Repair(registry, w, site);
}

} // namespace ECS::Orders
