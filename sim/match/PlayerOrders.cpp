// The player-level orders. Most forward to the service in charge, which makes its own checks; these add
// the choice of building for queued production, the ownership checks and the records written straight
// into match-wide state (flares, selections, resources, percentages).
#include "sim/Data.h"
#include "sim/match/PlayerOrders.h"
#include "sim/units/OrderHandlers.h"

#include "core/GameSetup.h"
#include "core/RuleTables.h"
#include "sim/Upcalls.h"
#include "sim/match/Chat.h"
#include "sim/match/Cheats.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/match/Spies.h"
#include "sim/match/Standing.h"
#include "sim/match/Tribute.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Production.h"
#include "sim/units/Market.h"
#include "sim/units/Mortality.h"
#include "sim/units/Orders.h"
#include "sim/units/Trade.h"

#include <algorithm>

namespace ECS::Orders::Handlers {

namespace {

// A building without a queue component counts as length 0, the same as an empty queue.
int32_t QueueLength(const Registry& registry, Entity building) {
    const Components::ProductionQueue* q = registry.TryGet<Components::ProductionQueue>(building);
    return q ? q->count : 0;
}

// A finished building of the player whose unit id is loc.
bool Makes(const Registry& registry, Entity building, uint8_t player, int32_t loc) {
    // CheckBuilding fills in the building's unit id, which is then compared with loc. The -1
    // stands until it does.
    int32_t unit = -1;
    return Production::CheckBuilding(registry, building, player, unit) == Production::Queued && unit == loc;
}

// The least busy of the commanded building and the other selected ones that make things at loc; ties
// keep the commanded one, then list order. The commanded one when none fits, to report its own refusal.
Entity LeastBusy(const Registry& registry, Entity commanded, uint8_t player, int32_t loc,
                 const std::vector<Core::EntityId>& others) {
    // Starting from the full size with a strict comparison below means a full queue can never be
    // picked. With the commanded building at 3 and two others at 2 each, the first of the two
    // wins.
    Entity best = kNull;
    int32_t bestLength = Production::kQueueSize;
    // The commanded building is measured first, so another one replaces it only by having a
    // strictly shorter queue.
    if (Makes(registry, commanded, player, loc) && QueueLength(registry, commanded) < Production::kQueueSize) {
        best = commanded;
        bestLength = QueueLength(registry, commanded);
    }
    for (Core::EntityId raw : others) {
        const Entity f = Named(raw);
        if (!Makes(registry, f, player, loc)) continue;
        const int32_t length = QueueLength(registry, f);
        if (length < bestLength) {
            best = f;
            bestLength = length;
        }
    }
    // Enqueue then runs against the commanded building even when nothing fits, and meets the
    // reason for refusal there.
    return best == kNull ? commanded : best;
}

// Bit n for player n: p and every other player with a record that p counts as an ally.
uint16_t AlliesOf(const Registry& registry, uint8_t p) {
    // The player's own bit is set without asking for a stance. Player 2 with player 3 as ally
    // gives 4 + 8 = 12. The stance is p's view of i, so the reverse stance plays no part.
    uint16_t mask = static_cast<uint16_t>(1u << p);
    for (uint8_t i = 1; i <= 8; ++i)
        if (i != p && Players::Find(registry, i) && Diplomacy::StanceOf(registry, p, i) == 0)
            mask = static_cast<uint16_t>(mask | (1u << i));
    return mask;
}

} // namespace

// Ownership is checked first, for buildings and units alike. Buildings are refunded and destroyed;
// anything else goes through Mortality, and only while it has hit points left.
void OnDelete(Registry& registry, Physics::Grid& grid, const Core::DeleteCommand& command) {
    const Entity e = Named(command.entity);
    if (!Owns(registry, e, command.player)) return;
    if (const Components::Building* b = registry.TryGet<Components::Building>(e)) {
        // Taken into a local before the two calls below, so that what Destroy is told does not
        // depend on the component still being in place after Refund.
        const bool held = b->footprintHeld == 1;
        // The refund needs the building to exist still, so it comes before Destroy.
        Buildings::Refund(registry, e);
        Buildings::Destroy(registry, grid, e, held);
        return;
    }
    // Without Health nothing happens, and a unit already at 0 hit points is not killed a second
    // time.
    const Components::Health* health = registry.TryGet<Components::Health>(e);
    if (health && health->hitPoints > 0) Mortality::Kill(registry, grid, e);
}

// With no other buildings selected, or no rules for the unit, the order goes straight to the
// commanded building and Enqueue decides. Otherwise the player's own copy of the unit rules names
// the train location by which LeastBusy compares the selection. One command queues in one building
// only; it is not spread over the selection.
void OnTrain(Registry& registry, Physics::Grid&, const Core::TrainCommand& command) {
    const Entity b = Named(command.building);
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, command.player, command.unit_id);
    if (command.buildings.empty() || !rules) {
        Production::Enqueue(registry, b, command.unit_id, command.player);
        return;
    }
    const Entity best = LeastBusy(registry, b, command.player, rules->train_loc, command.buildings);
    Production::Enqueue(registry, best, command.unit_id, command.player);
}

void OnCancelTrain(Registry& registry, Physics::Grid&, const Core::CancelTrainCommand& command) {
    Production::Cancel(registry, Named(command.building), command.queue_slot, command.player);
}

// Same path as OnTrain, with the location taken from the technology. The technology comes from the
// shared data here, not from a copy belonging to the player.
void OnResearch(Registry& registry, Physics::Grid&, const Core::ResearchCommand& command) {
    const Entity b = Named(command.building);
    const Core::Rules::TechRules* tech = ECS::Data::Of(registry).Tech(command.tech_id);
    if (command.buildings.empty() || !tech) {
        Production::EnqueueTech(registry, b, command.tech_id, command.player);
        return;
    }
    const Entity best = LeastBusy(registry, b, command.player, tech->location, command.buildings);
    Production::EnqueueTech(registry, best, command.tech_id, command.player);
}

