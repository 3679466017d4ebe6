// The player-level orders. Resign, chat and cheats are carried out by their match rules; the other
// handlers are built with production, the market, tribute, diplomacy, flares, the scenario selection,
// treason and the computer players' settings.
#include "sim/units/OrderHandlers.h"

#include "sim/Chat.h"
#include "sim/Cheats.h"
#include "sim/Victory.h"

namespace ECS::Orders::Handlers {

void OnDelete(Registry&, Physics::Grid&, const Core::DeleteCommand&) {}
void OnTrain(Registry&, Physics::Grid&, const Core::TrainCommand&) {}
void OnCancelTrain(Registry&, Physics::Grid&, const Core::CancelTrainCommand&) {}
void OnResearch(Registry&, Physics::Grid&, const Core::ResearchCommand&) {}

void OnResign(Registry& registry, Physics::Grid& grid, const Core::ResignCommand& command) {
    Victory::Resign(registry, grid, command.player);
}

void OnMarket(Registry&, Physics::Grid&, const Core::MarketCommand&) {}
void OnTrade(Registry&, Physics::Grid&, const Core::TradeCommand&) {}
void OnTribute(Registry&, Physics::Grid&, const Core::TributeCommand&) {}
void OnDiplomacy(Registry&, Physics::Grid&, const Core::DiplomacyCommand&) {}
void OnAlliedVictory(Registry&, Physics::Grid&, const Core::AlliedVictoryCommand&) {}

void OnChat(Registry& registry, Physics::Grid&, const Core::ChatCommand& command) { Chat::Say(registry, command); }

void OnFlare(Registry&, Physics::Grid&, const Core::FlareCommand&) {}

void OnCheat(Registry& registry, Physics::Grid& grid, const Core::CheatCommand& command) {
    Cheats::Apply(registry, grid, command.player, command.code);
}

void OnComputerResource(Registry&, Physics::Grid&, const Core::ComputerResourceCommand&) {}
void OnSelection(Registry&, Physics::Grid&, const Core::SelectionCommand&) {}
void OnTreason(Registry&, Physics::Grid&, const Core::TreasonCommand&) {}
void OnDifficulty(Registry&, Physics::Grid&, const Core::DifficultyCommand&) {}

} // namespace ECS::Orders::Handlers
