/*
 * Judges whether a building may stand at a tile and moves units out of a box. Check asks about the
 * ground first, then farms, then CheckAboveGround for exploration, planned sites and foreign
 * units; the first refusal decides the code. CheckLayout asks the same questions in the same
 * order, but reads farms, sites and units from a LayoutWorld that Gather fills once, so a rule
 * changed on one path has to change on the other. Only MoveAside writes to the world, carrying out
 * what PlanStepAside decided.
 */
#include "sim/buildings/Placement.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/buildings/Buildings.h"
#include "sim/art/Animation.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"
#include "sim/map/StandingSpots.h"
#include "sim/sight/Vision.h"
#include "sim/UnitComponents.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ECS::Buildings {

namespace {

// With a foundation terrain, a unit of this class skips the search for foreign units.
constexpr int32_t kFarmClass = 49;
constexpr int32_t kAllowed = 50;  // a restriction value above this lets a building stand

// The tile's number in the rules' terrain tables; -1 when it has none.
int32_t TerrainNumber(const Physics::Grid& grid, int x, int y) {
    return (*ECS::Data::Of(grid).art).GetTerrainArt(grid.GetTile(x, y).terrain).map_script_number;
}

// One entry of 0 or more is enough to make the rule apply; a pair with both entries negative means
// no rule.
bool Named(const std::array<int32_t, 2>& pair) { return pair[0] >= 0 || pair[1] >= 0; }
// The test for n >= 0 keeps a tile without a number (-1) from matching an unused -1 entry of the
// pair.
bool IsOneOf(int32_t n, const std::array<int32_t, 2>& pair) { return n >= 0 && (n == pair[0] || n == pair[1]); }

// A side terrain on the ring round the tile box (rows above and below, columns left and right; no
// corners), tiles off the map passed by.
bool SideTerrainBeside(const Physics::Grid& grid, int x0, int x1, int y0, int y1, const std::array<int32_t, 2>& side) {
    // OnMap is asked before the tile is read, so a box at the map's edge is safe to pass. For x 4
    // to 6 and y 4 to 6 the two loops look at 12 tiles; (3, 3) is not among them.
    auto at = [&](int x, int y) { return grid.OnMap(x, y) && IsOneOf(TerrainNumber(grid, x, y), side); };
    for (int x = x0; x <= x1; ++x)
        if (at(x, y0 - 1) || at(x, y1 + 1)) return true;
    for (int y = y0; y <= y1; ++y)
        if (at(x0 - 1, y) || at(x1 + 1, y)) return true;
    return false;
}

// Reads footprint tiles without asking whether they are on the map, so CanPlace calls it only
// after its own tile walk has passed. A hill mode other than 2 or 3 sets no slope rule.
bool SlopeAllows(const Physics::Grid& grid, const Core::Rules::UnitRules& rules, int32_t unit, int tx, int ty) {
    bool ok = true;
    if (rules.hill_mode == 2) {
        ForEachFootprintTile(ECS::Data::Of(grid), unit, tx, ty, [&](int x, int y) {
            if (!ok) return;
            // Only a step of exactly one level up refuses: beside a tile at 2, a neighbour at 3
            // fails, while one at 4 or at 1 passes. Neighbours inside the footprint count too, so
            // a building cannot straddle such a step.
            const int64_t above = int64_t{grid.GetTile(x, y).elevation} + 1;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && grid.OnMap(x + dx, y + dy) && grid.GetTile(x + dx, y + dy).elevation == above)
                        ok = false;
        });
    } else if (rules.hill_mode == 3) {
        const Footprint f = FootprintOf(ECS::Data::Of(grid), unit);
        // The front corner is the footprint's highest x and highest y. With the corner at level 2,
        // the other tiles of that row and column may lie at 1 to 3; tiles behind them are not
        // compared.
        const int frontX = tx + f.maxX, frontY = ty + f.maxY;
        const int64_t base = grid.GetTile(frontX, frontY).elevation;
        ForEachFootprintTile(ECS::Data::Of(grid), unit, tx, ty, [&](int x, int y) {
            if ((x == frontX || y == frontY) && std::llabs(grid.GetTile(x, y).elevation - base) > 1) ok = false;
        });
    }
    return ok;
}

