// ECS::Monks — healing and conversion. A monk heals wounded allied units, on command or of its own
// accord, and converts enemy units and buildings on command: after a least time in range with full
// faith it rolls every 63 steps until the target changes hands, which empties its faith.
//
//   Monk                  the component (made by Units::Spawn for units with a convert or heal task)
//   kNeverConvertedUnits  the unit names no conversion takes
//   Update                stage 14
//   Converts, Convertible, CanConvert, CanHeal   the questions the orders, computer players and
//                         interface ask
//
// Draws: one NextInt(100) of the world's Core::Random per conversion roll made at 9999 ms or less of
// progress, in view order.
#pragma once

#include "sim/CombatService.h"
#include "sim/CombatComponents.h"
#include "sim/Data.h"

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Monks {

// Town centres, castles, monasteries and wonders: never converted. Their ids are looked up by name
// and kept until a table load moves the generation on (a missing name gives -1).
inline constexpr std::array<const char*, 4> kNeverConvertedUnits = {"RTWC", "CSTL", "CRCH", "WNDR"};

// Stage 14: faith regrows, monks walk to their targets, heal and convert; idle healers look for the
// wounded once a second. Conversions hand the target over through Allegiance::Change after the walk.
void Update(Registry& registry, Physics::Grid& grid, int ms);
// Alive, with rules that list a convert task (action type 104).
bool Converts(const Registry& registry, Entity entity);
// Whether the player's monks may convert the target: alive, owned by another player who is no ally
// and not nature; not of class 27, 39, 49 or 52 nor a never-converted unit; a building or a unit of
// class 13, 51, 54 or 55 only with the player's resource 28 above 0, a monk (class 18) only with 27.
bool Convertible(const Registry& registry, uint8_t player, Entity target);
// The unit id of each kNeverConvertedUnits name, in order.
std::array<int32_t, 4> NeverConverted(const Data& data);
// Fills data.neverConverted from its art tables. Called once as the world's Data is made.
void Derive(Data& data);

} // namespace ECS::Monks
