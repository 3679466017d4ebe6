// ECS::Buildings footprints — which tiles a unit type covers round its centre tile, the world box those
// tiles make, the distance from a point to such a box, and which unit a request really places. Placement,
// construction, walls, combat, sight and the fog of war all stand on these.
//
//   Footprint              tile offsets min x, max x, min y, max y round the centre tile
//   FootprintOf            a unit's footprint (rules' clearance, else its interface card, else one tile)
//   ForEachFootprintTile   every covered tile, rows of y outer, x inner, least first; no map test
//   Bounds                 a box in tiles (Fixed32), with DistanceFrom a point
//   FootprintBounds        the footprint's box, half a tile beyond the outer tile centres
//   PlacedUnit             the unit actually placed for a requested one (its stack unit when it has one)
#pragma once

#include "sim/Data.h"
#include "core/Fixed32.h"

#include <cstdint>

namespace ECS::Buildings {

// Tile offsets relative to the centre tile; min is 0 or negative, max 0 or positive.
struct Footprint {
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    friend constexpr bool operator==(Footprint, Footprint) = default;
};

// An axis-aligned box in tiles.
struct Bounds {
    Core::Fixed32 minX, minY, maxX, maxY;
    // Tiles from the box to p: the exact root of the squared gaps (Core::FixedMath::Sqrt); 0 on or inside.
    Core::Fixed32 DistanceFrom(Components::Vector2D p) const;
    // The sum of the squared gaps DistanceFrom takes the root of (at most 0 on or inside).
    Core::Fixed32 SquaredDistanceFrom(Components::Vector2D p) const;
    // DistanceFrom(p) <= t, without the root.
    bool Within(Components::Vector2D p, Core::Fixed32 t) const;
};

// From the global rules' clearance (x from the second radius, y from the first; n = 2 x radius rounded,
// offsets -(n / 2) .. n - n / 2 - 1, 0 .. 0 for n <= 1) when a radius is above 0; else from the interface
// card's footprint size s (at least 1; offsets -(s / 2) .. s - s / 2 - 1); all 0 without either. An
// extent is held to kMaxExtent tiles, so hostile tables cannot make a footprint walk run for ever.
Footprint FootprintOf(const ECS::Data& data, int32_t unit);

// Most tiles a footprint spans on one axis: the widest map side.
inline constexpr int32_t kMaxExtent = 32767;

// The same footprint from explicit sources, for tests and tools: the two clearance radii and the interface
// footprint size (below 0: no card).
Footprint FootprintFrom(Core::Fixed32 clearance0, Core::Fixed32 clearance1, int32_t interfaceSize);

// Calls fn(x + dx, y + dy) for every offset of the unit's footprint: dy from min to max (outer), dx from
// min to max (inner). Tiles may lie off the map; the caller tests them.
template <class Fn>
void ForEachFootprintTile(const ECS::Data& data, int32_t unit, int tileX, int tileY, Fn&& fn) {
    const Footprint f = FootprintOf(data, unit);
    for (int dy = f.minY; dy <= f.maxY; ++dy)
        for (int dx = f.minX; dx <= f.maxX; ++dx) fn(tileX + dx, tileY + dy);
}

// The footprint's box centred on the position: (p + min - 0.5, p + max + 0.5) on each axis.
Bounds FootprintBounds(const ECS::Data& data, Components::Vector2D position, int32_t unit);

// The rules' stack unit when the unit's rules name one (0 or above) that has rules; else the unit.
int32_t PlacedUnit(const ECS::Data& data, int32_t unit);

} // namespace ECS::Buildings
