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

#include "sim/CombatComponents.h"
#include "sim/Registry.h"

#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Packing {

// Length of a change of form, ms.
inline constexpr int32_t kChangeMs = 4000;

// A valid entity, not a building, whose rules name a counterpart (transform_unit 0 or more).
bool Packs(const Registry& registry, Entity entity);
// Its rules have class 51 (the packed form).
bool Packed(const Registry& registry, Entity entity);
// The entity is valid and changing form (has Transforming).
bool Busy(const Registry& registry, Entity entity);
// Begins packing (true) or unpacking (false): false, changing nothing, for a unit that does not pack,
// is changing already, has no Transform or is in that form already. Otherwise its Path, Assaulting and
// Combat go and a 4000 ms Transforming towards its counterpart begins.
bool Start(Registry& registry, Entity entity, bool packed);
// An entity whose Identity rules (under its rules player) give an attack and a reload above 0 keeps its
// Combat or gets a fresh one; any other entity loses its Combat.
void ArmFor(Registry& registry, Entity entity);

// Stage 8: living units' changes count down and those finished become their counterparts in the order
// of their entity ids (notices 16 packed, 17 unpacked; an unpacked unit attacks its thenAttack); then
// packed assaulters walk towards their targets and unpack once inside the counterpart's range band.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Packing