void OnResign(Registry& registry, Physics::Grid& grid, const Core::ResignCommand& command) {
    Victory::Resign(registry, grid, command.player);
}

// The market deal comes with the economy's buying and selling.
void OnMarket(Registry& registry, Physics::Grid&, const Core::MarketCommand& command) {
    Market::Deal(registry, Named(command.market), command.player, command.resource, command.batches, command.buy != 0);
}

void OnTrade(Registry& registry, Physics::Grid& grid, const Core::TradeCommand& command) {
    const Entity trader = Named(command.trader), target = Named(command.target);
    // The trader must belong to the issuer and stand on the map with a Transform; the target's
    // side is left to CanTrade.
    if (!Owns(registry, trader, command.player) || !registry.Has<Components::Transform>(trader)) return;
    // Asked before the current job is dropped, so that a refused order leaves the trader at its
    // old work.
    if (!Trade::CanTrade(registry, trader, target)) return;
    DropCurrentJob(registry, trader);
    // Asked again because DropCurrentJob has changed the trader's state since the first answer. If
    // it now fails, the trader is left without the old job and without a trade.
    if (Trade::CanTrade(registry, trader, target)) Trade::Start(registry, grid, trader, target);
}

void OnTribute(Registry& registry, Physics::Grid&, const Core::TributeCommand& command) {
    Tribute::Send(registry, command.player, command.recipient, command.resource, command.amount);
}

void OnDiplomacy(Registry& registry, Physics::Grid&, const Core::DiplomacyCommand& command) {
    Diplomacy::SetStance(registry, command.player, command.other_player,
                         static_cast<Diplomacy::Stance>(command.stance));
}

void OnAlliedVictory(Registry& registry, Physics::Grid&, const Core::AlliedVictoryCommand& command) {
    Diplomacy::SetAlliedVictory(registry, command.player, command.on);
}

void OnChat(Registry& registry, Physics::Grid&, const Core::ChatCommand& command) { Chat::Say(registry, command); }

// A flare needs the log, a player number from 1 to 8 with a record, and a player who is not
// defeated. Its audience is worked out once, here, so a later change of stance does not alter a
// flare already added.
void OnFlare(Registry& registry, Physics::Grid&, const Core::FlareCommand& command) {
    const uint8_t p = command.player;
    const Flares::Log* log = Flares::Read(registry);
    // The range test also keeps the shifts by p, below and in AlliesOf, inside their masks.
    if (!log || p < 1 || p > 8 || !Players::Find(registry, p)) return;
    const Victory::State* victory = Victory::Read(registry);
    // The shift binds before the &, so this reads bit p of the mask. Without a victory state
    // nobody counts as defeated.
    if (victory && (victory->defeated >> p & 1u)) return;
    Flares::Flare flare;
    flare.player = p;
    flare.players = AlliesOf(registry, p);
    flare.position = Components::Vector2D{command.x, command.y};
    flare.lifetime = log->lifetime;
    Flares::Add(registry, flare);
}

void OnCheat(Registry& registry, Physics::Grid& grid, const Core::CheatCommand& command) {
    Cheats::Apply(registry, grid, command.player, command.code);
}

void OnComputerResource(Registry& registry, Physics::Grid&, const Core::ComputerResourceCommand& command) {
    const uint8_t p = command.player;
    const Core::GameSetup* setup = Standing::SetupOf(registry);
    // The range test stands before the index into players, and short-circuiting keeps it that way.
    // Only seats marked as computer in the setup may receive resources by this order.
    if (!setup || p < 1 || p > 8 || setup->players[p].computer == 0) return;
    // The unsigned cast lets one comparison refuse both ends: a code of -1 would become 4294967295
    // and fail like a 4. Zero and negative amounts are refused too, so this order can only add.
    if (command.amount <= 0 || static_cast<uint32_t>(command.resource) > 3) return;
    if (Players::Player* record = Players::Find(registry, p))
        Players::AddStock(*record, static_cast<Core::ResourceType>(command.resource), command.amount);
}

void OnSelection(Registry& registry, Physics::Grid&, const Core::SelectionCommand& command) {
    // Player 0 is let through here, unlike in OnFlare. A list over the limit drops the whole
    // command instead of being cut short.
    if (command.player > 8 || command.units.size() > kMaxCommandUnits) return;
    // Only live entities are kept, so a peer cannot fill the triggers' state with made-up ids.
    std::vector<Entity> selected;
    for (Core::EntityId raw : command.units) {
        const Entity e = Named(raw);
        if (registry.Valid(e)) selected.push_back(e);
    }
    // An empty list is still reported, so clearing a selection reaches the receiver as well.
    Upcalls::Selected(registry, command.player, std::move(selected));
}

void OnTreason(Registry& registry, Physics::Grid&, const Core::TreasonCommand& command) {
    Spies::Treason(registry, Named(command.entity), command.player);
}

void OnDifficulty(Registry& registry, Physics::Grid&, const Core::DifficultyCommand& command) {
    // The percentages live in the player's record, so without one there is nowhere to store them.
    Players::Player* record = Players::Find(registry, command.player);
    if (!record) return;
    // Capped at 100: a value of 200 is stored as 100. A which other than 0 or 1 changes nothing.
    const uint8_t value = std::min<uint8_t>(command.value, 100);
    if (command.which == 0) record->firstPercentage = value;
    else if (command.which == 1) record->secondPercentage = value;
}

} // namespace ECS::Orders::Handlers
