// Drop sites: handing a load over by order, parts of a unit, which buildings take what, banking on
// going inside; no drop at a foundation; giving up when no drop site can be reached.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/FixedMath.h"
#include "core/GameSetup.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingService.h"
#include "sim/Players.h"
#include "sim/buildings/Placement.h"
#include "sim/combat/Garrisons.h"
#include "sim/match/Execute.h"
#include "sim/units/DropSites.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Verify {

namespace {

using namespace ECS::Components;

// Gives the stock with its fraction, which FixedMath comparisons below need. The calls use slot 0
// for food and slot 1 for wood, and a missing player reads as zero.
Core::Fixed32 ResourceOf(const ECS::Registry& r, int slot) {
    const ECS::Players::Player* p = ECS::Players::Find(r, 1);
    return p ? ECS::Players::Resource(*p, slot) : Core::Fixed32{};
}

// A load in hand and nothing else of one.
void Stage(ECS::Registry& r, ECS::Entity v, Core::ResourceType kind, int32_t amount, Core::Fixed32 part) {
    // Clears the other kinds first, so the load is of one kind alone. State, target and drop site
    // are left as they were, which means a staged villager goes on with whatever it was doing
    // until an order changes that.
    Worker* w = r.TryGet<Worker>(v);
    if (!w) return;
    w->carried = {};
    w->carried[static_cast<size_t>(kind)] = amount;
    w->kind = static_cast<uint8_t>(kind);
    w->gather_progress = part;
}

// A world without start positions yields tile (0, 0), so callers always get a usable pair.
std::pair<int, int> StartOfDropSites(const ECS::Simulation& world) {
    return world.starts.empty() ? std::pair<int, int>{0, 0} : world.starts[0];
}

// The first tile of the rows below the Town Center where the building may stand.
bool Below(const ECS::Simulation& world, int32_t unit, int tx, int ty, int& x, int& y) {
    // Searches sixteen rows, each two tiles wider than the one before. From (50, 50) it tries row
    // 54 from x 46 to 54, then row 55 from 45 to 55. On failure x and y keep their old values, so
    // the result must be tested before they are used.
    if (unit < 0) return false;
    for (int i = 0; i <= 15; ++i)
        for (int cx = tx - 4 - i; cx <= tx + 4 + i; ++cx)
            if (ECS::Buildings::CanPlace(world.grid, unit, cx, ty + 4 + i)) {
                x = cx;
                y = ty + 4 + i;
                return true;
            }
    return false;
}

// Takes one villager through a chain of hand-overs, each stage starting from what the last one
// left: wood cut and dropped by order, half a unit of food, Mills that refuse or accept, then
// going inside the Town Center and a tower. Moving a stage changes where the villager stands and
// what the later ones begin with.
std::string Dropoff(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const int32_t tcUnit = UnitId(world, "RTWC"), millUnit = UnitId(world, "MILL"), towerUnit = UnitId(world, "WCTW");
    const ECS::Entity home = Find(r, 1, tcUnit);
    const ECS::Entity v = FirstVillager(r, 1);
    ECS::Entity foreign = ECS::kNull;
    // The search stops at the first other player present, even if that player has no Town Center;
    // foreign is then kNull and the check fails just below.
    for (uint8_t p = 2; p <= 8; ++p)
        if (ECS::Players::Find(r, p)) {
            foreign = Find(r, p, tcUnit);
            break;
        }
    if (home == ECS::kNull || v == ECS::kNull || foreign == ECS::kNull) return "no Town Centers or villager";
    const Vector2D at = r.Get<Transform>(home).position;
    ECS::Entity tree = ECS::kNull;
    Core::Fixed32 best{};
    for (ECS::Entity e : r.View<Resource, Transform>()) {
        if (r.Get<Resource>(e).kind != static_cast<uint8_t>(Core::ResourceType::Wood)) continue;
        const Core::Fixed32 d = Shore::Apart(r.Get<Transform>(e).position, at);
        // The first tree is accepted whatever its distance, because best still holds zero and
        // nothing could be nearer than that.
        if (tree == ECS::kNull || d < best) {
            tree = e;
            best = d;
        }
    }
    // Looks the component up on each call, so the value is current after every step.
    auto wood = [&] { return r.Get<Worker>(v).carried[static_cast<size_t>(Core::ResourceType::Wood)]; };
    // Handled alone: what an order hands over is judged before any step runs.
    if (tree != ECS::kNull) Handle(world, Core::GatherCommand{ECS::RawOf(v), ECS::RawOf(tree), 1});
    // Stops as soon as three wood are in hand. The next test also wants the load below capacity,
    // so the order is tried on a part load.
    for (int step = 0; step < 5580 && wood() <= 2; ++step) world.Update(ECS::kStepMs);
    if (tree == ECS::kNull || wood() < 3 || wood() >= r.Get<Worker>(v).capacity)
        return "a villager did not cut a few wood to drop off";

    const int32_t w = wood();
    // Load and fraction are both read before the order, with no step in between, because the stock
    // is expected to rise by their sum.
    const Core::Fixed32 f = r.Get<Worker>(v).gather_progress;
    const Core::Fixed32 wood0 = ResourceOf(r, 1);
    Handle(world, Core::DropOffCommand{ECS::RawOf(v), ECS::RawOf(home), 1});
    for (int step = 0; step < 1860; ++step) {
        world.Update(ECS::kStepMs);
        // Leaves the loop on the step the load reaches zero, so the position noted next is the one
        // where the hand-over took place.
        if (wood() == 0) break;
    }
    const Vector2D stood = r.Get<Transform>(v).position;
    // These further steps give the villager time to wander off or go back to the tree; either
    // would show as a changed position, state or target.
    for (int step = 0; step < 186; ++step) world.Update(ECS::kStepMs);
    const Worker& after = r.Get<Worker>(v);
    if (wood() != 0) return "a villager sent to drop off never handed its load over";
    // The comparison is exact to the last bit. With 3 wood, 0.4 of a unit in progress and 200 in
    // stock, the stock must read 203.4, not 203 or 204.
    if (ResourceOf(r, 1).raw != (wood0 + Core::Fixed32::FromInt(w) + f).raw)
        return "a drop-off did not hand over the load and its part of a unit";
    // The fraction has already been paid into the stock, so keeping it in hand would count it
    // twice.
    if (after.gather_progress.raw != 0) return "a drop-off kept the part of a unit in hand";
    const Vector2D now = r.Get<Transform>(v).position;
    if (after.state != 0 || r.Valid(after.target) || now.x.raw != stood.x.raw || now.y.raw != stood.y.raw)
        return "a villager that dropped off by order did not stand";

    // No whole unit and a fraction of one half, since 0x80000000 is half of the 32-bit fraction's
    // range. Looking at the whole units alone would make this an empty load.
    Stage(r, v, Core::ResourceType::Food, 0, Core::Fixed32{0x80000000});
    const Core::Fixed32 food0 = ResourceOf(r, 0);
    if (!ECS::DropSites::Takes(r, v, home)) return "half a unit of food in hand is not taken at the Town Center";
    Handle(world, Core::DropOffCommand{ECS::RawOf(v), ECS::RawOf(home), 1});
    for (int step = 0; step < 620; ++step) world.Update(ECS::kStepMs);
    // Here the stock has to rise by exactly the half, with no rounding. Going inside a Town
    // Center, tested further down, rounds instead.
    if (ResourceOf(r, 0).raw != food0.raw + 0x80000000) return "half a unit of food was not dropped off";

    Stage(r, v, Core::ResourceType::Wood, 5, Core::Fixed32{});
    // Shifting by 32 drops the fraction of the position and leaves the tile, so 50.5 becomes tile
    // 50.
    const int tx = static_cast<int>(at.x.raw >> 32), ty = static_cast<int>(at.y.raw >> 32);
    int mx = 0, my = 0;
    ECS::Entity mill = ECS::kNull, site = ECS::kNull;
    // The last argument is true for a finished building and false for a foundation. The second
    // search runs after the first Mill is placed, so the two Mills do not share ground. Either one
    // is kNull if its search fails.
    if (Below(world, millUnit, tx, ty, mx, my)) mill = ECS::Buildings::Place(r, world.grid, millUnit, 1, mx, my, true);
    if (Below(world, millUnit, tx, ty, mx, my)) site = ECS::Buildings::Place(r, world.grid, millUnit, 1, mx, my, false);
    if (!r.Valid(mill) || !r.Valid(site)) return "no ground for the Mills";
    // The villager still holds the five wood staged above, so this refusal is about the kind of
    // load, not about empty hands. The Town Center test after it uses the same wood, leaving the
    // owner as the reason to refuse.
    if (ECS::DropSites::Takes(r, v, mill)) return "a Mill takes wood";
    if (ECS::DropSites::Takes(r, v, foreign)) return "another player's Town Center takes a drop-off";
    // With the same food in hand, the two Mills differ in being finished or not, so the pair of
    // tests isolates that.
    Stage(r, v, Core::ResourceType::Food, 5, Core::Fixed32{});
    if (ECS::DropSites::Takes(r, v, site)) return "a Mill not yet built takes food";
    if (!ECS::DropSites::Takes(r, v, mill)) return "a Mill does not take food";
    // The load goes back to wood and the refusal is now tried through a real order. State 3 is a
    // villager on its way to a drop site, and it is read before a step can change it.
    Stage(r, v, Core::ResourceType::Wood, 5, Core::Fixed32{});
    Handle(world, Core::DropOffCommand{ECS::RawOf(v), ECS::RawOf(mill), 1});
    if (r.Get<Worker>(v).state == 3) return "a villager was sent to drop wood off at a Mill";

    // The fraction is just under 0.6, so 2.6 food is in hand and 3 is expected in the stock.
    // Cutting the fraction off would give 2, and paying it exactly would give 2.6.
    Stage(r, v, Core::ResourceType::Food, 2, Core::Fixed32{0x99999999});
    const Core::Fixed32 food1 = ResourceOf(r, 0);
    // Puts the villager inside directly, without a walk, and the stock is read with no step run,
    // so the banking must happen on entry.
    ECS::Garrisons::PutInside(r, v, home);
    if (ResourceOf(r, 0).raw != (food1 + Core::Fixed32::FromInt(3)).raw)
        return "a villager going into the Town Center did not bank its load, rounded";
    // The villager has to come out again before it can be put into the tower, and the steps give
    // it time to do so.
    Handle(world, Core::UngarrisonCommand{ECS::RawOf(home), 1});
    for (int step = 0; step < 62; ++step) world.Update(ECS::kStepMs);

    int wx = 0, wy = 0;
    ECS::Entity tower = ECS::kNull;
    if (Below(world, towerUnit, tx, ty, wx, wy)) tower = ECS::Buildings::Place(r, world.grid, towerUnit, 1, wx, wy, true);
    if (!r.Has<Worker>(v)) return "a villager going into a tower banked its load";
    Stage(r, v, Core::ResourceType::Food, 4, Core::Fixed32{});
    const Core::Fixed32 food2 = ResourceOf(r, 0);
    if (!r.Valid(tower)) return "no ground for a tower";
    ECS::Garrisons::PutInside(r, v, tower);
    // Fetched again after the move, since the rule is about what the villager still holds inside:
    // the stock unchanged, the Worker still there and the four food in hand.
    const Worker* inside = r.TryGet<Worker>(v);
    if (ResourceOf(r, 0).raw != food2.raw || !inside || inside->carried[static_cast<size_t>(Core::ResourceType::Food)] != 4)
        return "a villager going into a tower banked its load";
    return "ok";
}

} // namespace

