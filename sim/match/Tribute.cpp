/*
 * Moves a resource from one player to another and charges the giver a fee on top. Send runs Check
 * first and changes the stocks only when it answers Done, so a refused tribute leaves no trace.
 * Check and Send both work out the fee with Fee from the giver's rate slot, in raw 32.32 units
 * held in 128 bits. The statistics and the notice follow the payment.
 */
#include "sim/match/Tribute.h"

#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/match/Standing.h"
#include "sim/buildings/Buildings.h"
#include "sim/units/Market.h"

#include <climits>

namespace ECS::Tribute {

namespace {

// kGivenTo and kReceivedFrom are bases to which a player number is added: a tribute from player 2
// to player 3 grows slot 104 of the giver and slot 157 of the receiver.
constexpr int kGiven = 53, kGivenTo = 101, kGivenScored = 175, kReceived = 171, kReceivedFrom = 155;

bool OwnsMarket(const Registry& registry, uint8_t player) {
    bool found = false;
    registry.View<Components::Owner, Components::Building>().Each([&](Entity e) {
        // Each cannot be left early, so once a market is found the remaining entities skip the
        // costlier test.
        if (!found && Market::IsMarket(registry, e, player)) found = true;
    });
    return found;
}

} // namespace

__int128 Fee(int32_t amount, Core::Fixed32 rate) {
    using Wide = __int128;
    // Rounding to per mille absorbs the inexact binary form of a rate: 0.3 becomes exactly 300,
    // and 100 units then cost a fee of exactly 30.
    const Wide perMille = ((static_cast<Wide>(rate.raw) * 1000) + (static_cast<Wide>(1) << 31)) >> 32;
    return static_cast<Wide>(amount) * perMille * (static_cast<Wide>(1) << 32) / 1000;
}

Result Check(const Registry& registry, uint8_t giver, uint8_t receiver, int32_t resource, int32_t amount) {
    if (giver == receiver || giver == 0 || receiver == 0) return Result::NotAllowed;
    // A receiver who is not in the game (no record, or a number past the table) takes nothing.
    const Players::Player* from = Players::Find(registry, giver);
    if (!from || !Players::Find(registry, receiver)) return Result::NotAllowed;
    if (Standing::Defeated(registry, giver) || Standing::Defeated(registry, receiver)) return Result::NotAllowed;
    // Under a lock only a receiver with stance 0 in the giver's view is accepted; the receiver's
    // own stance is not asked.
    if (Diplomacy::Locked(registry) && Diplomacy::StanceOf(registry, giver, receiver) != 0) return Result::NotAllowed;
    if (resource > 3) return Result::BadResource;
    if (amount < 1 || amount > kMaxAmount) return Result::BadAmount;
    if (!OwnsMarket(registry, giver)) return Result::NoMarket;
    const __int128 due = static_cast<__int128>(amount) * (static_cast<__int128>(1) << 32) +
                         Fee(amount, Players::Resource(*from, kFeeRateSlot));
    // A stock equal to the sum is enough: 100 units at a rate of 0.3 need 130.
    if (static_cast<__int128>(Players::Resource(*from, resource).raw) < due) return Result::CannotPay;
    return Result::Done;
}

Result Send(Registry& registry, uint8_t giver, uint8_t receiver, int32_t resource, int32_t amount) {
    const Result r = Check(registry, giver, receiver, resource, amount);
    if (r != Result::Done) return r;
    // Check has shown that both records exist, so the pointers are used without another test.
    Players::Player& from = *Players::Find(registry, giver);
    Players::Player& to = *Players::Find(registry, receiver);
    const Core::Fixed32 whole = Core::Fixed32::FromInt(amount);
    // Exact: a rate from a hostile file may give a fee beyond 64 bits (Check kept it within the stock
    // from above; from below it saturates).
    const __int128 left = static_cast<__int128>(Players::Resource(from, resource).raw) -
                          static_cast<__int128>(whole.raw) - Fee(amount, Players::Resource(from, kFeeRateSlot));
    const __int128 kLow = INT64_MIN, kHigh = INT64_MAX;
    Players::SetResource(from, resource, Core::Fixed32::FromRaw(static_cast<int64_t>(left < kLow ? kLow : left > kHigh ? kHigh : left)));
    Players::AddResource(to, resource, whole);

    // The statistics grow by the amount alone; the fee appears in none of them.
    Players::AddResource(from, kGiven, whole);
    Players::AddResource(from, kGivenTo + receiver, whole);
    Players::AddResource(from, kGivenScored, whole);
    Players::AddResource(to, kReceived, whole);
    if (giver >= 1 && giver <= 8) Players::AddResource(to, kReceivedFrom + giver, whole);

    Events::Event e;
    e.kind = Events::Kind::TributePaid;
    e.player = receiver;
    e.value = resource;
    e.amount = amount;
    e.otherPlayer = giver;
    Events::Emit(registry, e);
    return Result::Done;
}

} // namespace ECS::Tribute
