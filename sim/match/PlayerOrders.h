// The handlers of the player-level orders, which reach the match rules (production, research, diplomacy,
// tribute, chat, flares, cheats, spies, defeat): carried out by sim/match/PlayerOrders.cpp and dispatched
// by ECS::Orders::Execute (sim/match/Execute.h) beside the units' handlers (sim/units/OrderHandlers.h).
#pragma once

#include "core/Commands.h"
#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Orders::Handlers {

// Player-level orders. Market does nothing until the market's deals are built.
void OnDelete(Registry& registry, Physics::Grid& grid, const Core::DeleteCommand& command);
void OnTrain(Registry& registry, Physics::Grid& grid, const Core::TrainCommand& command);
void OnCancelTrain(Registry& registry, Physics::Grid& grid, const Core::CancelTrainCommand& command);
void OnResearch(Registry& registry, Physics::Grid& grid, const Core::ResearchCommand& command);
void OnResign(Registry& registry, Physics::Grid& grid, const Core::ResignCommand& command);
void OnMarket(Registry& registry, Physics::Grid& grid, const Core::MarketCommand& command);
void OnTrade(Registry& registry, Physics::Grid& grid, const Core::TradeCommand& command);
void OnTribute(Registry& registry, Physics::Grid& grid, const Core::TributeCommand& command);
void OnDiplomacy(Registry& registry, Physics::Grid& grid, const Core::DiplomacyCommand& command);
void OnAlliedVictory(Registry& registry, Physics::Grid& grid, const Core::AlliedVictoryCommand& command);
void OnChat(Registry& registry, Physics::Grid& grid, const Core::ChatCommand& command);
void OnFlare(Registry& registry, Physics::Grid& grid, const Core::FlareCommand& command);
void OnCheat(Registry& registry, Physics::Grid& grid, const Core::CheatCommand& command);
void OnComputerResource(Registry& registry, Physics::Grid& grid, const Core::ComputerResourceCommand& command);
void OnSelection(Registry& registry, Physics::Grid& grid, const Core::SelectionCommand& command);
void OnTreason(Registry& registry, Physics::Grid& grid, const Core::TreasonCommand& command);
void OnDifficulty(Registry& registry, Physics::Grid& grid, const Core::DifficultyCommand& command);

} // namespace ECS::Orders::Handlers
