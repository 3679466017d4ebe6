// ECS::Packing — siege units that change between a packed form that moves and an unpacked form that
// shoots (each form's rules name the other as transform_unit; the packed form has class 51). A change
// takes 4000 ms, during which the unit cannot move or fight. A packed unit ordered to attack walks into
// the unpacked form's range band, unpacks there and attacks as an ordered fight.
//
//   Transforming, Assaulting   the change under way; the packed unit's attack order
//   Packs, Packed, Busy        what the orders and the interface ask
//   Start                      begins a change
//   ArmFor                     gives or takes the Combat the unit's current rules call for
//   Update                     stage 8: changes counted down and finished in entity order, assaults
#pragma once

#include "sim/CombatService.h"
#include "sim/CombatComponents.h"
#include "sim/Registry.h"

#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Packing {

// Length of a change of form, ms.
inline constexpr int32_t kChangeMs = 4000;

// Its rules have class 51 (the packed form).
bool Packed(const Registry& registry, Entity entity);

// Stage 8: living units' changes count down and those finished become their counterparts in the order
// of their entity ids (notices 16 packed, 17 unpacked; an unpacked unit attacks its thenAttack); then
// packed assaulters walk towards their targets and unpack once inside the counterpart's range band.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Packing
