// ECS::Spies — two ways of learning about the enemy. The spies technologies (those that set resource
// slot 183) let a player see what its non-allies see; their price grows with the enemy's villagers and
// is recomputed for every player in every step, and regicide and death-match games do not offer them.
// In regicide games a player may instead buy treason at one of its finished castles: 400 gold for a mark
// on every king of the players it does not treat as allies, seen by the buyer and its allies.
//
//   Derive            finds the spies technologies once, for a world's Data
//   Setup             disables the spies technologies in regicide and death-match games
//   Update            stage 22: the spies technologies re-priced for every player
//   CanTreason        whether treason may be offered to a player
//   Treason           buys treason at a castle
//   TreasonMarks      where treason puts its marks now, and who sees them
//
// The castle and king are the setup's castle and king unit names ("CSTL", "KINGX"); a name the unit
// table lacks matches nothing.
#pragma once

#include "core/Fixed32.h"
#include "core/GameSetup.h"
#include "sim/Data.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace ECS::Spies {

inline constexpr int32_t kTreasonGold = 400;
// Bounds of the enemy villager count a spies price is multiplied by, and of a price entry.
inline constexpr int32_t kFewestVillagers = 1, kMostVillagers = 150, kMostPrice = 32767;

// Keeps the rules' spies technologies in the Data, which Update then reads instead of every technology.
void Derive(Data& data);
// With the setup's regicide or death-match flag, every spies technology becomes disabled (state 3) for
// every player 1 to 8 with a record, whatever its state was.
void Setup(Registry& registry, const Core::GameSetup& setup);
// For every player p 1 to 8 with a record: n = the villagers (whole part of slot 37) of every other
// player with a record that is not out and not p's mutual ally, limited to 1 to 150; f = p's slot 85
// (1.0 when 0 or less); each spies technology's price becomes the rules' entries with amount
// min(32767, whole part of amount x n x f). States are left alone. Nothing without a spies technology.
void Update(Registry& registry);

// The world's setup has regicide, the player has a record, is not out and holds at least 400 gold.
bool CanTreason(const Registry& registry, uint8_t player);
// Treason bought at castle c: CanTreason holds and c is a valid finished castle of the player. Then 400
// gold go, notice Treason (player p, value -1) is posted and every king of TreasonMarks gets a flare of
// the unit "FLARE4" (its lifetime, its line of sight as radius) for the viewers, when the world has a
// flare log; true
// also when no king was marked. Any refusal changes nothing and answers false.
bool Treason(Registry& registry, Entity castle, uint8_t player);

struct Marks {
    uint16_t viewers = 0;                            // the buyer and its allies (its view) not out
    std::vector<Components::Vector2D> positions;     // one per marked king, ascending entity id
};
// The kings treason would mark for the player: owned by another player towards whom its stance is not
// 0, neither dying nor a corpse, at their own place or, inside a holder, the holder's; a king whose place
// is not a valid entity with a Transform is left out.
Marks TreasonMarks(const Registry& registry, uint8_t player);

} // namespace ECS::Spies
