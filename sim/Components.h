// The three components nearly every entity carries and every subsystem reads: what it is (Identity),
// whose it is (Owner) and how hurt it is (Health); and the minimap mark of map objects (MinimapMarker). Fog copies carry none of them; the simulation's own
// passes take an entity without an Owner as nature's (player 0).
#pragma once

#include "core/Fixed32.h"

#include <cstdint>

namespace ECS::Components {

// The unit id: key of the entity's unit rules, art and interface records.
struct Identity {
    int32_t unit = -1;
};

// The owning player 0 to 8; 0 is nature (trees, mines, wild animals, relics, neutral objects).
struct Owner {
    uint8_t player = 0;
};

// Current and maximum hit points, and damage below one whole point carried to the next blow.
struct Health {
    int32_t hitPoints = 0;
    int32_t maximum = 0;
    Core::Fixed32 carried;
};

// The palette index of a map object's dot on the minimap; objects without a mark have none.
struct MinimapMarker {
    uint8_t colour = 0;
};

} // namespace ECS::Components
