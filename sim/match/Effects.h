// ECS::Effects — effects of the rules applied to one player: a list of commands that change the player's
// own copy of the unit rules, its resource slots and its technology prices, times and states. Units
// already on the map are brought up to date (hit points, sight, building art). The process-wide rules
// are never touched.
//
//   Op                 set, add, multiply of the unit commands
//   Apply              a whole effect, then one art refresh of the buildings that show upgraded units
//   ApplyOne           one command; the all-techs start applies its civilisation's commands one by one
//   ModifyCosts        the price rule on one unit's cost entries
//   ModifyClassList    the attack and armour rule
//   EntitiesOf         the entities whose rules are the player's copy of a unit, ascending entity id
//
// Command types: 0 set, 4 add, 5 multiply a unit attribute (a unit id, or a = -1 and b a class); 1 set
// (b 0) or add a resource slot; 6 multiply one; 2 enable (b not 0) or disable a unit; 3 unit a takes the
// rules of unit b; 101 a technology's price entry, 102 disable a technology, 103 its research time.
// Other types do nothing.
//
// Whole-number results are taken from exact (128-bit) intermediates and saturated to their field:
// hit points 1 to 2^31 - 1, train and research times 0 to 2^31 - 1, prices 0 to 32767, attack and armour
// amounts -32768 to 32767, so a hostile value never wraps into a negative price or a huge refund.
#pragma once

#include "core/Fixed32.h"
#include "core/RuleTables.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ECS::Effects {

enum class Op : uint8_t { Set = 0, Add = 1, Multiply = 2 };

// Applies every command of the effect in order to the player, then refreshes the art of the player's
// buildings that show a unit a type-3 command upgraded. Nothing for an effect id the rules lack.
void Apply(Registry& registry, uint8_t player, int32_t effect);
// One command for the player; nothing without a record. upgraded null: a type-3 command refreshes its
// buildings' art at once; else the upgraded unit id is appended for the caller's refresh.
void ApplyOne(Registry& registry, uint8_t player, const Core::Rules::EffectCommand& command,
              std::vector<int32_t>* upgraded);

// The flagged ("paid") entries among the first min(cost count, 3), those naming slot only when slot is
// 0 or more: set to value, add value, or multiply by value; 0 when negative, else the whole part.
void ModifyCosts(Core::Rules::UnitRules& unit, int slot, Op op, Core::Fixed32 value);
// Multiply: every amount x d, truncated towards zero. Set / add: the rounded d holds class d / 256 and
// value d % 256 (truncating); the first entry of that class gets the value / gains it (in 16 bits); set
// appends the entry when the class is missing and fewer than 12 are listed, add then does nothing.
void ModifyClassList(std::array<Core::Rules::ClassAmount, Core::Rules::kMaxClassAmounts>& list, int32_t& count,
                     Op op, const Core::Rules::EffectCommand& command);

// Every entity with Identity and Owner of that unit id whose rules player is the player, ascending
// entity id.
std::vector<Entity> EntitiesOf(const Registry& registry, uint8_t player, int32_t unit);

} // namespace ECS::Effects
