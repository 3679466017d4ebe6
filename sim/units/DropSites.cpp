/*
 * Decides whether a building takes a worker's load and moves that load into the player's stock.
 * Accepts is the single test, a lookup in the worker unit's interface card, and both other
 * functions go through it. Takes answers for a pair of entities without changing anything, while
 * Deposit empties the accepted slots of the worker it is given. Deposit checks neither owner nor
 * completion, so a caller that needs those rules asks Takes first.
 */
#include "sim/units/DropSites.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/Villagers.h"
#include "sim/units/Workers.h"

#include <algorithm>

namespace ECS::DropSites {

namespace {
// The gathered statistic of stockpile slot s sits at resource s + 166.
constexpr int kGatheredBase = 166;

// Food has no case of its own and falls to Forager with any other kind.
Components::VillagerJob JobOfKind(Core::ResourceType kind) {
    switch (kind) {
        case Core::ResourceType::Wood: return Components::VillagerJob::Lumberjack;
        case Core::ResourceType::Gold: return Components::VillagerJob::GoldMiner;
        case Core::ResourceType::Stone: return Components::VillagerJob::StoneMiner;
        default: return Components::VillagerJob::Forager;
    }
}
} // namespace

bool Accepts(const ECS::Data& data, int32_t site, Core::ResourceType kind, int32_t worker) {
    if (site < 0) return false;
    // A worker without a unit of its own borrows one from the kind asked about, so its answer may
    // rest on a different card for each kind.
    if (worker < 0) worker = Villagers::UnitId(data, JobOfKind(kind), false);
    if (worker < 0) return false;
    const Core::ArtTables::UnitInterface* card = (*data.art).GetUnitInterface(worker);
    if (!card) return false;
    return std::find(card->drop_sites.begin(), card->drop_sites.end(), site) != card->drop_sites.end();
}

int32_t Deposit(const ECS::Data& data, int32_t site, Components::Worker& worker, Players::Player* player) {
    int32_t count = 0;
    for (int k = 0; k < 4; ++k) {
        const auto kind = static_cast<Core::ResourceType>(k);
        int32_t& carried = worker.carried[static_cast<size_t>(k)];
        // Each kind is judged alone. With 10 wood and 5 gold at a site that takes wood but not
        // gold, the result is 10 and the gold stays carried.
        if (carried <= 0 || !Accepts(data, site, kind, worker.own_unit)) continue;
        if (player) {
            Players::AddStock(*player, kind, carried);
            // The statistic grows by the same amount as the stock but is a separate resource slot,
            // so later spending does not lower it.
            Players::AddResource(*player, static_cast<int>(Core::Rules::CostSlotOf(kind)) + kGatheredBase, Core::Fixed32::FromInt(carried));
        }
        // Summed in 64 bits and capped at INT32_MAX, so huge loads saturate instead of
        // overflowing; delivered is treated the same way below.
        count = static_cast<int32_t>(std::min<int64_t>(int64_t{count} + carried, INT32_MAX));
        carried = 0;
    }
    worker.delivered = static_cast<int32_t>(std::min<int64_t>(int64_t{worker.delivered} + count, INT32_MAX));
    return count;
}

bool Takes(const Registry& registry, Entity worker, Entity site) {
    if (!registry.Valid(worker) || !registry.Valid(site)) return false;
    const Components::Worker* w = registry.TryGet<Components::Worker>(worker);
    const Components::Building* building = registry.TryGet<Components::Building>(site);
    const Components::Identity* identity = registry.TryGet<Components::Identity>(site);
    const Components::Owner* siteOwner = registry.TryGet<Components::Owner>(site);
    const Components::Owner* owner = registry.TryGet<Components::Owner>(worker);
    if (!w || !building || !identity || !siteOwner || !owner) return false;
    if (owner->player != siteOwner->player || !building->complete) return false;
    for (int k = 0; k < 4; ++k) {
        if (w->carried[static_cast<size_t>(k)] <= 0) continue;
        // One accepted kind is enough, even if the rest of the load would stay with the worker.
        if (Accepts(ECS::Data::Of(registry), identity->unit, static_cast<Core::ResourceType>(k), w->own_unit)) return true;
    }
    // Reached when no whole carried unit is accepted. A worker with just a fraction gathered still
    // gets true here, although Deposit would hand in 0 for it. The test kind < 4 keeps the cast
    // within the four carried kinds.
    return w->gather_progress.raw > 0 && w->kind < 4 &&
           Accepts(ECS::Data::Of(registry), identity->unit, static_cast<Core::ResourceType>(w->kind), w->own_unit);
}

} // namespace ECS::DropSites
