// ECS::Flares — short-lived marks on the map: set by a player for himself and his allies, or by treason
// on the enemies' kings. A flare with a sight radius gives its players sight round it while it lives
// (ECS::Vision). The log lives in the registry context from Setup on and is saved with the game.
//
//   Flare, Log        one mark; the lifetime players' flares get and the list of marks
//   Setup, Read       the context object
//   Live, Add         whether a flare shows at a tick; adding one (expired marks dropped first)
//   Lifetime          milliseconds a flare of a unit lives (the rules' decay of its storage of kind 12)
//
// Ticks are the notice log's (ECS::Events); a tick is 16 ms.
#pragma once

#include "core/Fixed32.h"
#include "core/Padding.h"
#include "sim/Data.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace ECS::Flares {

// Lifetime of a flare whose unit gives none.
inline constexpr int32_t kDefaultLifetime = 7000;
// Milliseconds per tick of the notice log.
inline constexpr int64_t kTickMs = 16;

struct Flare {
    uint64_t start = 0;            // notice-log tick it was set in
    uint8_t player = 0;            // who set it (for treason, the buyer)
    Core::Pad<1> pad0 = {};
    uint16_t players = 0;          // mask of the players who see it
    Core::Pad<4> pad1 = {};
    Components::Vector2D position; // tiles
    int32_t lifetime = 0;          // ms
    int32_t radius = 0;            // sight in tiles; 0 gives no sight
    friend bool operator==(const Flare&, const Flare&) = default;
};

struct Log {
    int32_t lifetime = kDefaultLifetime;  // ms, for flares set by players
    std::vector<Flare> flares;            // live ones and the newest, oldest first
};

// A fresh log with no flares and the lifetime of the unit named "FLARE", replacing any log.
void Setup(Registry& registry);
// The log, or null when the world has none.
const Log* Read(const Registry& registry);
Log* Find(Registry& registry);

// True when tick >= start and (tick - start) x 16 < lifetime: a 7000 ms flare set in tick 100 lives
// through tick 537. Never live with a lifetime of 0 or less.
bool Live(const Flare& flare, uint64_t tick);
// Drops every flare not live at the notice log's tick, then appends the flare stamped with that tick.
// False, nothing changed, without a log.
bool Add(Registry& registry, Flare flare);

// Milliseconds for the unit's rules: the whole part of (amount x 1000) / decay of the first of its
// storage entries of kind 12, held to 32 bits; 7000 without rules, without a decay above 0 or without
// such an entry.
int32_t Lifetime(const ECS::Data& data, int32_t unit);

} // namespace ECS::Flares
