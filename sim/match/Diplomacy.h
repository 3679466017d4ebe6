// ECS::Diplomacy — the stances between the players of one world, each player's allied-victory flag and
// whether diplomacy is locked, in the registry-context object Table (the records and the questions every
// other part asks of them are the kernel's, sim/Stances.h); the two commands that change them; and the
// team bonuses given at a game's start.
//
//   Setup                              the table from the setup's teams
//   SetStance, SetAlliedVictory        the diplomacy and allied-victory commands
//   ApplyTeamBonuses                   each team member gets every distinct team bonus of its team once
//
// Player numbers above 8 are strangers (stance 3, no allied victory). Without a table stances and
// allied victory follow the players' teams, Locked answers true and the commands refuse.
#pragma once

#include "core/GameSetup.h"
#include "sim/Registry.h"
#include "sim/Stances.h"

#include <array>
#include <cstdint>

namespace ECS::Diplomacy {

// Makes the table from the setup's nine slots, replacing any: nature is everyone's enemy; players 1 to 8
// are allies of themselves and of those with the same team other than 0 (present or not), else enemies;
// allied victory on for players with a team; locked from the setup's lock-teams flag.
Table& Setup(Registry& registry, const Core::GameSetup& setup);

// The diplomacy command of a towards b: true when a's stance towards b is now s. Refused (false, nothing
// changes) without a table, while locked, for a == b, for a or b outside 1 to 8 or without a record, and
// for s 2 or above 3. Only a's view changes; a change posts DiplomacyChanged (player a, value s, second
// player b), setting the stance a already has posts nothing.
bool SetStance(Registry& registry, uint8_t a, uint8_t b, Stance s);
// The allied-victory command of player p: true when the flag changed (on: any value but 0). Nothing
// without a table, while locked, for p outside 1 to 8 or without a record, or when the flag already is
// so. A change posts DiplomacyChanged (player p, value the new flag 0 or 1, second player p).
bool SetAlliedVictory(Registry& registry, uint8_t p, uint8_t on);

// For every present player i with a team: the team bonus effect of each present slot of i's team
// (i included), in slot order, applied to i once per distinct effect. Players without a team get none.
void ApplyTeamBonuses(Registry& registry, const Core::GameSetup& setup);

} // namespace ECS::Diplomacy
