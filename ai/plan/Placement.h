// AI::Placement, where a computer player lays a foundation: rings round the town (houses nearer than
// the rest), a farm against the town centre or a mill, a camp beside the nearest resource no drop site
// serves yet, a dock where the town's land meets enough water, a forward building two thirds of the way
// to the nearest enemy building. Every answer passes the placement a player's own would (Check 0) and
// keeps clear of the footprints already reserved and of the planned wall ring. Footprints are taken
// as squares of their x offsets throughout.
//
//   Taken           reserved squares and the wall ring a search keeps clear of
//   Find, Hug       the ring search round a point; the best tile touching a building's side
//   TakenBy, Site   the squares of the census sites; the tile for a unit, or false
#pragma once

#include "ai/brain/Think.h"
#include "sim/Data.h"

#include <cstdint>
#include <vector>

namespace AI::Placement {

struct Taken {
  struct Rect {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive tiles
  };
  std::vector<Rect> rects;
  std::int32_t centreX = 0, centreY = 0;
  std::int32_t ring = 0;  // 0: no wall ring
  // Whether the unit's square at (x, y) meets a reserved square or, for anything but walls and gates,
  // its square grown by one touches the ring.
  bool Overlaps(const ECS::Data& data, std::int32_t unit, std::int32_t x, std::int32_t y) const;
};

// The square of every census site whose entity is valid, at its tile; no ring.
Taken TakenBy(const ECS::Registry& registry, const Census& census);

// Rings minRing (at least 0) to maxRing round the centre's tile, rows then columns ascending: the first
// tile that CanPlace allows, whose grown square lies on the map unobstructed (margin), that the taken
// squares leave free and that passes Check.
bool Find(const ECS::Registry& registry, const Physics::Grid& grid, std::uint8_t seat, std::int32_t unit,
          ECS::Components::Vector2D centre, int minRing, int maxRing, std::int32_t& x, std::int32_t& y, bool margin,
          const Taken* taken = nullptr);
// The placeable tile touching a side of the anchor whose footprint centre lies nearest the anchor's.
bool Hug(const ECS::Registry& registry, const Physics::Grid& grid, std::uint8_t seat, std::int32_t unit,
         ECS::Entity anchor, std::int32_t& x, std::int32_t& y, const Taken* taken = nullptr);

// The tile for the unit id (forward: towards the nearest enemy building). Without a town centre the
// census home becomes the first villager's position for the rest of the think.
bool Site(Turn& turn, std::int32_t unit, bool forward, std::int32_t& x, std::int32_t& y);

} // namespace AI::Placement
