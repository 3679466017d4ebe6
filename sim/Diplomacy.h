// ECS::Diplomacy — the stances between the players of one world and their allied-victory flags, in the
// registry-context object Table. Only the read side is here: the questions the digest, sight and victory
// ask. Every question has an answer without a table (stances and allied victory then follow the players'
// teams); player numbers above 8 are strangers (stance 3, no allied victory).
#pragma once

#include "sim/Registry.h"

#include <array>
#include <cstdint>

namespace ECS::Diplomacy {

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
