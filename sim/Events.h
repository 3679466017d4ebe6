// ECS::Events — the world's notice log: what happened (a unit trained or died, a building finished, a
// player out, a tribute paid ...), appended by the parts that change the world and read afterwards by the
// message lines, alerts, sound notices, computer players and checks, each at its own pace.
//
//   Kind, Event     the 26 notice kinds and one notice; fields an emitter has no use for keep the
//                   "none" defaults (null entities, value -1, position (0, 0), amount 0, second player 0)
//   Log             the registry-context object: its own tick and the notices of the last 301 log ticks
//   Setup, BeginTick, Emit, Read
//
// A notice appended at log tick T is readable during steps T to T + 300 and gone after the first stage
// of step T + 301. A reader keeps the tick of the last notice it handled and takes those above it.
// The log's tick is also the clock flares, chat lines and treason marks are stamped with.
#pragma once

#include "core/Fixed32.h"
#include "core/Padding.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace ECS::Events {

enum class Kind : uint8_t {
    Trained = 0,
    Attacked = 1,
    BuildingFinished = 2,
    ResearchFinished = 3,
    Died = 4,
    ConversionBegun = 5,
    OwnerChanged = 6,
    PlayerOut = 7,
    PlayerWon = 8,
    MarketDeal = 9,
    TributePaid = 10,
    DiplomacyChanged = 11,
    TradeDelivered = 12,
    GateLocked = 13,
    GateUnlocked = 14,
    RepairFinished = 15,
    Packed = 16,
    Unpacked = 17,
    CheatUsed = 18,
    AnimalClaimed = 19,
    ResourceExhausted = 20,
    RelicPickedUp = 21,
    ConstructionBegun = 22,
    ProductionHalted = 23,
    SiteTaken = 24,
    Treason = 25,
};
inline constexpr int kKindCount = 26;

// Log ticks a notice stays after the one it was appended in.
inline constexpr uint64_t kKeptTicks = 300;

struct Event {
    Kind kind = Kind::Trained;
    Core::Pad<7> pad0 = {};
    uint64_t tick = 0;                        // the log's tick at Emit, whatever the emitter put here
    Entity entity = kNull;                    // the entity concerned
    Entity other = kNull;                     // a second entity (attacker, monk, builder, market ...)
    uint8_t player = 0;
    Core::Pad<3> pad1 = {};
    int32_t value = -1;                       // unit id, technology id, stance, resource kind ...
    Components::Vector2D position{};          // tiles
    int32_t amount = 0;                       // tribute amount, batches, trade payment, a flag
    uint8_t otherPlayer = 0;                  // tribute giver, a stance's other side
    Core::Pad<3> pad2 = {};
};

struct Log {
    uint64_t tick = 0;           // 0 when made, +1 at the start of every step (in a world: its tick)
    std::vector<Event> events;   // oldest first; only those with tick >= tick - 300
};

// A fresh log (tick 0, no notices), replacing any log already there.
void Setup(Registry& registry);
// First stage of a step: log tick + 1, then the notices older than (new tick - 300) dropped from the
// front. Nothing without a log.
void BeginTick(Registry& registry);
// The same in a world: the log's tick becomes the world's step counter (its tick + 1 when the log was
// made at the world's start), so the two clocks never drift apart.
void BeginTick(Registry& registry, uint64_t worldTick);
// Appends the notice stamped with the log's tick. Nothing without a log.
void Emit(Registry& registry, Event event);
// The log, or null when the world has none.
const Log* Read(const Registry& registry);
// The log's tick; 0 without a log (the clock flares and chat lines read).
uint64_t TickOf(const Registry& registry);

} // namespace ECS::Events
