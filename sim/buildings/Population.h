// ECS::Population — how much population room a unit takes, how much a player uses and how much it has.
// The counts live in two resource slots (11 in use, 4 free housing room) that the storage entries of
// units and buildings move (ECS::Players::Contribute); this answers the questions asked of them.
#pragma once

#include "core/RuleTables.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Population {

// Sum of the amounts of the first min(cost count, 3) cost entries naming slot 4 that are not flagged
// paid; 0 for a unit without costs.
int CostOf(const Core::Rules::UnitRules& unit);
// Whole part of slot 11 plus the CostOf (the player's rules) of every started unit at the head of a
// production queue the player owns; 0 without a record.
int Used(const Registry& registry, uint8_t player);
// min(population limit, max(0, whole part of slot 11 + whole part of slot 4)); 0 without a record.
int Capacity(const Registry& registry, uint8_t player);

} // namespace ECS::Population
