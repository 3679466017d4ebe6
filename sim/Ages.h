// ECS::Techs' one question that art and the stages below the match rules ask: the age a player is in.
#pragma once

#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Techs {

// Whole part of slot 6; 0 without a record.
int32_t Age(const Registry& registry, uint8_t player);

} // namespace ECS::Techs
