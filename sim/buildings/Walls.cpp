/*
 * Lays walls along a line, keeps their pieces fitting their neighbours, previews walls and gates
 * before they are placed, and runs gates. Line gives the tiles that both Lay and Ghost follow, and
 * Refresh renews the art of the player's walls in a box after a change. A gate is turned by
 * GateFor to suit the walls around it, tested by CanPlaceGate, and given its room by ClearForGate.
 * Gate ownership and locks are kept twice, in the entity's components and in the grid's gate
 * bytes, so GateFinished, GateGone and SetLocked must keep the two in step. Update opens and
 * closes gates by who stands near.
 */
#include "sim/buildings/Walls.h"

#include "sim/art/WallPieces.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/art/ArtLayers.h"
#include "sim/art/Art.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Gates.h"
#include "sim/buildings/Placement.h"
#include "sim/CombatComponents.h"
#include "sim/Fighting.h"
#include "sim/Registry.h"
#include "sim/BuildingComponents.h"
#include "sim/art/Animation.h"
#include "sim/map/Grid.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

namespace ECS::Walls {

namespace {

using Core::Fixed32;
namespace Rules = Core::Rules;

constexpr int32_t kAllowed = 50;  // a restriction value above this lets a building stand
constexpr int64_t kNear = 0x180000000;  // 1.5 tiles

// Gives -1, 0 or 1; GateFor uses it to turn an offset between two parts into a step of one tile.
int Sign(int64_t v) { return (v > 0) - (v < 0); }

// The sprite resource of a graphic id; -1 past the table or without one.
int32_t SlpOf(const ECS::Data& data, int32_t graphic) {
    const auto& table = (*data.art).graphic_table;
    if (graphic < 0 || static_cast<size_t>(graphic) >= table.size()) return -1;
    return table[static_cast<size_t>(graphic)].slp;
}

// The tiles of the player's wall buildings (sites included).
// In no particular order (they are only looked through); each building's owner is asked first.
std::vector<std::pair<int32_t, int32_t>> WallTiles(const Registry& registry, uint8_t player) {
    std::vector<std::pair<int32_t, int32_t>> out;
    const Storage<Components::Building>* buildings = registry.FindStorage<Components::Building>();
    const Storage<Components::Owner>* owners = registry.FindStorage<Components::Owner>();
    const Storage<Components::Identity>* identities = registry.FindStorage<Components::Identity>();
    const Storage<Components::Transform>* transforms = registry.FindStorage<Components::Transform>();
    if (!buildings || !owners || !identities || !transforms) return out;
    const ECS::Data& data = ECS::Data::Of(registry);
    for (const Entity e : buildings->Entities()) {
        const Components::Owner* o = owners->TryGet(e);
        if (!o || o->player != player) continue;
        const Components::Identity* id = identities->TryGet(e);
        // The position is fetched only for entities with an Identity, so a null t below covers a
        // lack of either.
        const Components::Transform* t = id ? transforms->TryGet(e) : nullptr;
        if (t && IsWall(data, id->unit)) out.emplace_back(Components::TileOf(t->position.x), Components::TileOf(t->position.y));
    }
    return out;
}

// The tile's terrain is turned into its map script number, which picks the column in the unit's
// restriction row. A value of 51 allows the tile and 50 does not; a row or column outside the
// table refuses it. The tile must be on the map, which CanPlaceGate tests first.
bool TerrainAllows(const Physics::Grid& grid, const Rules::UnitRules& rules, int x, int y) {
    const std::vector<std::vector<int32_t>>& table = (*ECS::Data::Of(grid).rules).terrain_restrictions;
    const int32_t restriction = rules.terrain_restriction;
    if (restriction < 0 || static_cast<size_t>(restriction) >= table.size()) return false;
    const int32_t n = (*ECS::Data::Of(grid).art).GetTerrainArt(grid.GetTile(x, y).terrain).map_script_number;
    const std::vector<int32_t>& row = table[static_cast<size_t>(restriction)];
    return n >= 0 && static_cast<size_t>(n) < row.size() && row[static_cast<size_t>(n)] > kAllowed;
}

} // namespace

// ---- Lines and pieces ----

void HoldToMap(const Physics::Grid& grid, int32_t& x, int32_t& y) {
    // The inner max keeps the upper bound from falling below 0, as std::clamp needs its bounds in
    // order. On a map 120 wide, 130 becomes 119; on an empty map the result is 0.
    x = std::clamp(x, 0, std::max(grid.width - 1, 0));
    y = std::clamp(y, 0, std::max(grid.height - 1, 0));
}

// Bresenham's line with both ends included, in order from the first to the second. From (0,0) to
// (3,1) it starts with dx 3, dy -1 and err 2 and gives (0,0), (1,0), (2,1), (3,1). Equal ends give
// one tile, since the end is tested before stepping. Lay relies on the order: when the money runs
// out, the pieces nearest the start are the ones that stand.
std::vector<std::pair<int32_t, int32_t>> Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // 64-bit steps: the ends may lie anywhere in the i32 range.
    const int64_t dx = std::llabs(int64_t{x1} - x0), dy = -std::llabs(int64_t{y1} - y0);
    const int32_t sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    int64_t err = dx + dy;
    std::vector<std::pair<int32_t, int32_t>> out;
    // The longer axis steps on each round, so the count is its length plus one.
    out.reserve(static_cast<size_t>(std::max(dx, -dy)) + 1);
    int32_t x = x0, y = y0;
    for (;;) {
        out.emplace_back(x, y);
        if (x == x1 && y == y1) break;
        const int64_t e2 = 2 * err;
        // Both tests use the same e2, taken before err changes, so one round may step on both axes
        // and make a diagonal move.
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return out;
}

// The box is given in tiles, ends included, with the smaller corner first. Finished walls get
// their art through Buildings::RefreshArt, while sites get the piece that fits the walls around
// them.
void Refresh(Registry& registry, uint8_t player, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The walls in the view's order (refreshing a finished piece makes entities), each entity's place
    // read before anything else: a wall laid asks this of a small box once a piece.
    std::vector<Entity> walls;
    const auto view = registry.View<Components::Building, Components::Identity, Components::Transform, Components::Owner>();
    const Storage<Components::Transform>* transforms = registry.FindStorage<Components::Transform>();
    const SparseSet* driver = view.Driver();
    if (!driver || !transforms) return;
    const ECS::Data& data = ECS::Data::Of(registry);
    const std::span<const Entity> order = driver->Entities();
    const Storage<Components::Building>* buildings = registry.FindStorage<Components::Building>();
    // The view walks the buildings whenever they are the fewest, as they are in a game.
    const LineRead* line = buildings && buildings->Entities().data() == order.data() ? LineFor(registry, player, order) : nullptr;
    // When a reading of the line exists, it stands for the first line->order.size() entries, so
    // this loop stops there and looks at the later ones only. The loop after it goes on backwards
    // through the reading, which keeps the order of one single backward walk.
    for (size_t i = order.size(); i > (line ? line->order.size() : 0); --i) {
        const Entity e = order[i - 1];
        const Components::Transform* t = transforms->TryGet(e);
        if (!t) continue;
        const int32_t x = Components::TileOf(t->position.x), y = Components::TileOf(t->position.y);
        // The box is compared before the view is asked, so walls far from the change cost no more
        // than one position lookup.
        if (x < x0 || x > x1 || y < y0 || y > y1 || !view.Contains(e)) continue;
        if (view.Get<Components::Owner>(e).player == player && IsWall(data, view.Get<Components::Identity>(e).unit))
            walls.push_back(e);
    }
    if (line)
        for (size_t i = line->pieces.size(); i > 0; --i) {
            const LineRead::Piece& p = line->pieces[i - 1];
            if (p.wall && p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) walls.push_back(p.e);
        }
    // Every wall here is the player's, so one look at the player's walls round the box gives each site
    // its piece; a finished piece's art is made anew with its parts, and the look is taken again after.
    std::optional<Occupancy> around;
    for (Entity e : walls) {
        // Looked up anew on each round, because refreshing an earlier wall may have made entities
        // since the list was gathered.
        const Components::Building* b = registry.TryGet<Components::Building>(e);
        if (!b) continue;
        if (b->complete == 1) {
            Buildings::RefreshArt(registry, e);
            around.reset();
            continue;
        }
        const Components::Transform& t = registry.Get<Components::Transform>(e);
        // Read one tile wider than the box, so that a wall on its edge has its outer neighbours in
        // the reading too.
        if (!around) around = Occupied(registry, player, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
        SiteArt(registry, e, PieceFrom(*around, Components::TileOf(t.position.x), Components::TileOf(t.position.y)));
    }
}

// Renews the walls round e after it has come, gone or changed. It works from e's own Identity and
// Transform, so for an entity on its way out it must run while those are still there.
void RefreshAround(Registry& registry, Entity e) {
    if (!registry.Valid(e)) return;
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    if (!id || !t || !WallLike(ECS::Data::Of(registry), id->unit)) return;
    const Buildings::Bounds box = Buildings::FootprintBounds(ECS::Data::Of(registry), t->position, id->unit);
    // One tile more on each side takes in the walls that touch the footprint, since their pieces
    // depend on it as well.
    Refresh(registry, OwnerOf(registry, e), Components::TileOf(box.minX) - 1, Components::TileOf(box.minY) - 1,
            Components::TileOf(box.maxX) + 1, Components::TileOf(box.maxY) + 1);
}

// Lays sites tile by tile and pays for them one at a time. A tile that fails the check is passed
// over and the line goes on behind it, but a price that cannot be paid ends the line. With a price
// of 5 and 23 in stock, four pieces are paid and the fifth stops it. An unknown unit, a missing
// player or a unit that is no wall gives an empty list.
std::vector<Entity> Lay(Registry& registry, Physics::Grid& grid, uint8_t player, int32_t unit, int32_t x0,
                        int32_t y0, int32_t x1, int32_t y1) {
    std::vector<Entity> made;
    const Rules::UnitRules* found = Players::UnitOf(registry, player, unit);
    if (!found || !Players::Find(registry, player) || !IsWall(ECS::Data::Of(registry), unit)) return made;
    const Rules::UnitRules rules = *found;  // the player's table may grow while sites are made
    // The cost count comes from the rules and is held to the size of the cost table before it is
    // used as a length.
    const int costs = std::clamp<int>(rules.cost_count, 0, Rules::kMaxCosts);
    HoldToMap(grid, x0, y0);
    HoldToMap(grid, x1, y1);
    // The line's checks read the world once: a piece laid adds a planned site of the player (kept in the
    // reading), clears only remains under itself and makes only the player's own parts, none of which
    // the checks count as foreign; anything else it made would send the reading to be taken again.
    Buildings::LayoutWorld world;
    world.player = player;
    // Lives until the function returns, so the closing Refresh still runs within its scope.
    const Laying laying(registry, player);
    for (const auto& [x, y] : Line(x0, y0, x1, y1)) {
        if (Buildings::CheckLayout(registry, grid, world, unit, x, y) != 0) continue;
        Players::Player* record = Players::Find(registry, player);
        if (!Players::CanPay(*record, rules.costs.data(), costs)) break;
        Players::Pay(*record, rules.costs.data(), costs, -1);
        const Entity e = Buildings::Place(registry, grid, unit, player, x, y, false);
        if (!registry.Valid(e)) continue;
        made.push_back(e);
        const Components::Building* b = registry.TryGet<Components::Building>(e);
        // The reading is kept just for the plain case: a building that does not hold its footprint
        // and carries no resource. Otherwise gathered is cleared.
        if (!b || b->footprintHeld != 0 || registry.Has<Components::Resource>(e)) {
            world.gathered = false;
            continue;
        }
        // Adds the new site's footprint to the reading, so the checks of the following tiles know
        // of it. If nothing has been gathered there is no reading to extend.
        if (world.gathered)
            world.planned.push_back(Buildings::FootprintBounds(ECS::Data::Of(registry), registry.Get<Components::Transform>(e).position,
                                                               registry.Get<Components::Identity>(e).unit));
    }
    // Done once for the whole line, when the neighbours are all in place. The ends may come in
    // either order, hence min and max, and the extra tile reaches older walls that the line joins.
    if (!made.empty())
        Refresh(registry, player, std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 1,
                std::max(y0, y1) + 1);
    return made;
}

// Works out what to draw without changing the world. For a wall it returns an entry for each tile
// of the line, blocked ones included, with placeable telling them apart. For a gate it returns the
// body and its parts, all at the second end; the first end is not used.
std::vector<GhostTile> Ghost(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t unit,
                             int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<GhostTile> out;
    const Players::Player* record = Players::Find(registry, player);
    const int32_t civ = record ? record->civilisation : 1;
    if (IsWall(ECS::Data::Of(registry), unit)) {
        const int32_t body = OwnArt(ECS::Data::Of(registry), Players::ArtOf(registry, player, unit), civ).body;
        if (body < 0) return out;
        std::vector<Layer> layers;
        int32_t shadow = -1;
        Compose(ECS::Data::Of(registry), body, layers, shadow);
        if (layers.empty()) return out;
        const Layer first = layers.front();
        HoldToMap(grid, x0, y0);
        HoldToMap(grid, x1, y1);
        const auto line = Line(x0, y0, x1, y1);
        Occupancy o = Occupied(registry, player, std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 1,
                               std::max(y0, y1) + 1);
        // Two passes, because a piece depends on the tiles on both sides. The free tiles are
        // marked first, as if already built; with a single pass a tile would not yet see the one
        // after it. Blocked tiles stay unmarked, so the preview breaks there as the laid wall
        // would.
        std::vector<uint8_t> placeable(line.size());
        for (size_t i = 0; i < line.size(); ++i) {
            placeable[i] = Buildings::CanPlace(grid, unit, line[i].first, line[i].second) ? 1 : 0;
            if (placeable[i]) o.Mark(line[i].first, line[i].second);
        }
        for (size_t i = 0; i < line.size(); ++i) {
            GhostTile g;
            g.x = line[i].first;
            g.y = line[i].second;
            g.slp = first.slp;
            // Pieces lie one after another in the sprite, each first.frames long: piece 2 of a
            // layer with 5 frames starts at frame 10.
            g.frame = PieceFrom(o, g.x, g.y) * first.frames;
            g.placeable = placeable[i];
            out.push_back(g);
        }
        return out;
    }
    const Rules::UnitRules* global = ECS::Data::Of(registry).Unit(unit);
    if (!global || global->unit_class != kGateClass) return out;
    HoldToMap(grid, x1, y1);
    // The requested gate is swapped for the one that suits the walls, and its PlacedUnit supplies
    // the footprint, body and parts, so the preview shows the direction that would be built.
    const int32_t g = GateFor(registry, player, unit, x1, y1);
    const int32_t placed = Buildings::PlacedUnit(ECS::Data::Of(registry), g);
    const Rules::UnitRules* found = Players::UnitOf(registry, player, placed);
    if (!found) return out;
    const Rules::UnitRules rules = *found;
    const uint8_t placeable = CanPlaceGate(registry, grid, player, g, x1, y1) ? 1 : 0;
    const Vector2D at{Fixed32::FromInt(x1), Fixed32::FromInt(y1)};
    const Vector2D m = MiddleOf(ECS::Data::Of(registry), at, placed);
    // From the chosen tile to the middle of the footprint; the body and the parts are drawn from
    // this offset.
    const Fixed32 bx = m.x - at.x, by = m.y - at.y;
    const int32_t body = OwnArt(ECS::Data::Of(registry), Players::ArtOf(registry, player, placed), civ).body;
    if (body >= 0) out.push_back({x1, y1, bx, by, SlpOf(ECS::Data::Of(registry), body), 0, placeable});
    const int annexes = std::clamp<int>(rules.annex_count, 0, Rules::kMaxAnnexes);
    for (int i = 0; i < annexes; ++i) {
        const Rules::UnitAnnex annex = rules.annexes[static_cast<size_t>(i)];
        const Rules::UnitRules* part = Players::UnitOf(registry, player, annex.unit);
        // A part without rules or art is left out, and the remaining parts are still shown.
        if (!part) continue;
        std::vector<Layer> layers;
        int32_t shadow = -1;
        Compose(ECS::Data::Of(registry), part->standing, layers, shadow);
        if (layers.empty()) continue;
        // Part offsets are turned a quarter: an annex with dx 1 and dy 2 lands 2 further in x and
        // 1 back in y. GateFor turns its run the same way, so the two must change together.
        out.push_back({x1, y1, bx + annex.dy, by - annex.dx, layers.front().slp, 0, placeable});
    }
    return out;
}

// ---- Gates ----

Vector2D MiddleOf(const ECS::Data& data, Vector2D position, int32_t unit) {
    // A footprint from -1 to 2 sums to 1, and 1 << 31 raw is half a tile past the position.
    const Buildings::Footprint f = Buildings::FootprintOf(data, unit);
    // (min + max) / 2 tiles, exact halves: half a tile is 2^31 raw.
    return {position.x + Fixed32::FromRaw((int64_t{f.minX} + f.maxX) << 31),
            position.y + Fixed32::FromRaw((int64_t{f.minY} + f.maxY) << 31)};
}

namespace {

// The run's tiles in 64 bits: a tile near the ends of the i32 range has neighbours beyond it.
int32_t Held(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

// Reads the player's walls round the tile and picks from them. Three tiles each way cover the two
// that the run below counts. An unknown unit comes back unchanged.
int32_t GateFor(const Registry& registry, uint8_t player, int32_t unit, int32_t x, int32_t y) {
    if (!ECS::Data::Of(registry).Unit(unit)) return unit;
    return GateFor(registry,
                   Occupied(registry, player, Held(int64_t{x} - 3), Held(int64_t{y} - 3), Held(int64_t{x} + 3),
                            Held(int64_t{y} + 3)),
                   unit, x, y);
}

// Picks the gate whose run lies along the most wall tiles. Candidates are the gates with the same
// hit points as the requested one, both read from the shared table. The score counts taken tiles
// among five, two on each side and the middle. With walls at x 8, 9, 11 and 12 on row 5 and the
// gate at (10,5), a gate running along x scores 4 and one along y scores 0. With nothing taken the
// requested unit stays.
int32_t GateFor(const Registry& registry, const Occupancy& o, int32_t unit, int32_t x, int32_t y) {
    const Rules::UnitRules* requested = ECS::Data::Of(registry).Unit(unit);
    if (!requested) return unit;
    const int32_t hp = requested->hp;
    const std::vector<Rules::UnitRules>& units = (*ECS::Data::Of(registry).rules).units;
    const auto held = Held;
    int32_t best = 0, result = unit;
    for (size_t c = 0; c < units.size(); ++c) {
        const Rules::UnitRules& candidate = units[c];
        if (!candidate.present || candidate.unit_class != kGateClass || candidate.stack_unit < 0 || candidate.hp != hp)
            continue;
        const Rules::UnitRules* stack = ECS::Data::Of(registry).Unit(candidate.stack_unit);
        if (!stack || stack->annex_count < 2) continue;
        const Rules::UnitAnnex a0 = stack->annexes[0], a1 = stack->annexes[1];
        // The direction comes from the first two annexes of the stacked unit. If they differ by 2
        // in dy and 0 in dx, the step is (1,0), a run along x.
        const int sx = Sign(a1.dy.raw - a0.dy.raw), sy = Sign(a0.dx.raw - a1.dx.raw);
        int32_t score = 0;
        for (int k = -2; k <= 2; ++k) {
            const int64_t tx = int64_t{x} + k * sx, ty = int64_t{y} + k * sy;
            // A tile outside the i32 range is skipped; holding it to the limit would count a
            // different tile in its place.
            if (tx == held(tx) && ty == held(ty)) score += o.Taken(held(tx), held(ty)) ? 1 : 0;
        }
        // Strictly greater, so on a tie the candidate with the lowest id wins.
        if (score > best) {
            best = score;
            result = static_cast<int32_t>(c);
        }
    }
    return result;
}

// For a single question; the wall list is read at need and dropped on return.
bool CanPlaceGate(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t gate, int32_t x,
                  int32_t y) {
    WallList walls;
    return CanPlaceGate(registry, grid, player, gate, x, y, walls);
}

// Tests the footprint tile by tile, then asks CheckAboveGround. The list is filled at the first
// blocked tile and reused by later calls, so one list serves one player and holds only while that
// player's walls stay as they are.
bool CanPlaceGate(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t gate, int32_t x,
                  int32_t y, WallList& list) {
    const int32_t placed = Buildings::PlacedUnit(ECS::Data::Of(registry), gate);
    const Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(placed);
    if (!rules) return false;
    // The walls only once a tile is found blocked: most sites have none.
    std::vector<std::pair<int32_t, int32_t>>& walls = list.tiles;
    bool& wallsRead = list.read;
    bool ok = true;
    Buildings::ForEachFootprintTile(ECS::Data::Of(registry), placed, x, y, [&](int tx, int ty) {
        // The tile walk has no early end here, so the remaining tiles are passed over once one has
        // failed.
        if (!ok) return;
        // The map test must come first, as TerrainAllows reads the tile.
        if (!grid.OnMap(tx, ty) || !TerrainAllows(grid, *rules, tx, ty)) {
            ok = false;
            return;
        }
        if (grid.IsBlocked(tx, ty)) {
            if (!wallsRead) walls = WallTiles(registry, player);
            wallsRead = true;
            // A blocked tile is accepted if one of the player's own walls stands on it, since
            // ClearForGate takes those away. Anything else that blocks, another player's wall
            // included, refuses the gate.
            ok = std::find(walls.begin(), walls.end(), std::pair<int32_t, int32_t>{tx, ty}) != walls.end();
        }
    });
    return ok && Buildings::CheckAboveGround(registry, player, gate, x, y, Buildings::Ask::Layout, kNull) == 0;
}

// One question for walls, gates and other buildings. A gate with a stack unit is first turned to
// suit the walls and may stand on the player's own; other units need ground that is free.
bool SiteOpen(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t unit, int32_t x,
              int32_t y) {
    const Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(unit);
    if (rules && rules->unit_class == kGateClass && rules->stack_unit >= 0)
        return CanPlaceGate(registry, grid, player, GateFor(registry, player, unit, x, y), x, y);
    return Buildings::CanPlace(grid, unit, x, y) &&
           Buildings::CheckAboveGround(registry, player, unit, x, y, Buildings::Ask::Layout, kNull) == 0;
}

// For asking about many tiles in a row: the caller supplies both readings. near has to cover the
// two tiles each way that GateFor counts, and walls must belong to the same player.
bool SiteOpen(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t unit, int32_t x,
              int32_t y, const Occupancy& near, WallList& walls) {
    const Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(unit);
    if (rules && rules->unit_class == kGateClass && rules->stack_unit >= 0)
        return CanPlaceGate(registry, grid, player, GateFor(registry, near, unit, x, y), x, y, walls);
    return Buildings::CanPlace(grid, unit, x, y) &&
           Buildings::CheckAboveGround(registry, player, unit, x, y, Buildings::Ask::Layout, kNull) == 0;
}

// Removes the player's walls under the gate's footprint, the same tiles CanPlaceGate tested, so it
// needs the same gate id and tile. That test should have passed before, as walls destroyed here
// are not put back.
void ClearForGate(Registry& registry, Physics::Grid& grid, uint8_t player, int32_t gate, int32_t x, int32_t y) {
    std::vector<std::pair<Entity, std::pair<int32_t, int32_t>>> walls;
    registry.View<Components::Building, Components::Identity, Components::Transform, Components::Owner>().Each(
        [&](Entity e, const auto&, const auto& id, const auto& t, const auto& o) {
            if (o.player == player && IsWall(ECS::Data::Of(registry), id.unit))
                walls.push_back({e, {Components::TileOf(t.position.x), Components::TileOf(t.position.y)}});
        });
    // Gathered first and destroyed afterwards, so no storage changes while it is walked; the
    // search keeps a wall from being listed twice.
    std::vector<Entity> doomed;
    Buildings::ForEachFootprintTile(ECS::Data::Of(registry), Buildings::PlacedUnit(ECS::Data::Of(registry), gate), x, y, [&](int tx, int ty) {
        for (const auto& [e, tile] : walls)
            if (tile.first == tx && tile.second == ty && std::find(doomed.begin(), doomed.end(), e) == doomed.end())
                doomed.push_back(e);
    });
    for (Entity e : doomed) Buildings::Destroy(registry, grid, e, false);
}

// Gives a finished gate its component and writes its owner and lock into the arch tiles. An
// existing Gate component is kept, so a gate that is already locked stays locked and its tiles are
// marked to match.
void GateFinished(Registry& registry, Physics::Grid& grid, Entity e) {
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    if (!id || !t) return;
    const int32_t unit = id->unit;
    const Vector2D at = t->position;
    if (!registry.Has<Components::Gate>(e)) registry.Emplace<Components::Gate>(e, Components::Gate{});
    const bool locked = registry.Get<Components::Gate>(e).locked != 0;
    const uint8_t owner = OwnerOf(registry, e);
    const Rules::UnitRules* rules = Players::UnitOf(registry, owner, unit);
    if (!rules || owner > 8) return;
    ForEachArchTile(grid, unit, at, rules->size_x, rules->size_y, [&](int x, int y) {
        uint8_t byte = grid.GetTile(x, y).gate;
        // A byte naming another owner is replaced whole, which also drops that owner's lock flag.
        // For owner 3, an empty byte becomes 3, and 3 with kGateLocked if the gate is locked.
        if ((byte & Physics::kGateOwnerMask) != owner) byte = owner;
        // A byte of 0 means no gate on the tile, so it gets no lock flag.
        if (byte != 0) byte = locked ? (byte | Physics::kGateLocked) : (byte & ~Physics::kGateLocked);
        grid.SetGate(x, y, static_cast<uint8_t>(byte));
    });
}

// Clears the gate bytes under the whole footprint, arch or not, so that nothing of the gate stays
// behind on the grid. The entity must still have its Identity and Transform.
void GateGone(Registry& registry, Physics::Grid& grid, Entity e) {
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    if (!id || !t) return;
    Buildings::ForEachFootprintTile(ECS::Data::Of(registry), id->unit, Components::TileOf(t->position.x), Components::TileOf(t->position.y),
                                    [&](int x, int y) {
                                        if (grid.OnMap(x, y) && grid.GetTile(x, y).gate != 0) grid.SetGate(x, y, 0);
                                    });
}

void SetLocked(Registry& registry, Physics::Grid& grid, Entity e, bool locked) {
    if (!registry.Valid(e)) return;
    const Components::Building* b = registry.TryGet<Components::Building>(e);
    Components::Gate* gate = registry.TryGet<Components::Gate>(e);
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    // Unfinished gates and requests for the state the gate already has end here, so neither the
    // grid is written nor a notice sent.
    if (!b || !gate || !id || !t || b->complete != 1 || (gate->locked != 0) == locked) return;
    // The open flag is left alone; the next Update finds the gate locked and closes it.
    gate->locked = locked ? 1 : 0;
    const int32_t unit = id->unit;
    const Vector2D at = t->position;
    const uint8_t owner = OwnerOf(registry, e);
    if (const Rules::UnitRules* rules = Players::UnitOf(registry, owner, unit)) {
        ForEachArchTile(grid, unit, at, rules->size_x, rules->size_y, [&](int x, int y) {
            const uint8_t byte = grid.GetTile(x, y).gate;
            // Tiles without a gate byte stay at 0, since a lone lock flag would make them look
            // like gate tiles.
            if (byte == 0) return;
            grid.SetGate(x, y, locked ? (byte | Physics::kGateLocked) : (byte & ~Physics::kGateLocked));
        });
    }
    // After the tiles are marked locked, whoever stands in the footprint is sent aside.
    if (locked) Buildings::StepAside(registry, grid, Buildings::FootprintBounds(ECS::Data::Of(registry), at, unit));
    Events::Event notice;
    notice.kind = locked ? Events::Kind::GateLocked : Events::Kind::GateUnlocked;
    notice.entity = e;
    notice.other = kNull;
    notice.player = owner;
    notice.value = unit;
    notice.position = at;
    notice.amount = 0;
    notice.otherPlayer = 0;
    Events::Emit(registry, notice);
}

// Copies the stances into the grid as one mask for each of the players 1 to 8, so it has to run
// again when a stance changes. Bit j is set where player i holds stance 0 towards j: for 2 and 4
// that is 4 + 16 = 20. The stance is read one way, from i to j, and a player's own bit stays
// clear.
void SetAllies(Registry& registry, Physics::Grid& grid) {
    for (uint8_t i = 1; i <= 8; ++i) {
        uint16_t mask = 0;
        for (uint8_t j = 1; j <= 8; ++j)
            if (j != i && Diplomacy::StanceOf(registry, i, j) == 0) mask = static_cast<uint16_t>(mask | (1u << j));
        // SetGatePasses bumps the land counter only on a change.
        grid.SetGatePasses(i, mask);
    }
}

namespace {

// The 8 x 8-tile buckets of the open-and-close pass, rebuilt on each call from every body with Transform,
// Owner and Health: a counting sort, so each gate looks only at the buckets its reach covers.
struct Buckets {
    int32_t columns = 1, rows = 1;
    std::vector<uint32_t> start;   // columns x rows + 1 offsets into bodies
    std::vector<Entity> bodies;

    // Tiles off the map fall into the outermost bucket. Bodies and searches go through the same
    // clamp, so they still meet.
    int32_t Column(int32_t tileX) const { return std::clamp(tileX / 8, 0, columns - 1); }
    int32_t Row(int32_t tileY) const { return std::clamp(tileY / 8, 0, rows - 1); }

    void Size(const Physics::Grid& grid) {
        // Rounded up, so a last partial strip gets its own bucket: 120 tiles make 15 columns and
        // 121 make 16.
        columns = grid.width > 8 ? (grid.width + 7) / 8 : 1;
        rows = grid.height > 8 ? (grid.height + 7) / 8 : 1;
    }
    // Files the bodies of the cells marked in wanted (columns x rows); the others stay empty.
    void Fill(const Registry& registry, const std::vector<uint8_t>& wanted) {
        const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
        start.assign(cells + 1, 0);
        std::vector<uint32_t> cellOf;
        std::vector<Entity> order;
        // The positions walked as stored and the cell looked at first: most bodies stand where no gate
        // reaches, and are passed over before the owner and hit point storages are asked. A gate asks
        // whether any body of its cells keeps it open, so the order they are filed in decides nothing.
        const Storage<Components::Transform>* transforms = registry.FindStorage<Components::Transform>();
        const Storage<Components::Owner>* owners = registry.FindStorage<Components::Owner>();
        const Storage<Components::Health>* healths = registry.FindStorage<Components::Health>();
        if (transforms && owners && healths) {
            const std::span<const Entity> entities = transforms->Entities();
            const std::span<const Components::Transform> places = transforms->Values();
            for (size_t i = 0; i < entities.size(); ++i) {
                const Components::Vector2D& p = places[i].position;
                const size_t cell = static_cast<size_t>(Column(Components::TileOf(p.x))) +
                                    static_cast<size_t>(Row(Components::TileOf(p.y))) * columns;
                if (!wanted[cell] || !owners->Contains(entities[i]) || !healths->Contains(entities[i])) continue;
                order.push_back(entities[i]);
                cellOf.push_back(static_cast<uint32_t>(cell));
                // Counted one place further on, so that the running sum below turns the counts
                // into starts.
                ++start[cell + 1];
            }
        }
        // Counts of 2, 0 and 3 stand as 0, 2, 0, 3 and become 0, 2, 2, 5: cell c owns the bodies
        // from start[c] up to, not including, start[c + 1].
        for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
        bodies.assign(order.size(), kNull);
        // A second set of offsets moves forward as bodies are placed, while start keeps its values
        // for the search.
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (size_t i = 0; i < order.size(); ++i) bodies[next[cellOf[i]]++] = order[i];
    }
};

Fixed32 Abs(Fixed32 v) { return Fixed32::FromRaw(v.raw < 0 ? -v.raw : v.raw); }

} // namespace

// Opens an unlocked gate while a living body of its owner, or of a player the owner holds stance 0
// towards, is within 1.5 tiles of the footprint, and closes it otherwise. The first loop marks the
// buckets the gates can reach, Fill sorts the bodies there, and the second loop decides. Only the
// gate's flag and sprite change, not the grid.
void Update(Registry& registry, const Physics::Grid& grid) {
    struct Due {
        Entity gate;
        int32_t unit;
        Vector2D at;
        uint8_t owner;
    };
    std::vector<Due> gates;
    registry.View<Components::Gate, Components::Building, Components::SpritePieces, Components::Identity,
                  Components::Transform, Components::Owner>()
        .Each([&](Entity e, const auto&, const auto&, const auto&, const auto& id, const auto& t, const auto& o) {
            gates.push_back({e, id.unit, t.position, o.player});
        });
    if (gates.empty()) return;
    Buckets buckets;
    buckets.Size(grid);
    const Fixed32 near = Fixed32::FromRaw(kNear);
    // Each unlocked gate's footprint and the cells round it that its search reads: only those are filed.
    struct Reach {
        Buildings::Bounds box;
        int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    };
    std::vector<Reach> reaches(gates.size());
    std::vector<uint8_t> wanted(static_cast<size_t>(buckets.columns) * static_cast<size_t>(buckets.rows), 0);
    for (size_t k = 0; k < gates.size(); ++k) {
        const Due& due = gates[k];
        // A locked gate marks no cells; the second loop does not search for it either and treats
        // it as closed.
        if (registry.Get<Components::Gate>(due.gate).locked != 0) continue;
        Reach& g = reaches[k];
        g.box = Buildings::FootprintBounds(ECS::Data::Of(registry), due.at, due.unit);
        const Buildings::Bounds& box = g.box;
        // The farthest footprint edge from the position, plus 1.5 tiles. With edges 2 tiles off
        // and the gate at 20.5, the reach of 3.5 covers tiles 17 to 24, which are buckets 2 and 3.
        const Fixed32 reach = std::max({Abs(box.minX - due.at.x), Abs(box.maxX - due.at.x), Abs(box.minY - due.at.y),
                                        Abs(box.maxY - due.at.y)}) + near;
        g.c0 = buckets.Column(Components::TileOf(due.at.x - reach));
        g.c1 = buckets.Column(Components::TileOf(due.at.x + reach));
        g.r0 = buckets.Row(Components::TileOf(due.at.y - reach));
        g.r1 = buckets.Row(Components::TileOf(due.at.y + reach));
        for (int32_t row = g.r0; row <= g.r1; ++row)
            for (int32_t col = g.c0; col <= g.c1; ++col)
                wanted[static_cast<size_t>(col) + static_cast<size_t>(row) * buckets.columns] = 1;
    }
    buckets.Fill(registry, wanted);
    for (size_t k = 0; k < gates.size(); ++k) {
        const Due& due = gates[k];
        Components::Gate& gate = registry.Get<Components::Gate>(due.gate);
        bool open = false;
        if (gate.locked == 0) {
            const Buildings::Bounds& box = reaches[k].box;
            const Buildings::Bounds grown{box.minX - near, box.minY - near, box.maxX + near, box.maxY + near};
            const int32_t c0 = reaches[k].c0, c1 = reaches[k].c1, r0 = reaches[k].r0, r1 = reaches[k].r1;
            for (int32_t row = r0; row <= r1 && !open; ++row)
                for (int32_t col = c0; col <= c1 && !open; ++col) {
                    const size_t cell = static_cast<size_t>(col) + static_cast<size_t>(row) * buckets.columns;
                    for (uint32_t i = buckets.start[cell]; i < buckets.start[cell + 1] && !open; ++i) {
                        const Entity body = buckets.bodies[i];
                        // Buildings have an owner and hit points too; without this test a gate
                        // would hold itself open.
                        if (registry.Has<Components::Building>(body)) continue;
                        const Vector2D p = registry.Get<Components::Transform>(body).position;
                        // A cheap comparison first. The grown box still includes its corners, so
                        // the distance test after it decides.
                        if (p.x < grown.minX || p.x > grown.maxX || p.y < grown.minY || p.y > grown.maxY) continue;
                        if (box.DistanceFrom(p) > near) continue;
                        const uint8_t who = registry.Get<Components::Owner>(body).player;
                        if (who != due.owner && Diplomacy::StanceOf(registry, due.owner, who) != 0) continue;
                        // A dead body leaves open false and the search goes on; the first living
                        // one ends all three loops.
                        open = Combat::Alive(registry, body);
                    }
                }
        }
        // The sprite is touched on a change only, so a gate that stays as it was costs no write.
        if ((gate.open != 0) == open) continue;
        gate.open = open ? 1 : 0;
        // A gate without open art keeps its closed picture, though its flag says open.
        const int32_t slp = open && gate.openSlp >= 0 ? gate.openSlp : gate.closedSlp;
        registry.Get<Components::SpritePieces>(due.gate).pieces[0].art = slp;
    }
}

} // namespace ECS::Walls
