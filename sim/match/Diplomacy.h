// ECS::Diplomacy — the stances between the players of one world, each player's allied-victory flag and
// whether diplomacy is locked, in the registry-context object Table; the questions every other part asks
// of them; the two commands that change them; and the team bonuses given at a game's start.
//
//   Stance, Table                      the records; a stance is one player's view of another
//   Setup                              the table from the setup's teams
//   StanceOf, Allied, AlliedVictory    the questions; each has an answer without a table
//   SharesVictory                      the one test of winning together
//   Locked
//   SetStance, SetAlliedVictory        the diplomacy and allied-victory commands
//   ApplyTeamBonuses                   each team member gets every distinct team bonus of its team once
//
// Player numbers above 8 are strangers (stance 3, no allied victory). Without a table stances and
// allied victory follow the players' teams, Locked answers true and the commands refuse.
#pragma once

#include "core/GameSetup.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>

namespace ECS::Diplomacy {

// 2 is not a stance.
enum class Stance : uint8_t { Ally = 0, Neutral = 1, Enemy = 3 };

struct Table {
    std::array<std::array<uint8_t, 9>, 9> stance{};  // [row][column]: row player's view of column
    std::array<uint8_t, 9> alliedVictory{};          // 0 off, anything else on
    uint8_t locked = 0;                              // stances and flags cannot change
};

// Makes the table from the setup's nine slots, replacing any: nature is everyone's enemy; players 1 to 8
// are allies of themselves and of those with the same team other than 0 (present or not), else enemies;
// allied victory on for players with a team; locked from the setup's lock-teams flag.
Table& Setup(Registry& registry, const Core::GameSetup& setup);

// a's stance towards b: 0 when a == b; 3 when either is 0 or above 8; the table's entry; without a
// table 0 when both have records and share a team other than 0, else 3.
uint8_t StanceOf(const Registry& registry, uint8_t a, uint8_t b);
// Both stances 0.
bool Allied(const Registry& registry, uint8_t a, uint8_t b);
// a's flag: false above 8; the table's; without a table true when a has a record with a team.
bool AlliedVictory(const Registry& registry, uint8_t a);
// True for a == b; false unless both stances are 0; then both allied-victory flags.
bool SharesVictory(const Registry& registry, uint8_t a, uint8_t b);
// The table's locked byte; true without a table.
bool Locked(const Registry& registry);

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
