// ECS::Cheats — the typed phrases of a game whose setup allows cheats. The chat dialog passes each line
// through Recognise while the game allows them; a line that names a cheat travels as a Core::CheatCommand
// like every other command, and the orders stage hands it to Apply, so every peer applies it in the same
// step. Two cheats are switches kept in the registry-context Toggles (saved, and in the world digest)
// that the worker system, the production queues and the orders consult.
//
//   Toggles                  instant building and commanding nature's units, bit p for player p
//   Recognise                a typed line's cheat number
//   Apply                    a cheat carried out for a player, with notice 18
//   Aegis, CommandsNature    the two switches
//   TogglesOf, Gift          the switches made on first use; a unit given at the player's town centre
//
// Cheat numbers: 1 to 4 a thousand food, wood, gold, stone; 5 the map explored and 6 everything
// visible (switches); 7 instant building and 8 command nature (switches); 9 the player wins; 10 every
// player the cheater does not count as an ally is out; 11 the cheater is out; 12 and 13 a unit "COBRA"
// or "HDSQD"; 101 to 108 player (number - 100) is out.
#pragma once

#include "sim/CheatToggles.h"
#include "sim/Registry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Physics { struct Grid; }

namespace ECS::Cheats {


// The cheat number of a line, 0 for none: white space (space, tab, line feed, vertical tab, form feed,
// carriage return) round it dropped and ASCII letters lower-cased, it must equal a phrase exactly;
// "torpedo" takes exactly one digit 1 to 8 after it (101 to 108).
int32_t Recognise(std::string_view text);
// True when the cheat was carried out (and notice 18 posted with the player and the number), even when
// it changed nothing. False, with no effect, when the context holds no setup or the setup allows no
// cheats, the player is not 1 to 8 with a present slot and a record, or the number is no cheat.
bool Apply(Registry& registry, Physics::Grid& grid, uint8_t player, int32_t code);
// The toggles, made all zero when missing.
Toggles& TogglesOf(Registry& registry);
// A unit of the named kind for the player at the door of its town centre ("RTWC"; else any of its
// buildings; the lowest entity among equals). Nothing when the name is unknown, the player owns no
// building or the door has no free spot for the unit's movement layer. The new unit, or the null entity.
Entity Gift(Registry& registry, Physics::Grid& grid, uint8_t player, const std::string& unitName);

} // namespace ECS::Cheats