bool CheckDropoff() {
    auto world = std::make_unique<ECS::Simulation>();
    // This text stays if the game does not start, so the result line still has something to print.
    std::string message = "no Town Centers or villager";
    if (StartGame(*world, Core::DefaultSetup())) {
        world->Update(ECS::kStepMs);
        message = Dropoff(*world);
    }
    std::printf("dropoff=%s\n", message.c_str());
    return message == "ok";
}

// Sets a foundation close to a far-off tree, lets a villager cut there and follows it until it
// either picks a drop site or hands wood in. While message is null the setup is still good, and
// the later stages run on that condition.
bool CheckUnfinishedDrop() {
    auto owned = std::make_unique<ECS::Simulation>();
    ECS::Simulation& world = *owned;
    const char* message = nullptr;
    int delivered = 0;
    if (!StartGame(world, Core::DefaultSetup())) message = "no tree with room for a camp";
    ECS::Registry& r = world.registry;
    if (!message) {
        world.Update(ECS::kStepMs);
        const int32_t camp = UnitId(world, "SMIL");
        const auto [sx, sy] = StartOfDropSites(world);
        // Tries the nine by nine tiles around a tile, row by row, and takes the first where the
        // camp may stand. When the camp's unit is unknown, nothing fits.
        auto room = [&](int tx, int ty, int& ox, int& oy) {
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx)
                    if (camp >= 0 && ECS::Buildings::CanPlace(world.grid, camp, tx + dx, ty + dy)) {
                        ox = tx + dx;
                        oy = ty + dy;
                        return true;
                    }
            return false;
        };
        ECS::Entity tree = ECS::kNull;
        Core::Fixed32 best{};
        for (ECS::Entity e : r.View<Resource, Transform>()) {
            if (r.Get<Resource>(e).kind != static_cast<uint8_t>(Core::ResourceType::Wood)) continue;
            const Vector2D p = r.Get<Transform>(e).position;
            const Core::Fixed32 d = Shore::Apart(p, Centre(sx, sy));
            // Trees nearer than 12 tiles to the start are ruled out. The foundation goes within
            // four tiles of the tree on each axis, so it is much the nearer place to take wood to,
            // which is what makes it tempting. Among the rest, the nearest with room wins.
            if (d < Core::Fixed32::FromInt(12) || (tree != ECS::kNull && !(d < best))) continue;
            int ox = 0, oy = 0;
            if (!room(static_cast<int>(p.x.raw >> 32), static_cast<int>(p.y.raw >> 32), ox, oy)) continue;
            tree = e;
            best = d;
        }
        if (tree == ECS::kNull) message = "no tree with room for a camp";
        else {
            const Vector2D p = r.Get<Transform>(tree).position;
            int cx = 0, cy = 0;
            // Nothing has been placed since the tree was chosen, so the search succeeds again and
            // finds the same tile; its result needs no test.
            room(static_cast<int>(p.x.raw >> 32), static_cast<int>(p.y.raw >> 32), cx, cy);
            const ECS::Entity site = ECS::Buildings::Place(r, world.grid, camp, 1, cx, cy, false);
            const int32_t vm = UnitId(world, "VMBAS");
            // The villager starts one tile beside the tree, far from the start position.
            const ECS::Entity v =
                vm < 0 ? ECS::kNull
                       : ECS::ScenarioWorld::Place(r, world.grid, vm, 1, {p.x + Core::Fixed32::FromInt(1), p.y},
                                                   Core::Fixed32{}, 0);
            if (!r.Valid(site) || !r.Valid(v) || !r.Has<Worker>(v)) message = "the camp or the villager could not be placed";
            else {
                Handle(world, Core::GatherCommand{ECS::RawOf(v), ECS::RawOf(tree), 1});
                ECS::Entity drop = ECS::kNull;
                for (int step = 0; step < 7440; ++step) {
                    world.Update(ECS::kStepMs);
                    const Worker* w = r.Valid(v) ? r.TryGet<Worker>(v) : nullptr;
                    // Losing the villager ends the watch, and the verdict then rests on the last
                    // values read.
                    if (!w) break;
                    // Read after each step, so the choice of the foundation is caught when it is
                    // made and not just on arrival.
                    drop = w->drop_site;
                    delivered = w->delivered;
                    if (delivered > 0 || drop == site) break;
                }
                // The foundation is tested first, so a step that shows both a delivery and this
                // drop site still fails.
                if (drop == site) message = "a villager took its load to a foundation";
                else if (delivered <= 0) message = "the villager never handed its wood in";
                else message = "ok";
            }
        }
    }
    std::printf("unfinisheddrop=%s delivered=%d\n", message, delivered);
    return message == std::string_view("ok");
}

