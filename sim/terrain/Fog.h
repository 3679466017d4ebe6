// ECS::Fog — what players remember of places they no longer see: fog copies of entities and the old
// ground of changed tiles. The records and the step's call are here; the call does nothing until the
// fog of war is built. A fog copy has no Owner, Identity, Health or Sight, so the stages and the digest
// pass over it.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ECS::Components {

// On each fog copy.
struct Doppelganger {
    uint8_t player = 0;       // who sees this copy
    uint8_t owner = 0;        // of the source; 0 when it had none
    Entity source = kNull;
    int32_t unit = -1;        // of the source; -1 when it had none
    Vector2D position;        // of the source when the copy was made
    uint8_t main = 0;         // the first copy of the source, not one of its pieces
};

// On a source entity while players hold copies of it: their mask.
struct Remembered {
    uint16_t players = 0;
};

} // namespace ECS::Components

namespace ECS::Fog {

// One remembered tile.
struct Ground {
    int32_t tile = 0;     // x + y x map width
    uint8_t terrain = 0;  // Core::TerrainType as last seen
};

struct Change {
    int32_t number = 0;
    int32_t x = 0, y = 0;
};

// Registry context; the step's fog stage runs only while the world has one.
struct Memory {
    std::array<std::vector<Ground>, 9> ground;  // per player, sorted by tile
    int32_t changeNumber = 0;
    std::vector<Change> changes;                // at most 1024, oldest first
};

// Stage 28: fog copies made, forgotten and cleared. Not built yet: does nothing.
void Update(Registry& registry);

} // namespace ECS::Fog
