// ECS::Market — the market's prices and the test of a market. Buying, selling and the set-up of the
// prices come with the economy.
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

} // namespace ECS::Market