// Shuts a villager carrying ten wood inside a solid block of walls and expects it to go idle with
// its load intact, rather than search on without end.
bool CheckDropoffBeyond() {
    auto owned = std::make_unique<ECS::Simulation>();
    ECS::Simulation& world = *owned;
    const char* message = nullptr;
    if (!StartGame(world, Core::DefaultSetup())) message = "no villager";
    ECS::Registry& r = world.registry;
    const Physics::Grid& g = world.grid;
    if (!message) {
        world.Update(ECS::kStepMs);
        const ECS::Entity v = FirstVillager(r, 1);
        const auto [sx, sy] = StartOfDropSites(world);
        // Points from the start towards the middle of the map, where there is more ground to
        // search. On a map 120 wide, a start at x 30 gives 1 and one at x 90 gives -1.
        const int dirX = sx < g.width / 2 ? 1 : -1, dirY = sy < g.height / 2 ? 1 : -1;
        bool found = false;
        int cx = 0, cy = 0;
        // Moves 10 to 29 tiles out along x and, at each distance, up to as many along y. From (30,
        // 30) heading inward the first tries are (40, 30), (40, 31) and so on. The found flag in
        // the conditions ends both loops.
        for (int rr = 10; rr <= 29 && !found; ++rr)
            for (int i = 0; i <= rr && !found; ++i) {
                const int x = sx + dirX * rr, y = sy + dirY * i;
                // The seven by seven tiles around the candidate must all be passable land. OnMap
                // is tested first, so GetTile is not asked about a tile beyond the edge.
                bool open = true;
                for (int ty = y - 3; ty <= y + 3 && open; ++ty)
                    for (int tx = x - 3; tx <= x + 3 && open; ++tx)
                        open = g.OnMap(tx, ty) && g.GetTile(tx, ty).landPassable;
                if (open) {
                    found = true;
                    cx = x;
                    cy = y;
                }
            }
        if (v == ECS::kNull) message = "no villager";
        else if (!found) message = "no open ground for the palisade";
        else {
            const int32_t wall = UnitId(world, "WALL");
            // Fills the whole square, 49 pieces, not just its rim. The villager is set on the
            // middle tile afterwards, with three pieces on each side of it. The first piece that
            // fails sets the message, and the steps are then skipped.
            for (int ty = cy - 3; ty <= cy + 3; ++ty)
                for (int tx = cx - 3; tx <= cx + 3; ++tx) {
                    const ECS::Entity piece =
                        wall < 0 ? ECS::kNull : ECS::Buildings::Place(r, world.grid, wall, 1, tx, ty, true);
                    if (!r.Valid(piece) && !message) message = "no room for the palisade";
                }
            if (Transform* t = r.TryGet<Transform>(v)) {
                const Core::Fixed32 half{0x80000000};
                // Both positions are set together, so the jump leaves no distance between the last
                // place and the present one.
                t->position = t->previous = {Core::Fixed32::FromInt(cx) + half, Core::Fixed32::FromInt(cy) + half};
            }
            // An old path would still lead from where the villager stood before.
            r.Remove<Path>(v);
            if (Worker* w = r.TryGet<Worker>(v)) {
                // With target and drop site cleared and state 3 set, the villager has a load to
                // deliver and no place chosen, so it must look for one itself.
                w->target = ECS::kNull;
                w->drop_site = ECS::kNull;
                w->carried = {};
                w->carried[static_cast<size_t>(Core::ResourceType::Wood)] = 10;
                w->kind = static_cast<uint8_t>(Core::ResourceType::Wood);
                w->state = 3;
            }
            if (!message) {
                for (int step = 0; step < 124; ++step) world.Update(ECS::kStepMs);
                const Worker* w = r.Valid(v) ? r.TryGet<Worker>(v) : nullptr;
                // Giving up is state 0 within the 124 steps. The load is tested separately,
                // because dropping the wood would be a wrong way to become idle.
                if (!w || w->state != 0) message = "a villager with no way to any drop site kept looking for one";
                else if (w->carried[static_cast<size_t>(Core::ResourceType::Wood)] != 10)
                    message = "a villager with no way to any drop site lost its load";
                else message = "ok";
            }
        }
    }
    std::printf("dropoffbeyond=%s\n", message);
    return message == std::string_view("ok");
}

} // namespace Verify
