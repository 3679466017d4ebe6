// AI, target weighing: the enemy entities one attack group could strike, ranked. The military planner
// takes the first entry that suits the group.
//
// Measures are 32.32 fixed point; kNone (raw 2^62) marks one that does not apply. A target's score is
// three parts of 0 to 25 (kill time, exposure, distance) plus 25 when the group can attack it; targets
// that decide the game score 100 in tier 0; the list is sorted stably by tier, then score descending.
//
// The exposure part: exposure is the group's staying power at the target (hit points over the danger
// of the enemies that cover it), kNone where nobody covers it. When every prospect has the same
// exposure each earns 25. Otherwise, when some prospect is uncovered, the uncovered ones earn 25 and the
// covered ones 0; when all are covered, the greatest staying power earns 25, the least 0, and the rest
// 25 x (v - least) / (greatest - least), truncated (128-bit intermediate) — the same on every peer.
#pragma once

#include "ai/brain/Think.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace AI::Military {

inline constexpr Core::Fixed32 kNone = Core::Fixed32::FromRaw(0x4000000000000000LL);
inline constexpr Core::Fixed32 kPart = Core::Fixed32::FromInt(25);

struct Prospect {
  ECS::Entity target = ECS::kNull;
  std::uint8_t reach = 0;       // the group's leader can walk (or sail) to it
  std::uint8_t attackable = 0;  // reach, and not a building before a boat group
  std::uint8_t economic = 0;
  std::uint8_t wall = 0;
  std::uint8_t special = 0;     // the game's or the script's first target: a king, a wonder, a relic's keeper
  Core::Fixed32 killTime = kNone;  // seconds
  Core::Fixed32 exposure = kNone;
  Core::Fixed32 distance;
  Core::Fixed32 score;
  std::int32_t tier = 0;  // lower first
};

// The part a measure value earns among values from lo to hi: 25 for the least, 0 for the greatest; when
// hi is kNone, 25 for any value but kNone; 25 for all when they are equal.
Core::Fixed32 PartOf(Core::Fixed32 v, Core::Fixed32 lo, Core::Fixed32 hi);
// The exposure part as the header describes; lo and hi are the least and greatest exposure over the
// prospects (kNone the greatest when some target is uncovered).
Core::Fixed32 ExposurePart(Core::Fixed32 v, Core::Fixed32 lo, Core::Fixed32 hi);

// Whether a mover on the layer byte and region can come to e: always when the region is negative
// (unknown); a building when a tile of the ring just outside its footprint lies in the region, another
// unit when its tile does or one of the 8 round it.
bool Reaches(const Turn& turn, std::uint8_t layer, std::int32_t region, ECS::Entity e);

// The ranked targets for the group; boats for a boat group; player (1-8) limits targets to that
// player's entities, 0 takes every enemy. Reads only. Empty when no member stands on the map.
std::vector<Prospect> Weigh(const Turn& turn, const Group& group, bool boats, std::uint8_t player);
// What a weighing reads of the enemy side: the candidates the seat knows of and the threats among them.
struct EnemyRead;
// Weigh with the enemy side read at the first call (read null) and kept in read for the next: the
// weighings of one military pass share it, as its orders change no enemy, sight, stance or defeat.
std::vector<Prospect> Weigh(const Turn& turn, const Group& group, bool boats, std::uint8_t player,
                            std::shared_ptr<EnemyRead>& read);

} // namespace AI::Military
