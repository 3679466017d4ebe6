/*
 * Works out where a seat's town walls go and answers a script's questions about them: how much of
 * a ring is unseen or closed, and whether a wall piece, a gate or the rest of the ring can be had.
 * Ring fixes the wall centre in the turn's Brain the first time it gets a valid perimeter and a
 * town centre, so later rings stay put whatever becomes of that building. Existing pieces come
 * from WallsOf, by way of HeldWalls, as two sorted lists that In searches. Sides cuts the ring
 * into straight stretches, and GateSite looks in those for a finished run long enough for a gate.
 */
#include "ai/plan/Walls.h"

#include "ai/plan/Things.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/buildings/Buildings.h"
#include "sim/Footprints.h"
#include "sim/buildings/Placement.h"
#include "sim/buildings/Walls.h"
#include "sim/map/Grid.h"
#include "sim/Components.h"
#include "sim/sight/Vision.h"

#include <algorithm>
#include <span>

namespace AI::Walls {

namespace {

namespace C = ECS::Components;

// 0.49 as the fixed-point constant the footprint's upper edge is rounded with (not one half).
constexpr Core::Fixed32 kUpperRound = Core::Fixed32::FromRaw(2104533976);
constexpr Core::Fixed32 kHalf = Core::Fixed32::FromRaw(std::int64_t{1} << 31);

int GateRow() {
  // Looked up once and kept for the life of the program; GateSite gives up when the row is
  // negative.
  static const int row = Lang::FindThing("gate");
  return row;
}

// The sorts in WallsOf and the search in In must share this order, or binary_search would miss
// tiles that are there.
bool Before(Tile a, Tile b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }

// The lists of WallsOf are sorted by row, then column.
bool In(const std::vector<Tile>& tiles, Tile t) { return std::binary_search(tiles.begin(), tiles.end(), t, Before); }

std::int32_t CivOf(const Turn& turn) {
  // A seat without an entry in the players list counts as civ 0, which keeps the index in range.
  return turn.seat < turn.world.players.size() ? turn.world.players[turn.seat].civ : 0;
}

// The wall unit a wall-type thing row names for the seat; -1 for a row out of range or none.
std::int32_t WallUnit(const Turn& turn, int row) {
  if (row < 0 || row >= Lang::kThingCount) return -1;
  return Things::Slot(turn.registry, turn.world, turn.seat, Lang::Table()[static_cast<std::size_t>(row)], CivOf(turn));
}

} // namespace

std::int32_t Radius(int perimeter) { return perimeter == 1 ? 14 : perimeter == 2 ? 21 : 0; }

std::vector<Tile> Ring(Turn& turn, int perimeter) {
  std::vector<Tile> ring;
  const std::int32_t r = Radius(perimeter);
  // Another perimeter leaves before the centre is touched, so asking for one cannot fix it.
  if (r == 0) return ring;
  Brain& brain = turn.brain;
  if (brain.wallCentreX < 0) {
    if (turn.census.townCentre == ECS::kNull) return ring;
    brain.wallCentreX = ECS::Components::TileOf(turn.census.home.x);
    brain.wallCentreY = ECS::Components::TileOf(turn.census.home.y);
  }
  const std::int64_t cx = brain.wallCentreX, cy = brain.wallCentreY;
  const Physics::Grid& g = turn.grid;
  ring.reserve(static_cast<std::size_t>(8 * r));
  const auto add = [&](std::int64_t x, std::int64_t y) {
    // Tiles off the map are left out, so near an edge the ring is shorter and the percentages are
    // taken over what remains.
    if (x >= 0 && y >= 0 && x < g.width && y < g.height) ring.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
  };
  // Each of the four runs stops one tile short of its far corner, where the next begins, so no
  // corner comes twice. A ring wholly on the map thus has 8r tiles: 4 x 28 = 112 for radius 14.
  // Sides needs the tiles in this walking order.
  for (std::int64_t x = cx - r; x <= cx + r - 1; ++x) add(x, cy - r);
  for (std::int64_t y = cy - r; y <= cy + r - 1; ++y) add(cx + r, y);
  for (std::int64_t x = cx + r; x >= cx - r + 1; --x) add(x, cy + r);
  for (std::int64_t y = cy + r; y >= cy - r + 1; --y) add(cx - r, y);
  return ring;
}

std::vector<std::vector<Tile>> Sides(Turn& turn, int perimeter) {
  std::vector<std::vector<Tile>> sides;
  for (Tile t : Ring(turn, perimeter)) {
    if (sides.empty()) {
      sides.push_back({t});
      continue;
    }
    std::vector<Tile>& last = sides.back();
    // A side's first two tiles set its step, and a tile belongs to the side while it repeats that
    // step. The size test lets the very first side take its second tile.
    const bool along = last.size() == 1 || (t.x - last.back().x == last[1].x - last[0].x &&
                                            t.y - last.back().y == last[1].y - last[0].y);
    if (along) {
      last.push_back(t);
    } else {
      // The corner is repeated as the new side's first tile, so wall there counts towards runs on
      // both sides. A whole ring of radius 14 gives 29, 29, 29 and 28 tiles; the last side does
      // not come back to the top-left corner.
      const Tile previous = last.back();
      sides.push_back({previous, t});
    }
  }
  return sides;
}

WallTiles WallsOf(const Turn& turn) {
  WallTiles out;
  const ECS::Registry& r = turn.registry;
  const ECS::Data& data = ECS::Data::Of(r);
  const ECS::Storage<C::Building>* buildings = r.FindStorage<C::Building>();
  const ECS::Storage<C::Owner>* owners = r.FindStorage<C::Owner>();
  const ECS::Storage<C::Identity>* identities = r.FindStorage<C::Identity>();
  const ECS::Storage<C::Transform>* transforms = r.FindStorage<C::Transform>();
  if (!buildings || !owners || !identities || !transforms) return out;
  // Every seat's buildings, the owner read first; the lists are sorted below, so the order is free.
  const std::span<const ECS::Entity> built = buildings->Entities();
  const std::span<const C::Building> builtValues = buildings->Values();
  for (std::size_t k = built.size(); k > 0; --k) {
    const ECS::Entity e = built[k - 1];
    const C::Building& b = builtValues[k - 1];
    const C::Owner* owner = owners->TryGet(e);
    if (!owner || owner->player != turn.seat) continue;
    const C::Identity* identity = identities->TryGet(e);
    if (!identity) continue;
    const C::Identity& id = *identity;
    if (!ECS::Walls::IsWall(data, id.unit) && !ECS::Walls::IsGate(data, id.unit)) continue;
    const C::Transform* at = transforms->TryGet(e);
    if (!at) continue;
    const C::Transform& t = *at;
    const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(data, t.position, id.unit);
    // Edges at 9.5 and 10.5 give tile 10 alone: 9.5 + 0.5 is 10, and 10.5 + 0.49 is 10.99, cut to
    // 10. One half on the upper edge would claim tile 11 as well.
    const std::int64_t x0 = (box.minX + kHalf).Truncated(), x1 = (box.maxX + kUpperRound).Truncated();
    const std::int64_t y0 = (box.minY + kHalf).Truncated(), y1 = (box.maxY + kUpperRound).Truncated();
    // A footprint is a few tiles; hostile bounds are held to the map.
    const std::int64_t w = turn.grid.width, h = turn.grid.height;
    // A tile under both a finished piece and a foundation lands in both lists, which is why
    // GateSite asks both.
    std::vector<Tile>& list = b.complete ? out.finished : out.planned;
    for (std::int64_t y = std::max<std::int64_t>(y0, 0); y <= std::min(y1, h - 1); ++y)
      for (std::int64_t x = std::max<std::int64_t>(x0, 0); x <= std::min(x1, w - 1); ++x)
        list.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
  }
  // Sorted, so that a ring's every tile is looked up in them cheaply.
  std::sort(out.finished.begin(), out.finished.end(), Before);
  std::sort(out.planned.begin(), out.planned.end(), Before);
  return out;
}

const WallTiles& HeldWalls(const Turn& turn, WallTiles& own) {
  Memo* memo = turn.walls;
  // Without a memo the tiles live in the caller's own, which must outlast the returned reference.
  if (!memo) return own = WallsOf(turn);
  // A changed turn.issued makes the held tiles stale. Rereading replaces memo->tiles in place, so
  // a reference taken earlier then shows the new tiles.
  if (!memo->held || memo->issued != turn.issued) {
    memo->tiles = WallsOf(turn);
    memo->issued = turn.issued;
    memo->held = true;
  }
  return memo->tiles;
}

bool GateSite(Turn& turn, int perimeter, std::int32_t& gate, std::int32_t& x, std::int32_t& y) {
  gate = -1;
  const int row = GateRow();
  if (row < 0) return false;
  const std::int32_t g = Things::Slot(turn.registry, turn.world, turn.seat, Lang::Table()[static_cast<std::size_t>(row)],
                                      CivOf(turn));
  if (g < 0) return false;
  // Set before the search, so the caller learns the gate unit even when no site is found.
  gate = g;
  WallTiles own;
  const WallTiles& walls = HeldWalls(turn, own);
  const std::vector<std::vector<Tile>> sides = Sides(turn, perimeter);
  // The seat's wall-like tiles round the whole ring, read once for every gate tried on it.
  ECS::Walls::Occupancy near;
  ECS::Walls::WallList wallPieces;
  bool nearRead = false;
  const auto readNear = [&] {
    // Called at the first run long enough, so a ring without one costs no look-up. The sides
    // cannot be empty here, since the call comes from inside the loop over them.
    if (nearRead) return;
    nearRead = true;
    std::int32_t x0 = sides.front().front().x, y0 = sides.front().front().y, x1 = x0, y1 = y0;
    for (const std::vector<Tile>& side : sides)
      for (Tile t : side) {
        x0 = std::min(x0, t.x); y0 = std::min(y0, t.y);
        x1 = std::max(x1, t.x); y1 = std::max(y1, t.y);
      }
    near = ECS::Walls::Occupied(turn.registry, turn.seat, x0 - 3, y0 - 3, x1 + 3, y1 + 3);
  };
  for (const std::vector<Tile>& side : sides) {
    std::size_t n = 0;
    // Goes one step past the end, so that a run reaching the side's last tile is tried too.
    for (std::size_t i = 0; i <= side.size(); ++i) {
      const bool closed = i < side.size() && In(walls.finished, side[i]) && !In(walls.planned, side[i]);
      if (closed) {
        ++n;
        continue;
      }
      if (n >= 4) {
        // The run is side[i - n] to side[i - 1]. With n = 4 and i = 10 it spans 6 to 9 and the
        // middle is 10 - 1 - 2 = 7; with n = 5 it spans 5 to 9, again with 7.
        const Tile middle = side[i - 1 - n / 2];
        readNear();
        const std::int32_t variant = ECS::Walls::GateFor(turn.registry, near, g, middle.x, middle.y);
        if (ECS::Walls::SiteOpen(turn.registry, turn.grid, turn.seat, variant, middle.x, middle.y, near, wallPieces)) {
          x = middle.x;
          y = middle.y;
          return true;
        }
      }
      // A run whose middle is not open is dropped without trying its other tiles, and the search
      // goes on.
      n = 0;
    }
  }
  return false;
}

int InvisiblePercent(Turn& turn, int perimeter) {
  const std::vector<Tile> ring = Ring(turn, perimeter);
  if (ring.empty()) return 0;
  std::int64_t hidden = 0;
  for (Tile t : ring) hidden += ECS::Vision::Explored(turn.registry, turn.seat, t.x, t.y) ? 0 : 1;
  // Cut, not rounded: 1 hidden tile of 112 gives 0, and 2 give 1.
  return static_cast<int>(hidden * 100 / static_cast<std::int64_t>(ring.size()));
}

int CompletedPercent(Turn& turn, int perimeter) {
  const std::vector<Tile> ring = Ring(turn, perimeter);
  if (ring.empty()) return 0;
  WallTiles own;
  const WallTiles& walls = HeldWalls(turn, own);
  std::int64_t closed = 0;
  for (Tile t : ring) {
    // Land that cannot be walked closes the ring as well as a wall does, unless a foundation lies
    // there. 111 tiles of 112 give 99, so 100 means that no gap is left.
    if (In(walls.finished, t)) ++closed;
    else if (!In(walls.planned, t) && turn.grid.GetTile(t.x, t.y).landPassable != 1) ++closed;
  }
  return static_cast<int>(closed * 100 / static_cast<std::int64_t>(ring.size()));
}

bool CanBuildWall(Turn& turn, int perimeter, int wallThing, bool withEscrow) {
  const std::int32_t w = WallUnit(turn, wallThing);
  if (w < 0) return false;
  const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(turn.registry, turn.seat, w);
  // The price is that of a single piece; CanAffordComplete asks for the whole ring.
  if (!rules || !Things::Affords(turn.census, turn.mind, rules->costs.data(), rules->cost_count, withEscrow)) return false;
  for (Tile t : Ring(turn, perimeter))
    if (ECS::Buildings::CanPlace(turn.grid, w, t.x, t.y) &&
        ECS::Buildings::CheckAboveGround(turn.registry, turn.seat, w, t.x, t.y, ECS::Buildings::Ask::Layout, ECS::kNull) == 0)
      return true;
  return false;
}

bool CanBuildGate(Turn& turn, int perimeter, bool withEscrow) {
  std::int32_t g = -1, x = 0, y = 0;
  // The site search comes first because it also yields the gate unit whose price is checked.
  if (!GateSite(turn, perimeter, g, x, y) || g < 0) return false;
  const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(turn.registry, turn.seat, g);
  return rules && Things::Affords(turn.census, turn.mind, rules->costs.data(), rules->cost_count, withEscrow);
}

bool CanAffordComplete(Turn& turn, int perimeter, int wallThing) {
  const std::int32_t w = WallUnit(turn, wallThing);
  if (w < 0) return false;
  const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(turn.registry, turn.seat, w);
  if (!rules) return false;
  const std::vector<Tile> ring = Ring(turn, perimeter);
  if (ring.empty()) return false;
  WallTiles own;
  const WallTiles& walls = HeldWalls(turn, own);
  std::int64_t open = 0;
  for (Tile t : ring)
    if (!In(walls.finished, t) && !In(walls.planned, t) && turn.grid.OnMap(t.x, t.y) &&
        turn.grid.GetTile(t.x, t.y).landPassable == 1)
      ++open;
  // Costs and stock number their last two resources the other way round: cost resource 2 is read
  // from stock 3, and 3 from stock 2.
  constexpr std::array<int, 4> kSlotToType{0, 1, 3, 2};
  const int count = std::clamp(rules->cost_count, 0, Core::Rules::kMaxCosts);
  for (int i = 0; i < count; ++i) {
    const Core::Rules::Cost& c = rules->costs[static_cast<std::size_t>(i)];
    if (!c.paid || c.resource < 0 || c.resource > 3) continue;
    // Each open tile is priced as one piece: an amount of 5 over 60 open tiles needs 300 in stock.
    // With no open tile the need is 0.
    if (turn.census.stock[static_cast<std::size_t>(kSlotToType[static_cast<std::size_t>(c.resource)])] < std::int64_t{c.amount} * open)
      return false;
  }
  return true;
}

} // namespace AI::Walls
