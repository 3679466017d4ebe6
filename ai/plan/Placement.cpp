/*
 * Picks the tile on which a computer player sets a building, or reports that there is none. Site
 * sorts the unit by its rules and hands it to one search: against an anchor building, beside a
 * resource, at the water's edge, towards an enemy, or in widening rings round home. The searches
 * put the grid test first, then the ground held by the census sites or the wall ring where the
 * caller asks for it, and the full layout check last. The output coordinates are written only when
 * a search succeeds, so a caller may chain searches with || and the first success stands. Site can
 * move the census home before it searches, and the helpers measure from that home.
 */
#include "ai/plan/Placement.h"

#include "ai/plan/Facts.h"
#include "ai/plan/Numbers.h"
#include "ai/plan/Planners.h"
#include "ai/plan/Walls.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/buildings/Placement.h"
#include "sim/buildings/Walls.h"
#include "sim/combat/Combat.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/DropSites.h"
#include "sim/units/Resources.h"
#include "sim/Villagers.h"

#include <algorithm>
#include <cstdlib>

namespace AI::Placement {

namespace {

namespace C = ECS::Components;
using Core::Fixed32;
using ECS::Components::Vector2D;

constexpr std::int32_t kBuildingType = 80, kCreatable = 70;
constexpr std::int32_t kFarmClass = 49, kTreeClass = 15, kGoldClass = 32, kStoneClass = 8, kForageClass = 7;

std::int32_t TileOf(Fixed32 c) { return C::TileOf(c); }
Vector2D Point(std::int32_t x, std::int32_t y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

// A search's checks share what they read of the world (`world`, one per search: nothing changes
// while it runs).
bool Placeable(ECS::Buildings::LayoutWorld& world, const ECS::Registry& r, const Physics::Grid& grid, std::uint8_t seat,
               std::int32_t unit, int x, int y) {
  // The seat is set here because each search starts with a fresh world that does not yet know
  // whose building is being checked.
  world.player = seat;
  return ECS::Buildings::CheckLayout(r, grid, world, unit, x, y) == ECS::Buildings::kPlaceable;
}

// The unit's square grown by one lies on the map with no tile obstructed.
bool Margin(const Physics::Grid& grid, const ECS::Buildings::Footprint& f, int x, int y) {
  // The minX and maxX of the footprint serve both axes, as footprints are treated as square. A
  // footprint of -1 to 1 at (10, 10) tests tiles 8 to 12 each way.
  for (int ty = y + f.minX - 1; ty <= y + f.maxX + 1; ++ty)
    for (int tx = x + f.minX - 1; tx <= x + f.maxX + 1; ++tx)
      if (grid.IsBlocked(tx, ty)) return false;
  return true;
}

// Calls f(x, y) for the tiles of ring r round (cx, cy), rows then columns ascending, until f says true.
template <class F>
bool Ring(int cx, int cy, int r, F&& f) {
  for (int y = cy - r; y <= cy + r; ++y) {
    // The top and bottom rows are walked tile by tile, the rows between touch only their two end
    // columns. For r = 2 that is 5 + 5 + 3 * 2 = 16 tiles. At r = 0 the single row is an edge, so
    // the step is 1 and not 2 * r, which would be zero and never end.
    const bool edge = y == cy - r || y == cy + r;
    for (int x = cx - r; x <= cx + r; x += edge || r == 0 ? 1 : 2 * r)
      if (f(x, y)) return true;
  }
  return false;
}

// Takes its argument by value and adds the wall ring, so the same call serves an empty Taken and
// one filled by TakenBy. Without a planned wall the argument comes back unchanged.
Taken WithRing(const Turn& turn, Taken taken) {
  const Brain& b = turn.brain;
  if (b.wallPerimeter != 0 && b.wallCentreX >= 0) {
    taken.centreX = b.wallCentreX;
    taken.centreY = b.wallCentreY;
    taken.ring = Walls::Radius(b.wallPerimeter);
  }
  return taken;
}
// Must stay the same test as in WithRing. Callers that hold only the ring use it to pass null, and
// Find then skips the overlap test altogether.
bool HasRing(const Turn& turn) { return turn.brain.wallPerimeter != 0 && turn.brain.wallCentreX >= 0; }

// The floor of 8 keeps the town searches from shrinking to nothing: a number of 3 gives 8, one of
// 20 gives 20.
std::int32_t TownSize(const Turn& turn) { return std::max<std::int32_t>(Sn(turn.mind, "sn-maximum-town-size"), 8); }

// With a town size of 8 and minRing 4, the first search covers rings 4 to 8 and the second 9 to
// 18. Only the wall ring is held back here, not the rectangles of the census sites.
bool InTown(Turn& turn, std::int32_t unit, int minRing, std::int32_t& x, std::int32_t& y) {
  const Taken ring = WithRing(turn, {});
  const Taken* taken = HasRing(turn) ? &ring : nullptr;
  const int m = TownSize(turn);
  // The wider search goes on from the ring the narrower one ended at: the world is the same, so the
  // rings it refused would be refused again.
  return Find(turn.registry, turn.grid, turn.seat, unit, turn.census.home, minRing, m, x, y, true, taken) ||
         Find(turn.registry, turn.grid, turn.seat, unit, turn.census.home, std::max(minRing, m + 1), m + 10, x, y,
              true, taken);
}

// Distance from the town centre's box, or from home without one.
struct Town {
  // Stays false when the town centre is gone or lacks a transform or identity; distances then run
  // from the home point, so they also include what would have been the building's own half width.
  bool box = false;
  ECS::Buildings::Bounds bounds;
  Vector2D home{};
  Fixed32 From(Vector2D p) const { return box ? bounds.DistanceFrom(p) : Economy::Distance(p, home); }
};
Town TownOf(const Turn& turn) {
  const ECS::Registry& r = turn.registry;
  Town town;
  town.home = turn.census.home;
  if (r.Valid(turn.census.townCentre)) {
    const C::Transform* t = r.TryGet<C::Transform>(turn.census.townCentre);
    const C::Identity* id = r.TryGet<C::Identity>(turn.census.townCentre);
    if (t && id) {
      town.box = true;
      town.bounds = ECS::Buildings::FootprintBounds(ECS::Data::Of(r), t->position, id->unit);
    }
  }
  return town;
}

// The town centre is not named by a fixed id: it is the place where the jobless villager is
// trained. The result is -1 when that villager has no rules.
std::int32_t TownCentreUnit(const ECS::Data& data) {
  const Core::Rules::UnitRules* v = data.Unit(ECS::Villagers::UnitId(data, C::VillagerJob::None, false));
  return v ? v->train_loc : -1;
}

// A failed search is repeated every think until the map changes, so everything that does not depend on
// the resource is worked out before the walk, and the fog, the cheapest test, comes first.
ECS::Entity Nearest(Turn& turn, std::int32_t unitClass, int kind, std::int32_t maxDistance) {
  const ECS::Registry& r = turn.registry;
  const ECS::Data& data = ECS::Data::Of(r);
  const int hx = TileOf(turn.census.home.x), hy = TileOf(turn.census.home.y);
  const int region = Pathfinding::RegionAt(turn.grid, hx + 3, hy + 3, 0);
  const std::int32_t worker = -1;
  const std::int32_t townUnit = TownCentreUnit(data);
  const Town town = TownOf(turn);
  // The resource may lie 5 tiles past the limit because Beside looks up to 5 rings round it and
  // applies the plain limit to the building itself. With a limit of 10, a tree 15 away can still
  // get a camp 10 away. The sum is made in 64 bits so that a large limit cannot overflow.
  const Fixed32 reach = Fixed32::FromInt(std::int64_t{maxDistance} + 5);
  // Boxes of the drop sites that already take this resource. The town centre is left out, so
  // resources close to it still count as unserved.
  std::vector<ECS::Buildings::Bounds> served;
  for (const Census::Site& s : turn.census.sites) {
    if (s.unit == townUnit || !r.Valid(s.entity)) continue;
    if (!ECS::DropSites::Accepts(data, s.unit, static_cast<Core::ResourceType>(kind), worker)) continue;
    if (const C::Transform* st = r.TryGet<C::Transform>(s.entity))
      served.push_back(ECS::Buildings::FootprintBounds(data, st->position, s.unit));
  }
  const ECS::Vision::Map* vision = ECS::Vision::MapOf(r);
  ECS::Entity best = ECS::kNull;
  Fixed32 bestD;
  r.View<C::Resource, C::Identity, C::Transform>().Each(
      [&](ECS::Entity e, const C::Resource& res, const C::Identity& id, const C::Transform& t) {
        if (res.kind != kind || res.amount <= 0) return;
        const int tx = TileOf(t.position.x), ty = TileOf(t.position.y);
        if (!ECS::Vision::Explored(vision, turn.seat, tx, ty)) return;
        const Core::Rules::UnitRules* u = data.Unit(id.unit);
        if (!u || u->unit_class != unitClass) return;
        const Fixed32 d = Economy::Distance(t.position, turn.census.home);
        // Only a strictly nearer candidate goes on to the tests below, so on equal distance the
        // first one seen stays.
        if (best != ECS::kNull && !(d < bestD)) return;
        // A negative maxDistance means no limit.
        if (maxDistance >= 0 && town.From(t.position) > reach) return;
        if (!Pathfinding::Approachable(turn.grid, region, tx, ty, 0)) return;
        // A tree counts only when more than 7 of the 25 tiles round it are obstructed, so a lone
        // tree earns no camp. Whatever obstructs a tile is counted, and tiles off the map are not.
        if (unitClass == kTreeClass) {
          int blocked = 0;
          for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
              if (turn.grid.OnMap(tx + dx, ty + dy) && turn.grid.IsBlocked(tx + dx, ty + dy)) ++blocked;
          if (blocked <= 7) return;
        }
        // Exactly 5 tiles from a serving box still counts as served. Without this test the nearest
        // resource would keep drawing new drop sites to the same spot.
        for (const ECS::Buildings::Bounds& b : served)
          if (b.DistanceFrom(t.position) <= Fixed32::FromInt(5)) return;
        best = e;
        bestD = d;
      });
  // Null when nothing qualifies; Beside accepts that and returns false, so callers need no test
  // between the two.
  return best;
}

// Takes the nearest ring round the resource that has a legal tile, and on that ring the tile
// closest to home.
bool Beside(Turn& turn, std::int32_t unit, ECS::Entity resource, std::int32_t maxDistance, std::int32_t& x,
            std::int32_t& y) {
  const ECS::Registry& r = turn.registry;
  if (resource == ECS::kNull || !r.Valid(resource)) return false;
  const C::Transform* rt = r.TryGet<C::Transform>(resource);
  if (!rt) return false;
  const ECS::Data& data = ECS::Data::Of(r);
  const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(data, unit);
  const Taken taken = WithRing(turn, TakenBy(r, turn.census));
  const int rx = TileOf(rt->position.x), ry = TileOf(rt->position.y);
  const Town town = TownOf(turn);
  ECS::Buildings::LayoutWorld world;
  // The first pass demands a free margin and runs through all five rings before the second drops
  // the demand. A spot with a margin on ring 3 therefore beats one without on ring 1.
  for (int pass = 0; pass < 2; ++pass) {
    bool held = false;
    Fixed32 bestScore;
    for (int ring = 1; ring <= 5; ++ring) {
      Ring(rx, ry, ring, [&](int tx, int ty) {
        if (!ECS::Buildings::CanPlace(turn.grid, unit, tx, ty)) return false;
        if (pass == 0 && !Margin(turn.grid, f, tx, ty)) return false;
        if (taken.Overlaps(data, unit, tx, ty)) return false;
        const Vector2D p = Point(tx, ty);
        if (maxDistance >= 0 && town.From(p) > Fixed32::FromInt(maxDistance)) return false;
        const Fixed32 score = Economy::Distance(p, turn.census.home);
        // Compared before the layout check, so that check runs only for tiles that would improve
        // the result.
        if (held && !(score < bestScore)) return false;
        if (!Placeable(world, r, turn.grid, turn.seat, unit, tx, ty)) return false;
        held = true;
        bestScore = score;
        x = tx;
        y = ty;
        // False keeps Ring walking: the whole ring must be seen before its best tile is known.
        return false;
      });
      if (held) return true;
    }
  }
  return false;
}

// The cheapest enabled building the builder villager raises that passes the test (lower id on ties).
template <class Test>
std::int32_t Cheapest(const ECS::Registry& r, std::uint8_t seat, std::int32_t skip, Test&& test) {
  const ECS::Data& data = ECS::Data::Of(r);
  const std::int32_t builder = ECS::Villagers::UnitId(data, C::VillagerJob::Builder, false);
  std::int32_t best = -1;
  std::int64_t bestCost = 0;
  const std::int32_t n = static_cast<std::int32_t>(data.rules->units.size());
  for (std::int32_t id = 0; id < n; ++id) {
    if (id == skip) continue;
    // The seat's own rules are read, so enabled and the costs are those that hold for this player.
    const Core::Rules::UnitRules* u = ECS::Players::UnitOf(r, seat, id);
    if (!u || !u->present || !u->enabled || u->type != kBuildingType || u->train_loc != builder || !test(*u, id)) continue;
    // Only paid entries for resources 0 to 3 add to the price. A paid 100 of resource 1 and an
    // entry for resource 4 give a cost of 100.
    std::int64_t cost = 0;
    const int count = std::clamp(u->cost_count, 0, Core::Rules::kMaxCosts);
    for (int i = 0; i < count; ++i)
      if (u->costs[static_cast<std::size_t>(i)].paid && u->costs[static_cast<std::size_t>(i)].resource >= 0 &&
          u->costs[static_cast<std::size_t>(i)].resource < 4)
        cost += u->costs[static_cast<std::size_t>(i)].amount;
    // Ids rise through the loop and the comparison is strict, which is what leaves the lower id in
    // place on a tie.
    if (best < 0 || cost < bestCost) { best = id; bestCost = cost; }
  }
  return best;
}

// Looks outwards from home for a tile whose surroundings touch both a large enough body that the
// building's craft can move in and the land region of the town.
bool WaterSide(Turn& turn, std::int32_t unit, std::int32_t& x, std::int32_t& y) {
  const ECS::Registry& r = turn.registry;
  const ECS::Data& data = ECS::Data::Of(r);
  // The lowest creatable id trained at this building stands for all its craft; its terrain
  // restriction selects the navigation layer. A building that trains none gets no site here.
  std::int32_t craft = -1;
  const std::int32_t n = static_cast<std::int32_t>(data.rules->units.size());
  for (std::int32_t id = 0; id < n && craft < 0; ++id) {
    const Core::Rules::UnitRules* u = ECS::Players::UnitOf(r, turn.seat, id);
    if (u && u->present && u->type == kCreatable && u->train_loc == unit) craft = id;
  }
  const Core::Rules::UnitRules* global = craft >= 0 ? data.Unit(craft) : nullptr;
  if (!global) return false;
  const int layer = turn.grid.LayerOf(global->terrain_restriction);
  // The layer is narrowed to 8 bits below, so a value outside 0 to 255 has to be turned away
  // first.
  if (layer < 0 || layer > 255) return false;
  const auto lb = static_cast<std::uint8_t>(layer);
  const std::int32_t w = Sn(turn.mind, "sn-minimum-water-body-size-for-dock");
  const int hx = TileOf(turn.census.home.x), hy = TileOf(turn.census.home.y);
  const int land = Pathfinding::RegionAt(turn.grid, hx + 3, hy + 3, 0);
  const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(data, unit);
  ECS::Buildings::LayoutWorld world;
  for (int ring = 0; ring <= 40; ++ring) {
    if (Ring(hx, hy, ring, [&](int tx, int ty) {
          if (!ECS::Buildings::CanPlace(turn.grid, unit, tx, ty)) return false;
          // When home has no land region there is nothing to connect to, and the land condition
          // counts as met from the start.
          bool water = false, town = land < 0;
          for (int sy = ty + f.minX - 1; sy <= ty + f.maxX + 1 && !(water && town); ++sy)
            for (int sx = tx + f.minX - 1; sx <= tx + f.maxX + 1; ++sx) {
              if (!turn.grid.OnMap(sx, sy)) continue;
              if (!water) {
                const int region = Pathfinding::RegionAt(turn.grid, sx, sy, lb);
                // The sign test must come first, so that a tile without a region never has its
                // size looked up.
                water = region >= 0 && Pathfinding::RegionSize(turn.grid, region, lb) >= w;
              }
              if (!town) town = Pathfinding::RegionAt(turn.grid, sx, sy, 0) == land;
            }
          if (!water || !town || !Placeable(world, r, turn.grid, turn.seat, unit, tx, ty)) return false;
          x = tx;
          y = ty;
          return true;
        }))
      return true;
  }
  return false;
}

// Aims two thirds of the way from home to the nearest living building of a player whose stance is
// 2, and falls back to the town when there is no such building or no room near that point.
bool Forward(Turn& turn, std::int32_t unit, std::int32_t& x, std::int32_t& y) {
  const ECS::Registry& r = turn.registry;
  ECS::Entity best = ECS::kNull;
  Fixed32 bestD;
  Vector2D at{};
  r.View<C::Building, C::Owner, C::Transform>().Each(
      [&](ECS::Entity e, const C::Building&, const C::Owner& o, const C::Transform& t) {
        // The range test must precede the lookup, since the player number indexes stances. It also
        // leaves out player 0.
        if (o.player < 1 || o.player > 8 || o.player == turn.seat || turn.mind.stances[o.player] != 2) return;
        if (!ECS::Combat::Alive(r, e)) return;
        const Fixed32 d = Economy::Distance(t.position, turn.census.home);
        if (best != ECS::kNull && !(d < bestD)) return;
        best = e;
        bestD = d;
        at = t.position;
      });
  if (best == ECS::kNull) return InTown(turn, unit, 4, x, y);
  // Works on raw values in 128 bits, since the doubled difference could overflow 64. From 10 to 40
  // it gives 10 + 30 * 2 / 3 = 30, and from 40 to 10 it gives 20.
  const auto twoThirds = [](Fixed32 h, Fixed32 e) {
    const __int128 diff = static_cast<__int128>(e.raw) - h.raw;
    return Fixed32::FromRaw(static_cast<std::int64_t>(static_cast<__int128>(h.raw) + diff * 2 / 3));
  };
  const Vector2D p{twoThirds(turn.census.home.x, at.x), twoThirds(turn.census.home.y, at.y)};
  return Find(r, turn.grid, turn.seat, unit, p, 0, 12, x, y, true, nullptr) || InTown(turn, unit, 4, x, y);
}

} // namespace

// True when the unit's square shares a tile with a held rectangle, or when the square grown by one
// touches the wall ring. The growth leaves a free tile between buildings and the wall.
bool Taken::Overlaps(const ECS::Data& data, std::int32_t unit, std::int32_t x, std::int32_t y) const {
  const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(data, unit);
  const std::int64_t a0 = std::int64_t{x} + f.minX, a1 = std::int64_t{x} + f.maxX;
  const std::int64_t b0 = std::int64_t{y} + f.minX, b1 = std::int64_t{y} + f.maxX;
  // Both ends are inclusive: a square over 7 to 9 meets a rectangle over 5 to 7, while one over 8
  // to 10 only adjoins it and passes.
  for (const Rect& q : rects)
    if (q.x1 >= a0 && a1 >= q.x0 && q.y1 >= b0 && b1 >= q.y0) return true;
  // Walls and gates belong on the ring, so only the rectangles can refuse them.
  if (ring <= 0 || ECS::Walls::IsWall(data, unit) || ECS::Walls::IsGate(data, unit)) return false;
  // Chebyshev distance of the grown square's tiles from the centre spans [near, far] on each axis;
  // exactly `ring` is met when the square reaches the ring without lying wholly inside or beyond it.
  const auto span = [](std::int64_t lo, std::int64_t hi, std::int64_t c, std::int64_t& near, std::int64_t& far) {
    // near is 0 when the centre lies within the span. With c = 0, a span of 5 to 8 gives near 5
    // and far 8, and -2 to 3 gives near 0 and far 3.
    near = lo > c ? lo - c : hi < c ? c - hi : 0;
    far = std::max(std::llabs(lo - c), std::llabs(hi - c));
  };
  std::int64_t nx, fx, ny, fy;
  span(a0 - 1, a1 + 1, centreX, nx, fx);
  span(b0 - 1, b1 + 1, centreY, ny, fy);
  // Some tile has max(|dx|, |dy|) == ring: one axis at ring and the other within it.
  const std::int64_t R = ring;
  // For a ring of 10, spans of 9 to 12 in x and 0 to 2 in y meet it, as x reaches 10 while y stays
  // within. With far values of 8 and 5 the square lies wholly inside and neither test holds.
  const bool xAt = nx <= R && R <= fx && ny <= R;
  const bool yAt = ny <= R && R <= fy && nx <= R;
  return xAt || yAt;
}

// Holds the ground of each census site that still exists and has a position. The rectangles are a
// snapshot, so a site added to the census later needs a new call.
Taken TakenBy(const ECS::Registry& registry, const Census& census) {
  Taken t;
  const ECS::Data& data = ECS::Data::Of(registry);
  for (const Census::Site& s : census.sites) {
    if (!registry.Valid(s.entity)) continue;
    const C::Transform* at = registry.TryGet<C::Transform>(s.entity);
    if (!at) continue;
    const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(data, s.unit);
    const std::int32_t x = TileOf(at->position.x), y = TileOf(at->position.y);
    t.rects.push_back({x + f.minX, y + f.minX, x + f.maxX, y + f.maxX});
  }
  return t;
}

// Returns the first tile that passes on the smallest ring, so within one ring the lower row and
// then the lower column wins. An empty range, with minRing above maxRing, simply fails.
bool Find(const ECS::Registry& registry, const Physics::Grid& grid, std::uint8_t seat, std::int32_t unit,
          Vector2D centre, int minRing, int maxRing, std::int32_t& x, std::int32_t& y, bool margin, const Taken* taken) {
  const ECS::Data& data = ECS::Data::Of(registry);
  const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(data, unit);
  const int cx = TileOf(centre.x), cy = TileOf(centre.y);
  ECS::Buildings::LayoutWorld world;
  for (int ring = std::max(minRing, 0); ring <= maxRing; ++ring) {
    if (Ring(cx, cy, ring, [&](int tx, int ty) {
          if (!ECS::Buildings::CanPlace(grid, unit, tx, ty)) return false;
          if (margin && !Margin(grid, f, tx, ty)) return false;
          if (taken && taken->Overlaps(data, unit, tx, ty)) return false;
          if (!Placeable(world, registry, grid, seat, unit, tx, ty)) return false;
          x = tx;
          y = ty;
          return true;
        }))
      return true;
  }
  return false;
}

// Slides the unit's square along the four sides of the anchor and keeps the legal position whose
// centre is nearest the anchor's centre.
bool Hug(const ECS::Registry& registry, const Physics::Grid& grid, std::uint8_t seat, std::int32_t unit,
         ECS::Entity anchor, std::int32_t& x, std::int32_t& y, const Taken* taken) {
  if (anchor == ECS::kNull || !registry.Valid(anchor)) return false;
  const C::Identity* id = registry.TryGet<C::Identity>(anchor);
  const C::Transform* t = registry.TryGet<C::Transform>(anchor);
  if (!id || !t) return false;
  const ECS::Data& data = ECS::Data::Of(registry);
  const ECS::Buildings::Footprint af = ECS::Buildings::FootprintOf(data, id->unit);
  const ECS::Buildings::Footprint bf = ECS::Buildings::FootprintOf(data, unit);
  const std::int64_t ax = TileOf(t->position.x), ay = TileOf(t->position.y);
  const std::int64_t a0 = af.minX, a1 = af.maxX, b0 = bf.minX, b1 = bf.maxX, S = b1 - b0 + 1;
  std::int64_t best = std::int64_t{1} << 30;
  bool found = false;
  ECS::Buildings::LayoutWorld world;
  // i is where the square begins along the side, relative to the anchor's centre tile. With both
  // footprints -1 to 1, S is 3 and i runs from -4, just short of one corner, to 4, two free tiles
  // beyond the other.
  for (std::int64_t i = a0 - S; i <= a1 + S; ++i) {
    // The sides come in the order high x, low x, high y, low y. For an anchor at x = 20 covering
    // 19 to 21, the first puts a unit of -1 to 1 at 20 + 1 + 1 + 1 = 23, covering 22 to 24, flush
    // with it.
    const std::int64_t cand[4][2] = {
        {ax + a1 + 1 - b0, ay + i - b0},
        {ax + a0 - 1 - b1, ay + i - b0},
        {ax + i - b0, ay + a1 + 1 - b0},
        {ax + i - b0, ay + a0 - 1 - b1},
    };
    for (const auto& c : cand) {
      // Centres are compared doubled, which keeps footprints of even width in whole numbers. The
      // position above, level with the anchor, gives dx = 6, dy = 0 and a score of 36.
      const std::int64_t dx = (2 * c[0] + b0 + b1) - (2 * ax + a0 + a1);
      const std::int64_t dy = (2 * c[1] + b0 + b1) - (2 * ay + a0 + a1);
      const std::int64_t score = dx * dx + dy * dy;
      if (score >= best) continue;
      const int cx = static_cast<int>(c[0]), cy = static_cast<int>(c[1]);
      if (!ECS::Buildings::CanPlace(grid, unit, cx, cy)) continue;
      if (taken && taken->Overlaps(data, unit, cx, cy)) continue;
      if (!Placeable(world, registry, grid, seat, unit, cx, cy)) continue;
      // The best score changes only after every check has passed; set earlier, a refused position
      // would shut out legal ones with a worse score.
      best = score;
      x = cx;
      y = cy;
      found = true;
    }
  }
  return found;
}

bool Site(Turn& turn, std::int32_t unit, bool forward, std::int32_t& x, std::int32_t& y) {
  ECS::Registry& r = turn.registry;
  Census& census = turn.census;
  // Without a town centre the first villager's position becomes home. It is written into the
  // turn's census, so later readers of that census see it too. A forward building keeps the home
  // it finds.
  if (census.townCentre == ECS::kNull && !forward) {
    if (census.villagers.empty()) return false;
    const C::Transform* t = r.TryGet<C::Transform>(census.villagers.front());
    if (!t) return false;
    census.home = t->position;
  }
  const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(r, turn.seat, unit);
  if (!rules || !rules->present) return false;
  if (forward) return Forward(turn, unit, x, y);
  // The forward case is settled before this, so a unit bound to a placement terrain goes to the
  // water's edge only when it is not placed forward.
  if (rules->placement_terrain[0] >= 0 || rules->placement_terrain[1] >= 0) return WaterSide(turn, unit, x, y);

  const ECS::Data& data = ECS::Data::Of(r);
  const std::int32_t townUnit = TownCentreUnit(data);
  // Farms go against the town centre first, then against each mill in census order, and last on
  // open ground from ring 3. No margin is asked there, so farms may lie close together.
  if (rules->unit_class == kFarmClass) {
    const Taken taken = WithRing(turn, TakenBy(r, census));
    if (Hug(r, turn.grid, turn.seat, unit, census.townCentre, x, y, &taken)) return true;
    // The mill is found by what it does: the cheapest building, apart from the town centre, that
    // takes food.
    const std::int32_t mill = Cheapest(r, turn.seat, townUnit, [&](const Core::Rules::UnitRules&, std::int32_t id) {
      return ECS::DropSites::Accepts(data, id, Core::ResourceType::Food, -1);
    });
    if (mill >= 0)
      for (const Census::Site& s : census.sites)
        if (s.unit == mill && Hug(r, turn.grid, turn.seat, unit, s.entity, x, y, &taken)) return true;
    return Find(r, turn.grid, turn.seat, unit, census.home, 3, TownSize(turn), x, y, false, &taken);
  }
  const std::int32_t placed = ECS::Buildings::PlacedUnit(data, unit);
  // The comparison uses the unit that ends up placed, which may differ from the one ordered. A
  // further town centre starts 14 rings out.
  if (placed == townUnit) {
    const Taken ring = WithRing(turn, {});
    return Find(r, turn.grid, turn.seat, unit, census.home, 14, 40, x, y, true, HasRing(turn) ? &ring : nullptr);
  }

  const auto accepts = [&](Core::ResourceType k) { return ECS::DropSites::Accepts(data, placed, k, -1); };
  const bool food = accepts(Core::ResourceType::Food), wood = accepts(Core::ResourceType::Wood);
  const bool gold = accepts(Core::ResourceType::Gold), stone = accepts(Core::ResourceType::Stone);
  const std::int32_t c = Sn(turn.mind, "sn-camp-max-distance");
  if (wood && !food) return Beside(turn, unit, Nearest(turn, kTreeClass, 1, c), c, x, y);
  if (gold || stone) {
    const auto attempt = [&](bool ofGold) {
      // A resource the building does not accept fails at once, so both can be tried without a test
      // by the caller.
      if (ofGold ? !gold : !stone) return false;
      return Beside(turn, unit, Nearest(turn, ofGold ? kGoldClass : kStoneClass, ofGold ? 2 : 3, c), c, x, y);
    };
    const std::int64_t stoneWalk = Facts::DropWalk(turn, 3), goldWalk = Facts::DropWalk(turn, 2);
    // Stone leads only when its walk is known and over its limit while gold is not accepted, has
    // no known walk or is within its own. With both limits at 8, stone 12 and gold 5 put stone
    // first; stone 12 and gold 9 put gold first.
    const bool stoneFirst = stone && stoneWalk >= 0 && stoneWalk > Sn(turn.mind, "sn-stone-dropsite-distance") &&
                            (!gold || goldWalk < 0 || goldWalk <= Sn(turn.mind, "sn-gold-dropsite-distance"));
    if (stoneFirst && attempt(false)) return true;
    return attempt(true) || attempt(false);
  }
  if (food) {
    const std::int32_t m = Sn(turn.mind, "sn-mill-max-distance");
    // Unlike the camps above, a food building with no forage in reach still gets a place in the
    // town.
    if (Beside(turn, unit, Nearest(turn, kForageClass, 0, m), m, x, y)) return true;
    const Taken ring = WithRing(turn, {});
    return Find(r, turn.grid, turn.seat, unit, census.home, 5, TownSize(turn), x, y, true,
                HasRing(turn) ? &ring : nullptr);
  }
  // The house is recognised by its storage, a positive amount of resource 4 in mode 4, and the
  // cheapest such building counts.
  const std::int32_t house = Cheapest(r, turn.seat, -1, [](const Core::Rules::UnitRules& u, std::int32_t) {
    const int n = std::clamp(u.storage_count, 0, static_cast<int>(u.storage.size()));
    for (int i = 0; i < n; ++i) {
      const Core::Rules::UnitStorage& s = u.storage[static_cast<std::size_t>(i)];
      if (s.resource == 4 && s.amount > Fixed32{} && s.mode == 4) return true;
    }
    return false;
  });
  // The house may stand from ring 3 on, two rings closer to home than the other buildings that
  // reach this line.
  return InTown(turn, unit, unit == house ? 3 : 5, x, y);
}

} // namespace AI::Placement
