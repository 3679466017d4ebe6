/*
 * Turns a command into a call of its handler through a table indexed by the variant's alternative
 * number. Execute checks the index and then Admissible, and only then jumps; Slot unpacks the
 * alternative and passes it on with its real type. No state is kept here.
 */
#include "sim/match/Execute.h"

#include "sim/match/PlayerOrders.h"
#include "sim/units/OrderHandlers.h"
#include "sim/units/Orders.h"

#include <array>
#include <variant>

namespace ECS::Orders {

namespace {

using CommandHandler = void (*)(Registry&, Physics::Grid&, const Core::Command&);

// One slot of the dispatch table: the handler of the kind with wire code I. A handler that takes another
// kind's struct does not compile here, so the table cannot drift from the variant's order.
template <size_t I, void (*H)(Registry&, Physics::Grid&, const std::variant_alternative_t<I, Core::Command>&)>
void Slot(Registry& registry, Physics::Grid& grid, const Core::Command& command) {
    // get_if returns null for any other alternative, so a slot may only be entered with a command
    // whose index() equals I.
    H(registry, grid, *std::get_if<I>(&command));
}

using namespace Handlers;
constexpr std::array<CommandHandler, Core::kCommandKinds> kHandlers = {
    &Slot<0, OnMove>,          &Slot<1, OnGather>,        &Slot<2, OnAttack>,
    &Slot<3, OnBuild>,         &Slot<4, OnDelete>,        &Slot<5, OnTrain>,
    &Slot<6, OnCancelTrain>,   &Slot<7, OnResearch>,      &Slot<8, OnRally>,
    &Slot<9, OnFormationMove>, &Slot<10, OnStance>,       &Slot<11, OnStop>,
    &Slot<12, OnGarrison>,     &Slot<13, OnUngarrison>,   &Slot<14, OnTownBell>,
    &Slot<15, OnPatrol>,       &Slot<16, OnGuard>,        &Slot<17, OnFollow>,
    &Slot<18, OnHeal>,         &Slot<19, OnRelic>,        &Slot<20, OnUnload>,
    &Slot<21, OnResign>,       &Slot<22, OnMarket>,       &Slot<23, OnTrade>,
    &Slot<24, OnTribute>,      &Slot<25, OnDiplomacy>,    &Slot<26, OnAlliedVictory>,
    &Slot<27, OnChat>,         &Slot<28, OnFlare>,        &Slot<29, OnWall>,
    &Slot<30, OnGate>,         &Slot<31, OnRepair>,       &Slot<32, OnPack>,
    &Slot<33, OnCheat>,        &Slot<34, OnComputerResource>, &Slot<35, OnSelection>,
    &Slot<36, OnWaypoint>,     &Slot<37, OnTreason>,      &Slot<38, OnDropOff>,
    &Slot<39, OnBackToWork>,   &Slot<40, OnForm>,         &Slot<41, OnDisband>,
    &Slot<42, OnDifficulty>,
};

} // namespace

void Execute(Registry& registry, Physics::Grid& grid, const Core::Command& command) {
    // A valueless variant reports variant_npos, which the size test rejects before the command is
    // looked into.
    const size_t kind = command.index();
    if (kind < kHandlers.size() && Admissible(grid, command)) kHandlers[kind](registry, grid, command);
}

} // namespace ECS::Orders
