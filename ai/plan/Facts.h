// AI::Facts, the conditions of a script's rules: one fact node answered for the brain a turn describes,
// the resolution of player arguments (numbers, wildcards, the slots of the this-any variables), and how
// a computer player reads another's stance. Facts never change the world; a wildcard fact fills the
// slot of its wildcard, and resource-found remembers a find in the mind.
//
//   Test        one fact node
//   Matches     whether a player argument names a player (1-8)
//   ForEach     the players an action's player argument names, in order
//   StanceOf    0 ally, 1 neutral, 2 enemy: another player's stance towards the seat
//   OwnMarket   the seat's finished market with the smallest entity value
//   DropWalk    the shortest walk from a gathered resource to a drop site that takes it
#pragma once

#include "ai/brain/Think.h"
#include "ai/script/Program.h"

#include <cstdint>

namespace AI::Facts {

// Player arguments: 0-8 a player, 100 + a wildcard row, 200 + a variable row; any other names nobody.
inline constexpr int kWildcardBase = 100;
inline constexpr int kVariableBase = 200;
inline constexpr int kAnyRows = 11;  // wildcard rows 0-10 have a this-any slot; 11 and on are every-rows

bool Test(Turn& turn, const Script::Expr& node);
bool Matches(const Turn& turn, int arg, int p);
std::uint8_t StanceOf(const Turn& turn, int p);
ECS::Entity OwnMarket(const Turn& turn);
// Whole tiles from the nearest villager's target of resource r (0-3) to a finished drop site that takes
// it; -1 when no villager gathers it or nothing takes it.
std::int64_t DropWalk(const Turn& turn, int r);

// Calls f(p) for each player the argument names by the action rule: a number 0-8 whoever it is, a
// variable its slot when that holds 1 or more, an any-wildcard the first matching player 1-8, an
// every-wildcard each matching player 1-8.
template <class F>
void ForEach(Turn& turn, int arg, F&& f) {
  if (arg >= 0 && arg <= 8) {
    f(arg);
  } else if (arg >= kVariableBase) {
    const int v = arg - kVariableBase;
    if (v < kAnyRows && turn.thisAny[static_cast<std::size_t>(v)] >= 1) f(turn.thisAny[static_cast<std::size_t>(v)]);
  } else if (arg >= kWildcardBase) {
    const bool every = arg - kWildcardBase >= kAnyRows;
    for (int p = 1; p <= 8; ++p) {
      if (!Matches(turn, arg, p)) continue;
      f(p);
      if (!every) return;
    }
  }
}

} // namespace AI::Facts
