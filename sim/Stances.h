// ECS::Diplomacy's records and questions: the stances between the players of one world, each player's
// allied-victory flag and whether diplomacy is locked, in the registry-context object Table. Every part
// of the step asks them; the commands that change them are the match rules' (sim/match/Diplomacy.h).
//
//   Stance, Table                      the records; a stance is one player's view of another
//   StanceOf, Allied, AlliedVictory    the questions; each has an answer without a table
//   SharesVictory                      the one test of winning together
//   Locked
//
// Player numbers above 8 are strangers (stance 3, no allied victory). Without a table stances and
// allied victory follow the players' teams, and Locked answers true.
#pragma once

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

} // namespace ECS::Diplomacy
