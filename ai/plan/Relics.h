// AI::Relics, what the relic errands and the relic fact share: the relic's unit id in the world's
// tables, and whether every relic on the map sits in an enemy's shrine.
#pragma once

#include "ai/brain/Think.h"

#include <cstdint>

namespace AI::Relics {

// The unit id named "RELIC" in the world's tables; -1 without one.
std::int32_t RelicUnit(const ECS::Registry& registry);
// There is a relic, and every one is kept by a shrine of someone the seat holds as enemy.
bool EnemyCaptured(const Turn& turn);

} // namespace AI::Relics