bool Overlaps(const Bounds& a, const Bounds& b) {
    // Strict on each side, so buildings may stand edge to edge: spans 2 to 4 and 4 to 6 do not
    // overlap, because 4 < 4 is false.
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// The whole ground test for builders at their site: terrain, side terrain and slope are not asked
// again. Expects the placed unit, since it does not map the unit itself.
bool OnMapAndFree(const Physics::Grid& grid, int32_t unit, int tx, int ty) {
    bool ok = true;
    ForEachFootprintTile(ECS::Data::Of(grid), unit, tx, ty, [&](int x, int y) { ok = ok && !grid.IsBlocked(x, y); });
    return ok;
}

} // namespace

bool CanPlace(const Physics::Grid& grid, int32_t unit, int tx, int ty) {
    const int32_t u = PlacedUnit(ECS::Data::Of(grid), unit);
    const Core::Rules::UnitRules* rules = ECS::Data::Of(grid).Unit(u);
    // Missing rules become restriction -1, which refuses each footprint tile visited below.
    const int32_t restriction = rules ? rules->terrain_restriction : -1;
    const std::vector<std::vector<int32_t>>& table = (*ECS::Data::Of(grid).rules).terrain_restrictions;
    bool ok = true;
    ForEachFootprintTile(ECS::Data::Of(grid), u, tx, ty, [&](int x, int y) {
        if (!ok) return;
        // IsBlocked is true off the map as well.
        const int32_t n = grid.IsBlocked(x, y) ? -1 : TerrainNumber(grid, x, y);
        if (n < 0 || restriction < 0 || static_cast<size_t>(restriction) >= table.size()) {
            ok = false;
            return;
        }
        const std::vector<int32_t>& row = table[static_cast<size_t>(restriction)];
        // The row is indexed by the tile's terrain number. A number past the row's end refuses,
        // and so does a value of exactly 50; 51 allows.
        ok = static_cast<size_t>(n) < row.size() && row[static_cast<size_t>(n)] > kAllowed;
    });
    if (!ok) return false;
    if (Named(rules->placement_terrain)) {
        if (!grid.OnMap(tx, ty) || !IsOneOf(TerrainNumber(grid, tx, ty), rules->placement_terrain)) return false;
        // With a placement terrain the box handed over is the centre tile alone, so just its four
        // direct neighbours can supply the side terrain, however large the footprint is.
        if (Named(rules->placement_side_terrain) &&
            !SideTerrainBeside(grid, tx, tx, ty, ty, rules->placement_side_terrain))
            return false;
    } else if (Named(rules->placement_side_terrain)) {
        const Footprint f = FootprintOf(ECS::Data::Of(grid), u);
        if (!SideTerrainBeside(grid, tx + f.minX, tx + f.maxX, ty + f.minY, ty + f.maxY, rules->placement_side_terrain))
            return false;
    }
    return SlopeAllows(grid, *rules, u, tx, ty);
}

