// ECS::Tribute — food, wood, stone or gold given by one player to another. The giver pays the amount and
// a fee at its own tribute-fee rate (resource slot 46), the receiver gets the amount, both players'
// tribute statistics grow and a notice is posted. No state of its own.
//
//   Result            the answers of Check and Send, in the order Check tests them
//   Check             whether a tribute is allowed; changes nothing
//   Send              Check, then the tribute
//   Fee               the fee of an amount at a rate
//
// The resource is a resource slot: 0 food, 1 wood, 2 stone, 3 gold.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Tribute {

inline constexpr int32_t kMaxAmount = 1000000;
inline constexpr int kFeeRateSlot = 46;

// Checked in the order 2, 3, 4, 1, 5: the first that fails answers.
enum class Result : uint8_t {
    Done = 0,           // allowed (Send: done)
    NoMarket = 1,       // the giver owns no finished market
    NotAllowed = 2,     // the same player, nature, a player without a record or out, or a lock between
                        // players who are not allies in the giver's view
    BadResource = 3,    // above 3
    BadAmount = 4,      // not 1 to 1,000,000
    CannotPay = 5,      // the giver's stock is below amount + fee
};

// The fee, 32.32: per mille = rate x 1000 rounded half up; amount x per mille x 2^32 / 1000, truncated
// towards zero, exact in 128 bits (a hostile rate gives a huge fee, never a wrapped one).
__int128 Fee(int32_t amount, Core::Fixed32 rate);

// Whether the giver may give amount of the resource to the receiver. A resource below 0 passes the
// resource test and reads a stock of 0.
Result Check(const Registry& registry, uint8_t giver, uint8_t receiver, int32_t resource, int32_t amount);
// Check; on Done the giver pays amount + fee, the receiver gets amount (the fee is lost), slots 53,
// 101 + receiver and 175 of the giver and 171 and 155 + giver of the receiver grow by amount, and
// TributePaid (player receiver, value resource, amount, second player giver) is posted. Any other answer
// changes nothing.
Result Send(Registry& registry, uint8_t giver, uint8_t receiver, int32_t resource, int32_t amount);

} // namespace ECS::Tribute
