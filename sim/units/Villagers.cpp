/*
 * Links a villager's job and sex to a unit name and a unit id, and derives jobs from worker state
 * or from a target. DatName builds the name, UnitId turns it into an id, and DisplayUnit and
 * JobForTarget build on UnitId. Ids and display results are kept in a per-thread cache that
 * empties itself when the tables' generation changes, so callers needn't reset it after a load.
 */
#include "sim/units/Villagers.h"

#include "core/ConfigManager.h"
#include "core/Tables.h"
#include "core/Rules.h"
#include "core/Types.h"
#include "sim/Components.h"
#include "sim/terrain/Animation.h"
#include "sim/units/Resources.h"

#include <algorithm>
#include <array>

namespace ECS::Villagers {

namespace {

// Indexed by the job's number, so the order must match VillagerJob. Twelve jobs times two sexes
// give the 24 cache slots.
constexpr std::array<const char*, 12> kCodes = {"BAS", "BAS", "BLD", "FAR", "FOR", "GLD",
                                                "HUN", "LUM", "MIN", "SHE", "FIS", "REP"};

int32_t Lookup(VillagerJob job, bool female) {
    return Core::ConfigManager::Get().GetUnitIdByName(DatName(job, female));
}

// Name look-ups derived from the tables, per (job, sex) slot, filled on first use and dropped whenever
// a table load moves the generation on. One per thread, so worlds stepped on several threads share
// nothing.
struct JobUnits {
    uint64_t generation = 0;
    // A flag beside each value lets a failed look-up be remembered too, as -1 alone couldn't be
    // told from a slot not yet filled.
    std::array<uint8_t, 24> knownId{};
    std::array<int32_t, 24> id{};
    std::array<uint8_t, 24> knownShown{};
    std::array<int32_t, 24> shown{};
};

JobUnits& Cache() {
    thread_local JobUnits cache{~uint64_t{0}};
    const uint64_t now = Core::Tables::Generation();
    // Assigning a fresh object clears the flags of both tables at once, so an id from the former
    // tables can't remain.
    if (cache.generation != now) cache = JobUnits{now};
    return cache;
}

} // namespace

std::string DatName(VillagerJob job, bool female) {
    const uint8_t j = static_cast<uint8_t>(job);
    std::string name = female ? "VF" : "VM";
    // Job 7 for a female gives VFLUM. Numbers outside 2 to 11 get the basic code, which also keeps
    // the index within the table.
    name += (j >= 2 && j <= 11) ? kCodes[j] : "BAS";
    return name;
}

int32_t UnitId(VillagerJob job, bool female) {
    const uint8_t j = static_cast<uint8_t>(job);
    // Job 12 would give slot 24, one past the end, so jobs beyond the table go round the cache.
    if (j > 11) return Lookup(job, female);
    const size_t slot = static_cast<size_t>(j) * 2 + (female ? 1 : 0);
    JobUnits& cache = Cache();
    if (!cache.knownId[slot]) {
        cache.id[slot] = Lookup(job, female);
        cache.knownId[slot] = 1;
    }
    return cache.id[slot];
}

VillagerJob JobOf(uint8_t state, uint8_t kind, uint8_t job) {
    switch (state) {
    case 4: return VillagerJob::Builder;
    case 5: return VillagerJob::Repairer;
    case 1:
    case 2:
    case 3:
        // A job already stored on the worker wins over the resource kind; the kind decides only
        // when the job is 0. Kinds other than wood, gold and stone make a forager.
        if (job != 0) return static_cast<VillagerJob>(job);
        switch (static_cast<Core::ResourceType>(kind)) {
        case Core::ResourceType::Wood: return VillagerJob::Lumberjack;
        case Core::ResourceType::Gold: return VillagerJob::GoldMiner;
        case Core::ResourceType::Stone: return VillagerJob::StoneMiner;
        default: return VillagerJob::Forager;
        }
    default: return VillagerJob::Plain;
    }
}

int32_t DisplayUnit(const Registry& registry, Entity entity) {
    const Components::Identity* identity = registry.TryGet<Components::Identity>(entity);
    const int32_t own = identity ? identity->unit : -1;
    const Components::Animation* animation = registry.TryGet<Components::Animation>(entity);
    if (!animation) return own;
    const uint8_t j = static_cast<uint8_t>(animation->villagerJob);
    // Jobs 0 and 1 share the basic code, so such a villager shows its own unit.
    if (j <= 1) return own;
    const bool female = animation->female != 0;
    auto shown = [&]() -> int32_t {
        const int32_t unit = UnitId(animation->villagerJob, female);
        if (unit >= 0 && Core::ConfigManager::Get().GetUnitInterface(unit)) return unit;
        return -1;
    };
    if (j > 11) {
        const int32_t unit = shown();
        return unit >= 0 ? unit : own;
    }
    const size_t slot = static_cast<size_t>(j) * 2 + (female ? 1 : 0);
    JobUnits& cache = Cache();
    if (!cache.knownShown[slot]) {
        // The cache holds -1 when the job's unit has no interface entry, not the fallback, because
        // the own unit differs between entities that share a slot.
        cache.shown[slot] = shown();
        cache.knownShown[slot] = 1;
    }
    return cache.shown[slot] >= 0 ? cache.shown[slot] : own;
}

VillagerJob JobForTarget(const Registry& registry, Entity target, bool& hunted) {
    constexpr int32_t kGather = 5, kHunt = 110;
    constexpr std::array<VillagerJob, 8> kJobs = {VillagerJob::Forager,    VillagerJob::Farmer,     VillagerJob::Hunter,
                                                  VillagerJob::Lumberjack, VillagerJob::StoneMiner, VillagerJob::GoldMiner,
                                                  VillagerJob::Shepherd,   VillagerJob::Fisher};
    hunted = false;
    if (const Components::Identity* identity = registry.TryGet<Components::Identity>(target)) {
        const Core::Rules::UnitRules* global = Core::Rules::Unit(identity->unit);
        // The order of kJobs decides when several jobs could work the target: the first match
        // returns. Only the male unit's tasks are read, for workers of both sexes.
        for (VillagerJob job : kJobs) {
            const Core::Rules::UnitRules* rules = Core::Rules::Unit(UnitId(job, false));
            if (!rules) continue;
            const int32_t count = std::clamp<int32_t>(rules->task_count, 0, Core::Rules::kMaxTasks);
            for (int32_t i = 0; i < count; ++i) {
                const Core::Rules::UnitTask& task = rules->tasks[static_cast<size_t>(i)];
                if (task.ActionType != kGather && task.ActionType != kHunt) continue;
                // A task that names a unit is compared by unit alone; its class counts only when
                // UnitID is negative.
                const bool names = task.UnitID >= 0 ? task.UnitID == identity->unit
                                                    : task.ClassID >= 0 && global && global->unit_class == task.ClassID;
                if (!names) continue;
                hunted = task.ActionType == kHunt;
                return job;
            }
        }
    }
    // With no matching task, the target's resource kind picks the job, as for a worker without a
    // stored job.
    if (const Components::Resource* resource = registry.TryGet<Components::Resource>(target))
        return JobOf(1, resource->kind, 0);
    return VillagerJob::Plain;
}

} // namespace ECS::Villagers