int32_t CheckAboveGround(const Registry& registry, uint8_t player, int32_t unit, int tx, int ty, Ask ask,
                         Entity ignored) {
    const int32_t u = PlacedUnit(ECS::Data::Of(registry), unit);
    if (ask == Ask::Layout) {
        // One explored tile under the footprint is enough. Builders skip this question.
        bool explored = false;
        ForEachFootprintTile(ECS::Data::Of(registry), u, tx, ty, [&](int x, int y) { explored = explored || Vision::Explored(registry, player, x, y); });
        if (!explored) return kUnexplored;
    }
    const Bounds box = FootprintBounds(ECS::Data::Of(registry), {Core::Fixed32::FromInt(tx), Core::Fixed32::FromInt(ty)}, u);
    bool planned = false;
    registry.View<Components::Building, Components::Identity, Components::Transform, Components::Owner>().Each(
        [&](Entity e, const Components::Building& b, const Components::Identity& id, const Components::Transform& t,
            const Components::Owner& owner) {
            // Sites already held are left to the ground checks: they block grid tiles or, as
            // farms, are found by FarmOn. Without ignored, builders would find their own site
            // overlapping itself.
            if (planned || e == ignored || b.footprintHeld == 1) return;
            // The overlap first: most sites lie elsewhere, and a stance is a look-up in the world's context.
            if (!Overlaps(FootprintBounds(ECS::Data::Of(registry), t.position, id.unit), box)) return;
            // Stance 0 is needed in both directions. A site of a player who is an ally one way
            // only is passed over and does not refuse the placement.
            planned = owner.player == player || (Diplomacy::StanceOf(registry, player, owner.player) == 0 &&
                                                 Diplomacy::StanceOf(registry, owner.player, player) == 0);
        });
    if (planned) return kOverlapsPlanned;
    const Core::Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(u);
    Core::TerrainType ground{};
    // Returns before units are looked at, so a foreign unit does not stop such a farm. A class 49
    // unit without foundation ground goes on to the unit check.
    if (rules && rules->unit_class == kFarmClass && FoundationGround(ECS::Data::Of(registry), *rules, ground)) return kPlaceable;
    bool foreign = false;
    // The return value is dropped because the player's own, allied and nature's units do not
    // refuse a building; only foreign matters.
    UnitOn(registry, box, player, foreign);
    return foreign ? kForeignUnit : kPlaceable;
}

int32_t Check(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t unit, int tx, int ty, Ask ask,
              Entity ignored) {
    // CanPlace maps the unit to its placed unit itself, while OnMapAndFree and FootprintBounds
    // need it mapped beforehand.
    const bool ground = ask == Ask::Layout ? CanPlace(grid, unit, tx, ty) : OnMapAndFree(grid, PlacedUnit(ECS::Data::Of(registry), unit), tx, ty);
    if (!ground) return kBadGround;
    const Bounds box = FootprintBounds(ECS::Data::Of(registry), {Core::Fixed32::FromInt(tx), Core::Fixed32::FromInt(ty)}, PlacedUnit(ECS::Data::Of(registry), unit));
    if (FarmOn(registry, box, ignored)) return kBadGround;
    return CheckAboveGround(registry, player, unit, tx, ty, ask, ignored);
}

namespace {

// The tile column of an x on a map `columns` wide, held to the map.
int64_t ColumnOf(Core::Fixed32 x, int64_t columns) { return std::clamp<int64_t>(x.raw >> 32, 0, columns - 1); }

// Each list repeats the filter of its live counterpart: farms that of FarmOn, planned that of
// CheckAboveGround, foreign that of UnitOn. They must stay alike, or CheckLayout and Check give
// different codes.
void Gather(const Registry& registry, const Physics::Grid& grid, LayoutWorld& world) {
    const Data& data = ECS::Data::Of(registry);
    const uint8_t player = world.player;
    world.gathered = true;
    world.farms.clear();
    world.planned.clear();
    world.foreign.clear();
    registry.View<Components::Building, Components::Resource, Components::Identity, Components::Transform>().Each(
        [&](Entity, const Components::Building& b, const Components::Resource&, const Components::Identity& id,
            const Components::Transform& t) {
            // A farm neither begun nor finished is no farm yet; the next walk files it as a
            // planned site if it has an owner.
            if (b.footprintHeld == 0 && b.complete == 0) return;
            world.farms.push_back(FootprintBounds(data, t.position, id.unit));
        });
    registry.View<Components::Building, Components::Identity, Components::Transform, Components::Owner>().Each(
        [&](Entity, const Components::Building& b, const Components::Identity& id, const Components::Transform& t,
            const Components::Owner& owner) {
            if (b.footprintHeld == 1) return;
            if (owner.player != player && (Diplomacy::StanceOf(registry, player, owner.player) != 0 ||
                                           Diplomacy::StanceOf(registry, owner.player, player) != 0))
                return;
            world.planned.push_back(FootprintBounds(data, t.position, id.unit));
        });
    const int64_t width = std::max(1, grid.width);
    std::vector<LayoutWorld::Standing> found;
    registry.View<Components::Owner, Components::Animation, Components::Transform>().Each(
        [&](Entity e, const Components::Owner& owner, const Components::Animation&, const Components::Transform& t) {
            if (owner.player == player || owner.player == 0 || Diplomacy::Allied(registry, player, owner.player)) return;
            if (registry.Has<Components::Building>(e) || registry.Has<Components::Dying>(e) ||
                registry.Has<Components::Corpse>(e))
                return;
            found.push_back({t.position.x, t.position.y});
        });
    // A counting sort: counts go one slot late, so the running sum turns them into start
    // positions. Units in columns 2, 0, 2 on a map 4 wide count as {0, 1, 0, 2, 0} and sum to {0,
    // 1, 1, 3, 3}, so column 2 owns foreign[1] and foreign[2].
    std::vector<int32_t>& columns = world.columns;
    columns.assign(static_cast<size_t>(width) + 1, 0);
    for (const LayoutWorld::Standing& s : found) ++columns[static_cast<size_t>(ColumnOf(s.x, width)) + 1];
    for (size_t c = 1; c < columns.size(); ++c) columns[c] += columns[c - 1];
    world.foreign.resize(found.size());
    // A copy of the starts that moves on as units are placed, since columns itself must keep the
    // starts for the look-up.
    std::vector<int32_t> next(columns.begin(), columns.end() - 1);
    for (const LayoutWorld::Standing& s : found) world.foreign[static_cast<size_t>(next[static_cast<size_t>(ColumnOf(s.x, width))]++)] = s;
}

} // namespace

