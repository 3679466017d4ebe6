// ECS::Buildings — buildings as entities: footprints, placement, construction and completion. The
// component and the calls the step makes are here; the buildings subsystem fills them in.
#pragma once

#include "core/Fixed32.h"
#include "core/Rules.h"
#include "core/Types.h"
#include "sim/Registry.h"
#include "sim/buildings/Footprints.h"

#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components {

struct Building {
    uint8_t complete = 0;          // 1 when construction is finished
    Core::Fixed32 progress;        // construction 0 to 1.0
    uint8_t footprintHeld = 0;     // its footprint is held in the grid
    uint16_t seen = 0;             // players 1 to 8 who saw its centre tile in the last fog pass
};

// The entity a piece (an art piece of a building, a site piece) belongs to.
struct PartOf {
    Entity whole = kNull;
};

} // namespace ECS::Components

namespace ECS::Buildings {

using Components::Vector2D;

// Footprints, boxes and the placed unit: sim/buildings/Footprints.h.

// Finishes a valid, unfinished building with Building and Identity (footprint, sight, art, armament,
// ground, storage, score, notice BuildingFinished, technology, walls). Not built yet: does nothing.
void Complete(Registry& registry, Physics::Grid& grid, Entity building);
// Removes a building and what hangs on it (score, builders and repairers set idle, the units inside,
// storage shares, its pieces) and destroys it; nothing for an invalid entity. Only that much is built
// yet: remains art, the dying animation, production, relics, gates, walls and the freed footprint
// come with the buildings subsystem, and the units inside are destroyed with it until garrisons can
// let them out.
void Destroy(Registry& registry, Physics::Grid& grid, Entity building, bool rubble);
// A free standing spot next to the building for a body on the movement layer, written to out: round the
// footprint's box, 0.45 tile out, 0.55 tile from every ground-holding selectable body within 3 tiles,
// the first face tried the one towards +x +y. False when there is none or the entity has no Identity
// and Transform.
bool Doorstep(const Registry& registry, const Physics::Grid& grid, Entity building, Components::Vector2D& out,
              uint8_t layer);
// True with the terrain number when the rules name a foundation terrain (0 or above), else false and
// terrain untouched.
bool FoundationGround(const Core::Rules::UnitRules& rules, int32_t& terrain);
// Sets the terrain under the unit's footprint centred at the tile, remembering the old ground for
// players who explored but do not see it (sim/buildings/Ground.cpp).
void LayGround(Registry& registry, Physics::Grid& grid, int32_t unit, int tileX, int tileY,
               Core::TerrainType terrain);

} // namespace ECS::Buildings
