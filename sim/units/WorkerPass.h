// The worker pass of stage 10 and its small questions, shared by the files that make it up:
//
//   Workers.cpp          the small questions, one worker's step and the pass over all, the stage entry
//   WorkerCrews.cpp      crews (who works on what this pass) and where crew mates stand
//   WorkerGathering.cpp  the next resource, going to it, gathering, delivering the load
//   WorkerFarming.cpp    farm fields: the spot a farmer walks to, who holds a field
//   WorkerBuilding.cpp   building foundations, what a builder does next, repairing
//
// Internal to sim/units: the rest of the game reaches the workers through sim/units/Workers.h.
#pragma once

#include "core/Fixed32.h"
#include "core/RuleTables.h"
#include "sim/Registry.h"
#include "sim/Footprints.h"
#include "sim/Components.h"
#include "sim/Villagers.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace ECS { struct Data; }
namespace Physics { struct Grid; }

namespace ECS::Systems::WorkerDetail {

using Components::Vector2D;
using Components::VillagerJob;
using Components::Worker;
using Core::Fixed32;
using WorkerSystem::Scratch;

constexpr uint8_t kIdle = 0, kGoing = 1, kGathering = 2, kCarrying = 3, kBuilding = 4, kRepairing = 5;
constexpr int32_t kGatherTask = 5, kHuntTask = 110;
constexpr int32_t kFieldClass = 49;
constexpr int kStep = 16;
constexpr int kGatheredBase = 166;

constexpr Fixed32 kNoSkip = Fixed32::FromInt(-1);
constexpr Fixed32 kOne = Fixed32::FromInt(1);
constexpr Fixed32 kHalf = Fixed32::FromRaw(0x80000000ll);
constexpr Fixed32 kReachSlack = Fixed32::FromRaw(214748364);     // 0.05
constexpr Fixed32 kDefaultWorkRange = Fixed32::FromRaw(429496729);  // 0.1
constexpr Fixed32 kUnruledGain = Fixed32::FromRaw(68719476);     // one unit a second
constexpr Fixed32 kFieldMargin = Fixed32::FromRaw(1288490188);   // 0.3
constexpr Fixed32 kFieldMargins = Fixed32::FromRaw(2576980376);  // 0.6
constexpr Fixed32 kFourTiles = Fixed32::FromInt(4);
constexpr int32_t kMostApproachFailures = 40;
constexpr int64_t kNearFoundation = 89;                        // squared tiles

enum Approach : int { kAtWork = 0, kWalking = 1, kWait = 2, kUnreachable = 3 };

// ---- Small questions ----

inline uint32_t KeyOf(const Worker& w) {
    if (w.state == kCarrying) return RawOf(w.drop_site);
    if (w.state == kBuilding || w.state == kRepairing) return RawOf(w.site);
    return RawOf(w.target);
}

inline int32_t FloorTile(Fixed32 v) { return static_cast<int32_t>(v.raw >> 32); }

inline Buildings::Bounds Grown(Buildings::Bounds b, Fixed32 by) { return {b.minX - by, b.minY - by, b.maxX + by, b.maxY + by}; }
inline Buildings::Bounds PointBox(Vector2D p) { return {p.x, p.y, p.x, p.y}; }

inline int32_t Tasks(const Core::Rules::UnitRules& rules) { return std::clamp<int32_t>(rules.task_count, 0, Core::Rules::kMaxTasks); }

inline bool GathersOrHunts(const Core::Rules::UnitTask& task) {
    return task.ActionType == kGatherTask || task.ActionType == kHuntTask;
}

// False (and nothing set) for a route without waypoints.
bool SetPath(Registry& registry, Entity e, Components::Path&& path);
// A gather or hunt task names a target unit by its id, or, without one, by the class of its global rules.
bool Names(const ECS::Data& data, const Core::Rules::UnitTask& task, int32_t unit);
// The rules of what the worker is now: its own unit, or the villager its job and sex make it.
const Core::Rules::UnitRules* GathererRules(const Registry& registry, Entity e, const Worker& w);
// Sets the target, its last known position and, for villagers, the job it asks for.
void TakeUp(const Registry& registry, Worker& w, Entity target);

// ---- Farm fields (WorkerFarming.cpp) ----

bool OnField(const Registry& registry, Entity e);
// The n-th spot a worker walks to on a field: a hash of the two, inside the field's margins.
Vector2D FieldSpot(const Registry& registry, Entity field, Entity worker, uint32_t n);
// Whether another worker (with lowerOnly, one of a lower id) works the field or has reached its spot.
bool FarmTaken(const Registry& registry, Entity e, Entity field, bool lowerOnly);

// ---- The pass ----

struct Pass {
    Registry& registry;
    Physics::Grid& grid;
    Scratch& s;

