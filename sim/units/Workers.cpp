/*
 * Advances the workers by one tick. Update fetches the Scratch from the registry's context,
 * creating it on first use, and Run refreshes the crews and site counts in it before the first
 * worker acts. Step then sends a worker by its state to gathering, building, repairing, delivering
 * or approaching; an idle one only has fields reset. Workers act one after another on the same
 * registry, so the order of the list matters.
 */
#include "sim/units/WorkerPass.h"

#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/art/Animation.h"

namespace ECS::Systems::WorkerDetail {

// ---- Small questions ----

bool SetPath(Registry& registry, Entity e, Components::Path&& path) {
    // An empty route leaves the entity's present Path in place, so the caller has to act on false.
    if (path.waypoints.empty()) return false;
    registry.EmplaceOrReplace<Components::Path>(e, std::move(path));
    return true;
}

bool Names(const ECS::Data& data, const Core::Rules::UnitTask& task, int32_t unit) {
    // An id of 0 or more decides alone: on a mismatch ClassID is not tried.
    if (task.UnitID >= 0) return task.UnitID == unit;
    if (task.ClassID < 0) return false;
    const Core::Rules::UnitRules* global = data.Unit(unit);
    return global && global->unit_class == task.ClassID;
}

const Core::Rules::UnitRules* GathererRules(const Registry& registry, Entity e, const Worker& w) {
    int32_t unit = -1;
    if (w.own_unit >= 0) {
        unit = UnitOf(registry, e);
    } else {
        const Components::Animation* animation = registry.TryGet<Components::Animation>(e);
        // Without an Animation the villager counts as not female.
        const bool female = animation && animation->female != 0;
        unit = Villagers::UnitId(ECS::Data::Of(registry), Villagers::JobOf(w.state, w.kind, w.job), female);
    }
    return Players::UnitOf(registry, Players::RulesPlayer(registry, e), unit);
}

void TakeUp(const Registry& registry, Worker& w, Entity target) {
    w.target = target;
    // An invalid target is still stored, but the old position and job stay.
    if (!registry.Valid(target)) return;
    if (const Components::Transform* t = registry.TryGet<Components::Transform>(target)) w.target_position = t->position;
    if (w.own_unit < 0) {
        bool hunted = false;
        w.job = static_cast<uint8_t>(Villagers::JobForTarget(registry, target, hunted));
    }
}

// ---- The pass ----

void Pass::Step(Entity e) {
    Worker& w = W(e);
    // These three return before the resets below, so working and site reach their handlers
    // untouched.
    switch (w.state) {
        case kGathering: Gather(e); return;
        case kBuilding: Build(e); return;
        case kRepairing: Mend(e); return;
        default: break;
    }
    w.working = 0;
    w.site = kNull;
    if (w.state != kGoing) w.approach_failures = 0;  // a gatherer's count runs while it makes its way
    if (w.state == kCarrying) {
        Deliver(e);
        return;
    }
    w.skip_distance = kNoSkip;
    if (w.state == kGoing) Approach(e);
}

void Pass::Run() {
    ++s.pass;
    s.crews.clear();
    s.changes.clear();
    BeginCrews();
    Count(s.builders, kBuilding);
    Count(s.repairers, kRepairing);
    for (size_t i = 0; i < s.order.size(); ++i) {
        const Entity e = s.order[i];
        // An entity that is gone or has lost a component by its turn is skipped, TurnTaken
        // included.
        if (!registry.Valid(e) || !registry.Has<Worker, Components::Transform>(e)) continue;
        Step(e);
        TurnTaken(e);
    }
    s.crewsNow = false;
}

} // namespace ECS::Systems::WorkerDetail

namespace ECS::Systems::WorkerSystem {

void Update(Registry& registry, Physics::Grid& grid, int) {
    Scratch* scratch = registry.Ctx().Find<Scratch>();
    if (!scratch) scratch = &registry.Ctx().Emplace<Scratch>();
    WorkerDetail::Pass{registry, grid, *scratch}.Run();
}

} // namespace ECS::Systems::WorkerSystem
