// ECS::Market — buying and selling food, wood and stone (market index 0, 1, 2; player slots 0, 1, 2) for
// gold (slot 3) in batches of 100 at base prices every player shares; each player's commission (slot 78)
// is added when it buys and taken off when it sells.
#pragma once

#include "sim/Registry.h"

#include <array>
#include <cstdint>

namespace ECS::Market {

// Three prices in their fixed order, 100, 100 and 130 at the start; the digest hashes them in order.
struct Prices {
    std::array<int32_t, 3> prices{100, 100, 130};
};

// True for a valid entity owned by the player with an Identity of the unit named "MRKT" and a finished
// Building; false otherwise (also when the unit table has no "MRKT").
bool IsMarket(const Registry& registry, Entity entity, uint8_t player);

// Lowest and highest base price.
inline constexpr int32_t kFloor = 20, kCeiling = 9999;

// Puts fresh Prices {100, 100, 130} into the context, replacing any.
void Setup(Registry& registry);
// The base price of index 0..2; the start price without Prices; 0 for any other index.
int32_t BasePrice(const Registry& registry, int32_t index);
// Gold paid to the player for one batch: base x (1000 - commission in thousandths) / 1000, rounded up;
// 0 for an index outside 0..2.
int32_t SellPrice(const Registry& registry, uint8_t player, int32_t index);
// Gold the player pays for one batch: base x (1000 + commission in thousandths) / 1000, rounded up;
// 0 for an index outside 0..2.
int32_t BuyPrice(const Registry& registry, uint8_t player, int32_t index);
// Moves a base price by change, held within kFloor..kCeiling. Nothing without Prices or for a bad index.
void Move(Registry& registry, int32_t index, int32_t change);
// A market command: batches (1 to 5) bought or sold one by one at the price of the moment, each moving
// the base by 3; buying stops when the gold runs short, selling when fewer than 100 are left. When any
// batch went through, posts MarketDeal (value the index, amount the batches, negative when sold).
// Nothing unless the market is the player's finished market, the index is 0..2 and the player has a record.
void Deal(Registry& registry, Entity market, uint8_t player, int32_t index, int32_t batches, bool buy);

} // namespace ECS::Market