    Worker& W(Entity e) { return registry.Get<Worker>(e); }

    // Crews (WorkerCrews.cpp)
    int32_t CountAt(const std::vector<std::pair<uint32_t, int32_t>>& counts, Entity site) const;
    void Count(std::vector<std::pair<uint32_t, int32_t>>& counts, uint8_t state);
    void BeginCrews();
    void TurnTaken(Entity e);
    template <class Fn>
    void EachMate(Entity e, uint32_t key, Fn&& fn);
    int ApproachGround(Entity e, Vector2D p, Entity t, const Buildings::Bounds& box, Fixed32 reach, bool crews);
    int WaitOrGiveUp(Entity e);

    // Gathering and delivery (WorkerGathering.cpp)
    bool TouchesRegion(Entity candidate, int region, uint8_t layer) const;
    // What one search wants, and the best found so far.
    struct Wanted {
        Entity e = kNull;
        const Core::Rules::UnitRules* rules = nullptr;
        int32_t tasks = 0;
        int region = -1;
        uint8_t layer = 0, player = 0;
        Vector2D centre;
        Fixed32 radius;
        Entity excluded = kNull;
    };
    struct Choice {
        Entity best = kNull;
        Fixed32 distance;
        bool workedReady = false;
    };
    bool Wants(Entity e, const Worker& w, uint8_t player, Vector2D centre, Entity excluded, Wanted& q);
    void Weigh(Entity c, const Wanted& q, Choice& choice);
    // The nearest resource the worker would take up within its search radius, from the resource cells;
    // ...ByWalk answers the same from a walk of every resource.
    Entity NextResource(Entity e, const Worker& w, uint8_t player, Vector2D centre, Entity excluded);
    Entity NextResourceByWalk(Entity e, const Worker& w, uint8_t player, Vector2D centre, Entity excluded);
    void Approach(Entity e);
    Fixed32 Gain(const Core::Rules::UnitRules* rules, Entity target) const;
    void Gather(Entity e);
    bool SiteInRegion(const Buildings::Bounds& b, int region, uint8_t layer) const;
    void Deliver(Entity e);

    // Farming (WorkerFarming.cpp)
    void FieldApproach(Entity e);
    void FarmWalk(Entity e, Fixed32 gain, bool walked);

    // Building and repairing (WorkerBuilding.cpp)
    Fixed32 WorkReach(Entity e) const;
    void Face(Entity e, Vector2D at);
    bool AtSite(Entity e, Entity site, const Buildings::Bounds& box, void (Pass::*giveUp)(Worker&));
    void GoIdle(Worker& w);
    void Farm(Entity e, Entity resourceEntity);
    Entity WorkBeside(Entity e, Entity site, const bool (&takes)[4]);
    void AfterBuild(Entity e, Entity site);
    void Build(Entity e);
    void StopRepair(Worker& w);
    void Mend(Entity e);

    // One worker's step, and the pass over all (Workers.cpp)
    void Step(Entity e);
    void Run();
};

} // namespace ECS::Systems::WorkerDetail
