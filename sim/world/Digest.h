// ECS::Digest — the 64-bit world digest: the state that counts for agreement between machines, in one
// number. Peers compare it every network turn, recordings store it every 256 ticks, saved games end
// with it and checks compare worlds that must stay identical, so its format is fixed:
//
//   FNV-1a over 64 bits, prime 0x100000001B3, start value 0x14650FB0739D0383; every value widened to
//   64 bits (unsigned zero-extended, i32 sign-extended, Fixed32 raw as is) and fed as 8 bytes, least
//   significant first.
//   1. every entity with an Identity, by ascending raw 32-bit identifier (version bits included): the
//      identifier, the unit id, then the raw x and y of its Transform position, its hit points and its
//      Owner player, each only when it has that component;
//   2. every player 0 to 8 with a record: resource slots 0 to 3, its stances towards 0 to 8, its
//      allied-victory flag;
//   3. the three market prices (100, 100, 130 without a Prices object);
//   4. the two cheat toggle words (0, 0 without a Toggles object).
//
// Nothing else enters: not the tick, previous positions, paths, timers, mines' amounts, progress, the
// fog memory, the notice log or the score.
#pragma once

#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Digest {

inline constexpr uint64_t kStart = 0x14650FB0739D0383ull;
inline constexpr uint64_t kPrime = 0x100000001B3ull;

// The digest of the world; reads it and changes nothing.
uint64_t Of(const Registry& registry);

} // namespace ECS::Digest
