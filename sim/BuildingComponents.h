// The components of buildings, gates and production queues: plain records, kept in the kernel so that every stage may read them
// without the rules of the subsystem that owns them.
#pragma once

#include "core/Fixed32.h"
#include "core/Padding.h"
#include "core/Types.h"
#include "sim/Components.h"
#include "sim/Registry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ECS::Components {

struct Building {
    uint8_t complete = 0;          // 1 when construction is finished
    Core::Pad<7> pad0 = {};
    Core::Fixed32 progress;        // construction 0 to 1.0
    uint8_t footprintHeld = 0;     // its footprint is held in the grid; 0 for a planned site
    Core::Pad<1> pad1 = {};
    uint16_t seen = 0;             // players 1 to 8 who saw its centre tile in the last fog pass
    Core::Pad<4> pad2 = {};
};
// Saved games store it as its 24 raw bytes.
static_assert(sizeof(Building) == 24 && offsetof(Building, progress) == 8 && offsetof(Building, footprintHeld) == 16 &&
                  offsetof(Building, seen) == 18,
              "the building keeps its saved-game layout");

// The entity a piece (an art piece of a building, a site piece) belongs to.
struct PartOf {
    Entity whole = kNull;
};

// Made {0, 0, -1, -1} when a gate is finished; the building art fills the two SLPs.
struct Gate {
    uint8_t locked = 0;        // 1 locked: nobody passes
    uint8_t open = 0;          // 1 while it shows its open art
    Core::Pad<2> pad0 = {};
    int32_t closedSlp = -1;    // the sprite resource shown closed; -1 none
    int32_t openSlp = -1;      // shown open; -1 none (the closed one is used)
};
// Saved games store it as its 12 raw bytes.
static_assert(sizeof(Gate) == 12 && offsetof(Gate, open) == 1 && offsetof(Gate, closedSlp) == 4 &&
                  offsetof(Gate, openSlp) == 8,
              "the gate keeps its saved-game layout");

// One queued unit or technology.
struct QueueItem {
    int32_t id = -1;   // unit or technology id
    uint8_t tech = 0;  // 1 for a technology
    Core::Pad<3> pad0 = {};
};

// Up to 15 items, item 0 the head; entries past the count are never read.
struct ProductionQueue {
    std::array<QueueItem, 15> items{};
    int32_t count = 0;
    int32_t progress = 0;  // ms of work done on the head
    uint8_t started = 0;   // the head has begun (a unit's population place is taken)
    uint8_t waiting = 0;   // the head unit is held up for want of housing
    Core::Pad<2> pad0 = {};
};
// Saved games store both as their raw bytes.
static_assert(sizeof(QueueItem) == 8 && offsetof(QueueItem, tech) == 4, "the queue item keeps its saved-game layout");
static_assert(sizeof(ProductionQueue) == 132 && offsetof(ProductionQueue, count) == 120 &&
                  offsetof(ProductionQueue, progress) == 124 && offsetof(ProductionQueue, started) == 128 &&
                  offsetof(ProductionQueue, waiting) == 129,
              "the production queue keeps its saved-game layout");

} // namespace ECS::Components
