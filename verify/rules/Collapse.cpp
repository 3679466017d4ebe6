// Collapse, building over stumps and town-centre ground: a destroyed House falls at once in its dying
// graphic; a stump may be built over and goes, a felled tree holding wood may not; a Town Center's
// back is closed to walking and its open ground is walked onto.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/ArtTables.h"
#include "core/GameSetup.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/Data.h"
#include "sim/Footprints.h"
#include "sim/Players.h"
#include "sim/Trees.h"
#include "sim/UnitService.h"
#include "sim/buildings/Placement.h"
#include "sim/units/Felling.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

namespace Verify {

namespace {

using namespace ECS::Components;

// Corpses (a tree's stump among them) whose position lies on the tile.
int CorpsesAt(const ECS::Registry& r, int x, int y) {
    int n = 0;
    for (ECS::Entity e : r.View<Corpse, Transform>()) {
        const Vector2D p = r.Get<Transform>(e).position;
        if (TileOf(p.x) == x && TileOf(p.y) == y) ++n;
    }
    return n;
}

// Places a House for player 1 on the first spot that takes one, kills it through the mortality
// code and follows what is left. Returns "ok" or the first rule that failed.
const char* Collapse(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    world.Update(ECS::kStepMs);
    const int32_t house = UnitId(world, "HOUS");
    const Core::Rules::UnitRules* rules = house < 0 ? nullptr : ECS::Players::UnitOf(r, 1, house);
    ECS::Entity placed = ECS::kNull;
    // The inner break leaves just the row, so the outer condition tests placed too; otherwise the
    // next row would put down a second House.
    for (int y = 30; y <= 87 && placed == ECS::kNull && house >= 0; y += 3)
        for (int x = 30; x <= 87; x += 3)
            if (ECS::Buildings::CanPlace(world.grid, house, x, y)) {
                placed = ECS::Buildings::Place(r, world.grid, house, 1, x, y, true);
                break;
            }
    if (!r.Valid(placed) || !rules || rules->dying_graphic < 0) return "no House to destroy";
    // Taken before the kill, because the fall is recognised afterwards by this graphic alone.
    const int32_t dying = rules->dying_graphic;
    ECS::Mortality::Kill(r, world.grid, placed);
    ECS::Entity fall = ECS::kNull;
    // No update runs between the kill and this search, so the falling entity must already exist
    // when Kill returns, and the House's own handle must already be dead.
    for (ECS::Entity e : r.View<Animation, Dying>())
        if (r.Get<Animation>(e).graphics[0] == dying) {
            fall = e;
            break;
        }
    if (r.Valid(placed)) return "a destroyed House still stands";
    if (fall == ECS::kNull) return "a destroyed House did not fall in its dying graphic";
    // The fall is a passing entity: after these 310 steps it must have removed itself.
    for (int step = 0; step < 310; ++step) world.Update(ECS::kStepMs);
    if (r.Valid(fall)) return "a House's fall went on playing";
    return "ok";
}

// Sets two oaks in a clear 9 x 9 block, one used up and one merely felled, and asks whether a
// House may go over either.
const char* BuildOverStump(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Physics::Grid& g = world.grid;
    const int32_t house = UnitId(world, "HOUS"), oak = UnitId(world, "FOAK");
    int bx = 0, by = 0;
    // The size test comes first because the search bounds subtract 9; a map 8 tiles wide would
    // give an upper bound of -1.
    if (g.width <= 8 || g.height <= 8 || !OpenBlock(g, 9, 9, 0, g.height - 9, 0, g.width - 9, bx, by))
        return "no open ground";
    // The middle of the block. With bx = 40 the middle is 44 and the oaks stand at 42 and 46, both
    // inside the block.
    const int x = bx + 4, y = by + 4;
    const ECS::Entity spent = oak < 0 ? ECS::kNull : ECS::ScenarioWorld::Place(r, g, oak, 0, Centre(x - 2, y), Core::Fixed32{}, 0);
    const ECS::Entity felled = oak < 0 ? ECS::kNull : ECS::ScenarioWorld::Place(r, g, oak, 0, Centre(x + 2, y), Core::Fixed32{}, 0);
    if (r.Valid(felled)) ECS::Felling::Fell(r, felled);
    if (r.Valid(spent)) ECS::Resources::Exhaust(r, g, spent);
    if (CorpsesAt(r, x - 2, y) != 1) return "a used-up tree leaves no stump";
    // A missing House id passes by here and is caught by the next test.
    if (house >= 0 && ECS::Buildings::CanPlace(g, house, x + 2, y))
        return "a house can be placed over a felled tree still holding wood";
    if (house < 0 || !ECS::Buildings::CanPlace(g, house, x - 2, y)) return "a house cannot be placed over a stump";
    ECS::Buildings::Place(r, g, house, 1, x - 2, y, false);
    // Nothing is updated after Place, so laying the house must itself clear the stump.
    if (CorpsesAt(r, x - 2, y) != 0) return "a house laid over a stump leaves the stump";
    return "ok";
}

// Result of the Town Center check, printed whole by CheckTownCenterGround. The message goes to a
// %s, so it must be set before printing.
struct Ground {
    const char* message = nullptr;
    // Footprint tiles counted as walkable ground and as closed back; both must be above zero to
    // pass.
    int open = 0, back = 0;
    // Distance in tiles between the villager and its goal at the end; stays 0 when a check fails
    // before the walk.
    double off = 0;
};

// Sorts the Town Center's footprint into back and open tiles using its annexes, compares both with
// the grid, then walks a villager onto an open tile.
Ground TownCenterGround(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Physics::Grid& g = world.grid;
    Ground out;
    const int32_t tcUnit = UnitId(world, "RTWC");
    const Core::Rules::UnitRules* rules = tcUnit < 0 ? nullptr : world.data->Unit(tcUnit);
    ECS::Entity tc = ECS::kNull;
    for (ECS::Entity e : r.View<Building, Identity, Owner>())
        if (r.Get<Identity>(e).unit == tcUnit && r.Get<Owner>(e).player == 1) {
            tc = e;
            break;
        }
    if (tc == ECS::kNull || !rules || !r.Has<Transform>(tc)) {
        out.message = "no Town Center";
        return out;
    }
    const Vector2D at = r.Get<Transform>(tc).position;
    const int tx = TileOf(at.x), ty = TileOf(at.y);
    // A set, so a tile covered by two annexes is held once. Annexes without obstruction are left
    // out, which makes their tiles open ground.
    std::set<std::pair<int32_t, int32_t>> backSet;
    for (int i = 0; i < Core::Rules::kMaxAnnexes; ++i) {
        const Core::Rules::UnitAnnex& annex = rules->annexes[static_cast<size_t>(i)];
        const Core::Rules::UnitRules* part = annex.unit < 0 ? nullptr : world.data->Unit(annex.unit);
        if (!part || part->obstruction == 0) continue;
        // The annex offset is turned as it is applied: x takes dy and y loses dx. For a center at
        // (50, 50), dx 1 and dy 2 give (52, 49).
        const Vector2D point{at.x + annex.dy, at.y - annex.dx};
        ECS::Buildings::ForEachFootprintTile(*world.data, annex.unit, TileOf(point.x), TileOf(point.y),
                                             [&](int fx, int fy) { backSet.insert({fx, fy}); });
    }
    const char* message = nullptr;
    // Picks the open tile with the largest x + y as the villager's goal. The strict comparison
    // keeps the first met on a tie, so (11, 11) does not replace (10, 12).
    int64_t bestSum = -1;
    int targetX = tx, targetY = ty;
    ECS::Buildings::ForEachFootprintTile(*world.data, tcUnit, tx, ty, [&](int fx, int fy) {
        const bool walkable = g.OnMap(fx, fy) && g.GetTile(fx, fy).landPassable;
        // Open and back tiles alike must be blocked for building, whatever walking allows. A later
        // bad tile overwrites the message, so the last fault found is the one reported.
        if (!g.IsBlocked(fx, fy)) message = "a Town Center's ground can be built on";
        if (backSet.count({fx, fy})) {
            ++out.back;
            if (walkable) message = "units walk through a Town Center's back";
        } else {
            ++out.open;
            if (!walkable) message = "units are kept off a Town Center's open ground";
            if (int64_t{fx} + fy > bestSum) {
                bestSum = int64_t{fx} + fy;
                targetX = fx;
                targetY = fy;
            }
        }
    });
    if (message) {
        out.message = message;
        return out;
    }
    if (out.back == 0 || out.open == 0) {
        out.message = "the dat gives a Town Center no open ground";
        return out;
    }
    const int32_t house = UnitId(world, "HOUS");
    if (house >= 0 && ECS::Buildings::CanPlace(g, house, targetX, targetY)) {
        out.message = "a house can be placed on a Town Center";
        return out;
    }
    const ECS::Entity v = FirstVillager(r, 1);
    if (v == ECS::kNull) {
        out.message = "no villager";
        return out;
    }
    const Vector2D goal = Centre(targetX, targetY);
    Give(world, Core::MoveCommand{ECS::RawOf(v), goal.x, goal.y, 1});
    // A fixed number of steps for the walk; the position is read once, at the end.
    for (int step = 0; step < 2480; ++step) world.Update(ECS::kStepMs);
    if (const Transform* t = r.TryGet<Transform>(v)) {
        // Tile centres lie on whole coordinates, so the plain difference is the offset. Ending at
        // (52.3, 48.3) for tile (52, 48) is about 0.42 off and within the half tile allowed.
        const double dx = static_cast<double>(Tiles(t->position.x)) - targetX;
        const double dy = static_cast<double>(Tiles(t->position.y)) - targetY;
        out.off = std::sqrt(dx * dx + dy * dy);
    }
    out.message = out.off > 0.5 ? "a villager sent onto a Town Center's open ground stops short" : "ok";
    return out;
}

} // namespace

// Runs in a game of its own. The result is compared as a string_view because comparing two char
// pointers would compare addresses, not text.
bool CheckCollapse() {
    auto world = std::make_unique<ECS::Simulation>();
    const char* message = StartGame(*world, Core::DefaultSetup()) ? Collapse(*world) : "no House to destroy";
    std::printf("collapse=%s\n", message);
    return message == std::string_view("ok");
}

bool CheckBuildOverStump() {
    auto world = std::make_unique<ECS::Simulation>();
    const char* message = StartGame(*world, Core::DefaultSetup()) ? BuildOverStump(*world) : "no open ground";
    std::printf("buildstump=%s\n", message);
    return message == std::string_view("ok");
}

bool CheckTownCenterGround() {
    auto world = std::make_unique<ECS::Simulation>();
    Ground ground;
    // Stands as the result if the game does not start, and keeps the printed message from being
    // null.
    ground.message = "no Town Center";
    if (StartGame(*world, Core::DefaultSetup())) ground = TownCenterGround(*world);
    std::printf("tcground=%s open=%d back=%d off=%.2f\n", ground.message, ground.open, ground.back, ground.off);
    return ground.message == std::string_view("ok");
}

} // namespace Verify
