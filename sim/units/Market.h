// ECS::Market — the market's prices. Only the registry-context record exists yet; buying, selling and
// its set-up come with the economy.
#pragma once

#include <array>
#include <cstdint>

namespace ECS::Market {

// Three prices in their fixed order, 100, 100 and 130 at the start; the digest hashes them in order.
struct Prices {
    std::array<int32_t, 3> prices{100, 100, 130};
};

} // namespace ECS::Market
