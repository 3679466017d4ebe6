// ECS::Buildings — buildings as entities: footprints, placement, construction and completion. The
// component and the calls the step makes are here; the buildings subsystem fills them in.
#pragma once

#include "core/Fixed32.h"
#include "core/Rules.h"
#include "core/Types.h"
#include "sim/Registry.h"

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

// An axis-aligned box in tiles.
struct Bounds {
    Core::Fixed32 minX, minY, maxX, maxY;
    // Straight distance from the point to the box (Core::FixedMath::Sqrt); 0 on or inside it.
    Core::Fixed32 DistanceFrom(Vector2D point) const;
};

// Tile offsets of a footprint round its centre tile; min 0 or below, max 0 or above.
struct Footprint {
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// The unit's footprint: from its clearance radii (x from the second, y from the first; n = twice the
// radius rounded, offsets -(n / 2) to n - n / 2 - 1) when either is above 0, else from its interface
// card's footprint size (at least 1); all 0 for a unit with neither.
Footprint FootprintOf(int32_t unit);
// The footprint's box centred on the position, reaching half a tile beyond its outer tile centres.
Bounds FootprintBounds(Vector2D position, int32_t unit);
// fn(x, y) for every footprint tile of the unit placed at the tile: rows of y outer (least first), x
// inner (least first); tiles may lie off the map.
template <class Fn>
void ForEachFootprintTile(int32_t unit, int tileX, int tileY, Fn&& fn) {
    const Footprint f = FootprintOf(unit);
    for (int32_t dy = f.minY; dy <= f.maxY; ++dy)
        for (int32_t dx = f.minX; dx <= f.maxX; ++dx) fn(tileX + dx, tileY + dy);
}

// Finishes a valid, unfinished building with Building and Identity (footprint, sight, art, armament,
// ground, storage, score, notice BuildingFinished, technology, walls). Not built yet: does nothing.
void Complete(Registry& registry, Physics::Grid& grid, Entity building);
// True with the terrain number when the rules name a foundation terrain (0 or above), else false and
// terrain untouched.
bool FoundationGround(const Core::Rules::UnitRules& rules, int32_t& terrain);
// Sets the terrain under the unit's footprint centred at the tile, remembering the old ground for
// players who explored but do not see it (sim/buildings/Ground.cpp).
void LayGround(Registry& registry, Physics::Grid& grid, int32_t unit, int tileX, int tileY,
               Core::TerrainType terrain);

} // namespace ECS::Buildings