// The grid and exploration are read afresh at each call; only the three lists are remembered. They
// hold for world.player alone, so another player needs gathered cleared or a new LayoutWorld.
int32_t CheckLayout(const Registry& registry, const Physics::Grid& grid, LayoutWorld& world, int32_t unit, int tx, int ty) {
    if (!CanPlace(grid, unit, tx, ty)) return kBadGround;
    const Data& data = ECS::Data::Of(registry);
    const int32_t u = PlacedUnit(data, unit);
    const Bounds box = FootprintBounds(data, {Core::Fixed32::FromInt(tx), Core::Fixed32::FromInt(ty)}, u);
    if (!world.gathered) Gather(registry, grid, world);
    for (const Bounds& farm : world.farms)
        if (Overlaps(farm, box)) return kBadGround;
    bool explored = false;
    ForEachFootprintTile(data, u, tx, ty, [&](int x, int y) { explored = explored || Vision::Explored(registry, world.player, x, y); });
    if (!explored) return kUnexplored;
    for (const Bounds& site : world.planned)
        if (Overlaps(site, box)) return kOverlapsPlanned;
    const Core::Rules::UnitRules* rules = data.Unit(u);
    Core::TerrainType ground{};
    if (rules && rules->unit_class == kFarmClass && FoundationGround(data, *rules, ground)) return kPlaceable;
    // columns has one entry more than the map has columns, which gives back the width Gather filed
    // with.
    const int64_t width = static_cast<int64_t>(world.columns.size()) - 1;
    // The last column is included because a unit on the box's edge counts. A box from 3.0 to 5.0
    // visits columns 3, 4 and 5; a unit at 5.0 can match, and one at 5.2 is dropped by the exact
    // test below.
    for (int64_t c = ColumnOf(box.minX, width), last = ColumnOf(box.maxX, width); c <= last; ++c)
        for (int32_t i = world.columns[static_cast<size_t>(c)]; i < world.columns[static_cast<size_t>(c) + 1]; ++i) {
            const LayoutWorld::Standing& s = world.foreign[static_cast<size_t>(i)];
            if (s.x.raw >= box.minX.raw && s.x.raw <= box.maxX.raw && s.y.raw >= box.minY.raw && s.y.raw <= box.maxY.raw)
                return kForeignUnit;
        }
    return kPlaceable;
}

