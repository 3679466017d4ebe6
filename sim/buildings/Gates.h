// ECS::Components::Gate — the state of a finished gate: whether it is locked and which art it shows.
// Opening, closing, locking and the gate bytes of the grid are ECS::Walls' (sim/buildings/Walls.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ECS::Components {

// Made {0, 0, -1, -1} when a gate is finished; the building art fills the two SLPs.
struct Gate {
    uint8_t locked = 0;        // 1 locked: nobody passes
    uint8_t open = 0;          // 1 while it shows its open art
    int32_t closedSlp = -1;    // the sprite resource shown closed; -1 none
    int32_t openSlp = -1;      // shown open; -1 none (the closed one is used)
};
// Saved games store it as its 12 raw bytes.
static_assert(sizeof(Gate) == 12 && offsetof(Gate, open) == 1 && offsetof(Gate, closedSlp) == 4 &&
                  offsetof(Gate, openSlp) == 8,
              "the gate keeps its saved-game layout");

} // namespace ECS::Components
