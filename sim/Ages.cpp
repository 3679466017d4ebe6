/*
 * Reads a player's age from their resource slots as a 32-bit whole number.
 */
#include "sim/Ages.h"

#include "sim/Players.h"

#include <algorithm>
#include <climits>

namespace ECS::Techs {

int32_t Age(const Registry& registry, uint8_t player) {
    const Players::Player* p = Players::Find(registry, player);
    if (!p) return 0;
    // Clamping before the cast makes an out-of-range amount saturate, not wrap.
    return static_cast<int32_t>(std::clamp<int64_t>(Players::Resource(*p, Players::Slots::kAge).Whole(), INT32_MIN, INT32_MAX));
}

} // namespace ECS::Techs
