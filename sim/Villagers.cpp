/*
 * Translates between a villager's job, the unit that stands for it, and the work that calls for
 * it. Derive looks up each job's male and female unit by name and keeps the ids in two tables in
 * Data; UnitId and DisplayUnit index those tables for jobs up to 11, so Derive must have run
 * before them. JobForTarget reads the job units' task lists through UnitId and falls back on JobOf
 * when no task matches.
 */
#include "sim/Villagers.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "core/Types.h"
#include "sim/Components.h"
#include "sim/ArtComponents.h"
#include "sim/UnitComponents.h"

#include <algorithm>
#include <array>

namespace ECS::Villagers {

namespace {

// Indexed by the VillagerJob value, so the order must follow the enum; None and Plain share BAS.
constexpr std::array<const char*, 12> kCodes = {"BAS", "BAS", "BLD", "FAR", "FOR", "GLD",
                                                "HUN", "LUM", "MIN", "SHE", "FIS", "REP"};

int32_t Lookup(const Data& data, VillagerJob job, bool female) {
    return data.art->GetUnitIdByName(DatName(job, female));
}

} // namespace

std::string DatName(VillagerJob job, bool female) {
    const uint8_t j = static_cast<uint8_t>(job);
    std::string name = female ? "VF" : "VM";
    // The bounds keep a value above 11 from indexing past the twelve codes. Lumberjack (7) and
    // female give VFLUM.
    name += (j >= 2 && j <= 11) ? kCodes[j] : "BAS";
    return name;
}

int32_t UnitId(const Data& data, VillagerJob job, bool female) {
    const uint8_t j = static_cast<uint8_t>(job);
    if (j > 11) return Lookup(data, job, female);
    // Each job has two slots, male then female, as Derive fills them: a female builder (2) reads
    // slot 2 * 2 + 1 = 5.
    return data.jobUnits[static_cast<size_t>(j) * 2 + (female ? 1 : 0)];
}

VillagerJob JobOf(uint8_t state, uint8_t kind, uint8_t job) {
    switch (state) {
    case 4: return VillagerJob::Builder;
    case 5: return VillagerJob::Repairer;
    case 1:
    case 2:
    case 3:
        // The job has to win over the kind, because the switch below yields only four jobs and
        // could never tell a hunter or a farmer from a forager.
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
    if (j <= 1) return own;
    const bool female = animation->female != 0;
    const Data& data = Data::Of(registry);
    if (j > 11) {
        const int32_t unit = UnitId(data, animation->villagerJob, female);
        return unit >= 0 && data.art->GetUnitInterface(unit) ? unit : own;
    }
    const int32_t shown = data.jobShown[static_cast<size_t>(j) * 2 + (female ? 1 : 0)];
    // A jobShown of -1 means the job unit is absent or has no interface, so the entity stays with
    // its own unit.
    return shown >= 0 ? shown : own;
}

VillagerJob JobForTarget(const Registry& registry, Entity target, bool& hunted) {
    constexpr int32_t kGather = 5, kHunt = 110;
    constexpr std::array<VillagerJob, 8> kJobs = {VillagerJob::Forager,    VillagerJob::Farmer,     VillagerJob::Hunter,
                                                  VillagerJob::Lumberjack, VillagerJob::StoneMiner, VillagerJob::GoldMiner,
                                                  VillagerJob::Shepherd,   VillagerJob::Fisher};
    hunted = false;
    if (const Components::Identity* identity = registry.TryGet<Components::Identity>(target)) {
        const Core::Rules::UnitRules* global = ECS::Data::Of(registry).Unit(identity->unit);
        for (VillagerJob job : kJobs) {
            const Core::Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(UnitId(ECS::Data::Of(registry), job, false));
            if (!rules) continue;
            // Bounds a count that comes from the data, so that the loop visits no more than
            // kMaxTasks entries.
            const int32_t count = std::clamp<int32_t>(rules->task_count, 0, Core::Rules::kMaxTasks);
            for (int32_t i = 0; i < count; ++i) {
                const Core::Rules::UnitTask& task = rules->tasks[static_cast<size_t>(i)];
                if (task.ActionType != kGather && task.ActionType != kHunt) continue;
                // A task with a unit id matches by that id alone; its class counts only when the
                // id is negative. A task for unit 50 therefore ignores other units of the same
                // class.
                const bool names = task.UnitID >= 0 ? task.UnitID == identity->unit
                                                    : task.ClassID >= 0 && global && global->unit_class == task.ClassID;
                if (!names) continue;
                hunted = task.ActionType == kHunt;
                return job;
            }
        }
    }
    if (const Components::Resource* resource = registry.TryGet<Components::Resource>(target))
        return JobOf(1, resource->kind, 0);
    return VillagerJob::Plain;
}

void Derive(Data& d) {
    for (uint8_t j = 0; j < 12; ++j)
        for (int female = 0; female < 2; ++female) {
            const size_t slot = static_cast<size_t>(j) * 2 + static_cast<size_t>(female);
            const int32_t unit = d.art->GetUnitIdByName(DatName(static_cast<Components::VillagerJob>(j), female != 0));
            d.jobUnits[slot] = unit;
            d.jobShown[slot] = unit >= 0 && d.art->GetUnitInterface(unit) ? unit : -1;
        }
}

} // namespace ECS::Villagers