bool FarmOn(const Registry& registry, const Bounds& box, Entity ignored) {
    bool found = false;
    registry.View<Components::Building, Components::Resource, Components::Identity, Components::Transform>().Each(
        [&](Entity e, const Components::Building& b, const Components::Resource&, const Components::Identity& id,
            const Components::Transform& t) {
            // An unbegun farm is left to the planned-site check, which gives kOverlapsPlanned
            // rather than kBadGround.
            if (found || e == ignored || (b.footprintHeld == 0 && b.complete == 0)) return;
            found = Overlaps(FootprintBounds(ECS::Data::Of(registry), t.position, id.unit), box);
        });
    return found;
}

bool UnitOn(const Registry& registry, const Bounds& box, uint8_t player, bool& foreign) {
    foreign = false;
    bool found = false;
    registry.View<Components::Owner, Components::Animation, Components::Transform>().Each(
        [&](Entity e, const Components::Owner& owner, const Components::Animation&, const Components::Transform& t) {
            // The view cannot be left early, so later units are skipped here. found is already
            // true by then, as it is set before foreign.
            if (foreign) return;
            // The place first: nearly every unit stands outside the box.
            const Components::Vector2D p = t.position;
            // Edges count here, unlike in Overlaps: a unit exactly on the border stands in the
            // box.
            if (p.x < box.minX || p.x > box.maxX || p.y < box.minY || p.y > box.maxY) return;
            if (registry.Has<Components::Building>(e) || registry.Has<Components::Dying>(e) ||
                registry.Has<Components::Corpse>(e))
                return;
            found = true;
            if (owner.player != player && owner.player != 0 && !Diplomacy::Allied(registry, player, owner.player))
                foreign = true;
        });
    return found;
}

AsidePlan PlanStepAside(const Registry& registry, const Physics::Grid& grid, const Bounds& box) {
    // Units farther than 3 tiles from the box are not handed to the spot search as taken.
    const Core::Fixed32 near = Core::Fixed32::FromInt(3);
    std::vector<std::pair<Entity, Components::Vector2D>> inside;
    std::vector<Components::Vector2D> taken;
    registry.View<Components::Transform, Components::Animation>().Each(
        [&](Entity e, const Components::Transform& t, const Components::Animation&) {
            if (registry.Has<Components::Building>(e)) return;
            const Core::Fixed32 d = box.DistanceFrom(t.position);
            // Units inside do not go into taken, since they are about to leave their places.
            if (d.raw == 0) inside.emplace_back(e, t.position);
            else if (d <= near) taken.push_back(t.position);
        });
    AsidePlan plan;
    for (const auto& [e, at] : inside) {
        Pathfinding::ApproachRequest request;
        request.min = {box.minX, box.minY};
        request.max = {box.maxX, box.maxY};
        request.from = at;
        request.reach = Core::Fixed32::FromRaw(0x73333333);    // 0.45 tile
        request.spacing = Core::Fixed32::FromRaw(0x8ccccccc);  // 0.55 tile
        // Set anew for each unit, because the push_back below may move the vector's storage and
        // leave an older pointer dangling.
        request.taken = taken.empty() ? nullptr : taken.data();
        request.takenCount = taken.size();
        request.layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, e));
        const Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
        if (!spot.found) {
            plan.stuck.push_back(e);
            continue;
        }
        // Makes the next unit keep its spacing from this spot, so the order of inside affects who
        // gets which place.
        taken.push_back(spot.spot);
        plan.moves.emplace_back(e, spot.spot);
    }
    return plan;
}

void MoveAside(Registry& registry, const AsidePlan& plan) {
    // Works from the plan's own list, so components are removed without a registry walk under way.
    // The Path goes because it was made for the place the unit has just left.
    for (const auto& [e, spot] : plan.moves) {
        if (Components::Transform* t = registry.TryGet<Components::Transform>(e)) t->position = spot;
        registry.Remove<Components::Path>(e);
    }
}

void StepAside(Registry& registry, const Physics::Grid& grid, const Bounds& box) {
    // The plan is complete before the first position changes, so each unit's spot is judged
    // against the same starting positions.
    MoveAside(registry, PlanStepAside(registry, grid, box));
}

} // namespace ECS::Buildings
