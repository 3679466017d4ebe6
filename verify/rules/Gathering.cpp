// Gathering: a villager's economy in nine stages, from one load carried home to the builders of a farm
// and a lumber camp going straight to work.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/ArtTables.h"
#include "core/FixedMath.h"
#include "core/GameSetup.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/Data.h"
#include "sim/EntityFacts.h"
#include "sim/Footprints.h"
#include "sim/Players.h"
#include "sim/Trees.h"
#include "sim/UnitService.h"
#include "sim/Villagers.h"
#include "sim/art/Animation.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Placement.h"
#include "sim/units/DropSites.h"
#include "sim/units/Selection.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;
namespace Anim = ECS::Systems::AnimationSystem;

// A player that cannot be found counts as holding zero, so callers comparing stock before and
// after see no gain instead of failing on a null player.
int64_t StockOf(const ECS::Registry& r, uint8_t player, Core::ResourceType kind) {
    const ECS::Players::Player* p = ECS::Players::Find(r, player);
    return p ? ECS::Players::Stock(*p, kind) : 0;
}

// The order goes in as a command, as a player's would, and does not write the worker's target
// directly. Callers then step the world and watch the Worker component for the result.
void Gather(ECS::Simulation& world, ECS::Entity worker, ECS::Entity target) {
    Give(world, Core::GatherCommand{ECS::RawOf(worker), ECS::RawOf(target), 1});
}

// One step's finding about a villager at work; null when nothing is wrong.
const char* AtWork(const ECS::Simulation& world, ECS::Entity v) {
    const ECS::Registry& r = world.registry;
    const Animation* a = r.TryGet<Animation>(v);
    // Get is used without a check, so the caller must already know that the villager is valid and
    // has a Worker. StageOne tests both right after each update.
    const Worker& w = r.Get<Worker>(v);
    if (!a || a->villagerJob == VillagerJob::Plain) return "gathering in the plain villager set";
    if (a->graphics[Anim::kWork] < 0 || a->frames[Anim::kWork] < 1) return "job set has no work animation";
    // A job set whose work entry repeats the idle graphic passes the range test above, yet the
    // villager would look as if he were standing still.
    if (a->graphics[Anim::kWork] == a->graphics[Anim::kIdle]) return "work animation is the standing graphic";
    if (!w.working) return "gathering without being at work";
    // A target that Felling reports as standing is exempt, so a different requested animation is
    // accepted until it is down.
    if (!ECS::Felling::Standing(r, w.target) && a->requested != Anim::kWork)
        return "at work but not playing the work animation";
    const Sprite* s = r.TryGet<Sprite>(v);
    // The requested animation and the sprite's art are separate pieces of state. A right request
    // with stale art on the sprite would otherwise pass unnoticed.
    if (!s || s->art != a->arts[Anim::kWork]) return "work animation chosen but not on the sprite";
    const int32_t shown = ECS::Villagers::DisplayUnit(r, v);
    if (shown == r.Get<Identity>(v).unit) return "interface still shows the plain villager while at work";
    if (world.data->art->GetUnitName(shown).empty()) return "job unit has no name to show";
    return nullptr;
}

// Checks the walk home and hands back the message it was given unless it has a finding of its own,
// so an earlier finding is never overwritten here. The villager must be valid and have a Worker.
const char* Carrying(const ECS::Simulation& world, ECS::Entity v, Core::ResourceType kind, bool& carried,
                     const char* message) {
    const ECS::Registry& r = world.registry;
    const Worker& w = r.Get<Worker>(v);
    if (w.carried[static_cast<size_t>(kind)] <= 0) return message;
    // Set before the message is looked at, so StageOne learns that a load was picked up even when
    // something has already gone wrong. It is never cleared, because the hands are empty again
    // after delivery.
    carried = true;
    // The carrying graphic is judged only on a loaded villager who has stopped working and is
    // walking. A loaded villager still at work should show the work animation instead.
    if (message || w.working || !ECS::Walking(r, v)) return message;
    const Animation* a = r.TryGet<Animation>(v);
    if (!a || a->graphics[Anim::kCarry] < 0 || a->frames[Anim::kCarry] < 1) return "job set has no carrying graphic";
    if (a->requested != Anim::kCarry) return "walking home loaded without the carrying graphic";
    return message;
}

// Sends the first villager to the nearest static resource and follows one trip until the stock
// rises. The villager is returned through the reference for StageFour and StageSeven. Success is
// the text "ok" here, while the later stages return null.
const char* StageOne(ECS::Simulation& world, ECS::Entity& villager) {
    ECS::Registry& r = world.registry;
    villager = FirstVillager(r, 1);
    if (villager == ECS::kNull) return "no villager";
    const Vector2D vp = r.Get<Transform>(villager).position;
    ECS::Entity resource = ECS::kNull;
    // The distances compared are squared tiles, so this start value equals about 31,600 tiles and
    // the first candidate always beats it on a map of ordinary size.
    float best = 1e9f;
    for (ECS::Entity e : r.View<Resource, Transform>()) {
        // Living map objects carry Health, as StageSix insists, so this leaves only static
        // resources to choose from.
        if (r.Has<Health>(e)) continue;
        const Vector2D p = r.Get<Transform>(e).position;
        const float dx = Tiles(p.x) - Tiles(vp.x), dy = Tiles(p.y) - Tiles(vp.y);
        // Squares are enough to rank candidates: an offset of 3 and 4 gives 25 and beats an offset
        // of 5 and 1, which gives 26.
        const float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            resource = e;
        }
    }
    if (resource == ECS::kNull) return "no resource on the map";
    const Core::ResourceType kind = static_cast<Core::ResourceType>(r.Get<Resource>(resource).kind);
    // Stock and resource amount are both read before the order is given, because every later test
    // is a comparison with these two values.
    const int64_t stock = StockOf(r, 1, kind);
    const int32_t amount = r.Get<Resource>(resource).amount;
    Gather(world, villager, resource);
    const char* message = nullptr;
    bool reached = false, carried = false;
    int64_t now = stock;
    // The count is an upper bound. The loop ends sooner when the stock rises, or when the villager
    // is gone or no longer a worker.
    for (int step = 0; step < 4000; ++step) {
        world.Update(ECS::kStepMs);
        if (!r.Valid(villager) || !r.Has<Worker>(villager)) break;
        if (r.Get<Worker>(villager).state == 2) {
            reached = true;
            // The latest finding at work replaces an earlier one, whereas Carrying keeps whatever
            // message it receives.
            if (const char* found = AtWork(world, villager)) message = found;
        }
        message = Carrying(world, villager, kind, carried, message);
        now = StockOf(r, 1, kind);
        if (now > stock) break;
    }
    // A resource that no longer exists counts as taken from, since it may have been used up. Only
    // one that is still there with its full amount fails.
    if (r.Valid(resource) && r.Get<Resource>(resource).amount >= amount) {
        if (message) return message;
        return reached ? "gathered without taking from the resource" : "villager never reached the resource";
    }
    // From here the tests follow the order of the trip, so the message names the earliest step
    // that did not happen: reaching, loading, then delivering.
    if (message) return message;
    if (!reached) return "villager never reached the resource";
    if (!carried) return "took nothing away";
    if (now <= stock) return "never delivered to a drop site";
    return "ok";
}

// Tests the drop site rules directly, with no villager walking and no time passing, so a failure
// here points at the rules or data and not at movement.
const char* StageTwo(const ECS::Simulation& world) {
    const ECS::Data& data = *world.data;
    const int32_t tc = UnitId(world, "RTWC"), mill = UnitId(world, "MILL"), camp = UnitId(world, "SMIL");
    if (tc < 0 || mill < 0 || camp < 0) return "drop site units are missing from the data";
    using Core::ResourceType;
    if (ECS::DropSites::Accepts(data, mill, ResourceType::Wood, -1)) return "a mill claims to accept wood";
    if (!ECS::DropSites::Accepts(data, camp, ResourceType::Wood, -1)) return "a lumber camp refuses wood";
    if (!ECS::DropSites::Accepts(data, tc, ResourceType::Wood, -1) ||
        !ECS::DropSites::Accepts(data, tc, ResourceType::Gold, -1))
        return "the town centre refuses a resource";
    // This worker is a local value that belongs to no entity. Its load is set by hand so that one
    // deposit can be tried with both an accepted and a refused resource.
    Worker w;
    w.carried[static_cast<size_t>(ResourceType::Wood)] = 10;
    w.carried[static_cast<size_t>(ResourceType::Gold)] = 5;
    // Deposit returns what it took and reduces the worker's load in place. The camp should take
    // the 10 wood and leave the 5 gold, and that leftover gold is what the town centre is then
    // offered, so the two calls must stay in this order.
    if (ECS::DropSites::Deposit(data, camp, w, nullptr) != 10) return "a lumber camp did not take the whole load of wood";
    if (w.carried[static_cast<size_t>(ResourceType::Wood)] != 0) return "wood stayed in hand after being accepted";
    if (w.carried[static_cast<size_t>(ResourceType::Gold)] != 5) return "a lumber camp swallowed gold it cannot accept";
    if (ECS::DropSites::Deposit(data, tc, w, nullptr) != 5 || w.carried[static_cast<size_t>(ResourceType::Gold)] != 0)
        return "the town centre did not take the remaining gold";
    return nullptr;
}

const char* StageThree(const ECS::Simulation& world) {
    const Core::ArtTables& art = *world.data->art;
    const int32_t farm = UnitId(world, "FARM"), house = UnitId(world, "HOUS"), tc = UnitId(world, "RTWC");
    // An id below zero becomes a null card instead of a table lookup, so the single test below
    // covers both an unknown unit name and a missing card.
    const auto* f = farm < 0 ? nullptr : art.GetUnitInterface(farm);
    const auto* h = house < 0 ? nullptr : art.GetUnitInterface(house);
    const auto* t = tc < 0 ? nullptr : art.GetUnitInterface(tc);
    if (!f || !h || !t) return "farm, house or town centre is missing from the data";
    // Zero in the first store entry is a real value that marks food, while the house must show -1,
    // meaning it stores nothing. Treating zero as empty would break this distinction.
    if (f->stores[0] != 0) return "a farm holds no food";
    if (f->stores[1] != 175) return "a farm does not hold the civ's farm food amount";
    if (h->stores[0] != -1) return "a house looks like a gatherable resource";
    if (h->headroom != 5 || t->headroom != 5) return "a house or town centre does not house five";
    return nullptr;
}

// Counts player 1's entities of the given unit whose position falls on the tile. The shift by 32
// drops the fraction of a fixed-point coordinate, so 12.5 becomes 12. Returning a count lets
// StageFour demand exactly one dead farm, not merely some.
int DeadFarms(const ECS::Simulation& world, int32_t dead, int x, int y) {
    const ECS::Registry& r = world.registry;
    int n = 0;
    for (ECS::Entity e : r.View<Identity, Owner, Transform>()) {
        const Vector2D p = r.Get<Transform>(e).position;
        if (r.Get<Identity>(e).unit == dead && r.Get<Owner>(e).player == 1 && p.x.raw >> 32 == x && p.y.raw >> 32 == y)
            ++n;
    }
    return n;
}

// Takes one farm through its whole life on the same tile: site, half built, finished, exhausted,
// then rebuilt over its remains. Each step starts from the state the previous one left, so they
// cannot be reordered.
const char* StageFour(ECS::Simulation& world, ECS::Entity villager) {
    ECS::Registry& r = world.registry;
    const int32_t farm = UnitId(world, "FARM");
    if (farm < 0 || !r.Valid(villager)) return "a farm could not be placed";
    const Vector2D vp = r.Get<Transform>(villager).position;
    // The farm goes six tiles away on both axes, so a villager on tile 40, 30 gives a farm at 46,
    // 24.
    const int x = static_cast<int>(vp.x.raw >> 32) + 6, y = static_cast<int>(vp.y.raw >> 32) - 6;
    ECS::Entity site = ECS::Buildings::Place(r, world.grid, farm, 1, x, y, false);
    if (!r.Valid(site)) return "a farm could not be placed";
    // True only if the whole footprint has the given terrain. The map test comes before the tile
    // read, so a footprint reaching off the map gives false without reading outside the grid.
    auto ground = [&](Core::TerrainType t) {
        bool all = true;
        ECS::Buildings::ForEachFootprintTile(*world.data, farm, x, y, [&](int fx, int fy) {
            all = all && world.grid.OnMap(fx, fy) && world.grid.GetTile(fx, fy).terrain == t;
        });
        return all;
    };
    using Core::TerrainType;
    if (!ground(TerrainType::FarmBuild1)) return "a farm site did not lay its first stage of farmland";
    // This raw value is half of 2 to the power 32, so progress becomes exactly 0.5. The update
    // that follows lets the simulation react to it and change the ground.
    r.Get<Building>(site).progress = Core::Fixed32{0x80000000};
    world.Update(ECS::kStepMs);
    if (!r.Valid(site)) return "a half-built farm's ground did not move on a stage";
    if (!ground(TerrainType::FarmBuild2)) return "a half-built farm's ground did not move on a stage";
    ECS::Buildings::Complete(r, world.grid, site);
    const ECS::Players::Player* p = ECS::Players::Find(r, 1);
    // The expected food comes from the player's own value, not from the 175 that StageThree reads
    // off the card. Without a player it is -1, which no proper farm amount equals.
    const int32_t expected = p ? static_cast<int32_t>(ECS::Players::Resource(*p, 36).Whole()) : -1;
    if (!ground(TerrainType::Farm)) return "a finished farm's crop did not come up";
    const Resource* food = r.TryGet<Resource>(site);
    if (!food || food->amount != expected) return "a farm does not hold the player's farm food amount";
    // Exhausting the farm must end the entity itself, not just empty it. The handle is dead
    // afterwards, so the following checks use the tile coordinates.
    ECS::Resources::Exhaust(r, world.grid, site);
    if (r.Valid(site)) return "an exhausted farm is still standing";
    if (!ground(TerrainType::FarmDead)) return "an exhausted farm did not leave its field harvested";
    const Core::Rules::UnitRules* rules = world.data->Unit(farm);
    const int32_t dead = rules ? rules->dead_unit : -1;
    if (DeadFarms(world, dead, x, y) != 1) return "an exhausted farm left no dead farm of its owner's to rebuild";
    // The same tile is used on purpose: the placement must succeed although a dead farm lies
    // there, and must also remove it, which the count of zero confirms.
    const ECS::Entity again = ECS::Buildings::Place(r, world.grid, farm, 1, x, y, false);
    if (!r.Valid(again)) return "a farm could not be rebuilt on its dead farm";
    if (DeadFarms(world, dead, x, y) != 0) return "a farm rebuilt on its dead farm left the dead farm";
    // The rebuilt farm was only needed for the test and is removed so that it does not stay in the
    // world shared with the later stages.
    ECS::Buildings::Destroy(r, world.grid, again, false);
    return nullptr;
}

// Exhausts a tree directly, without a villager, and checks that its tile opens to walkers.
const char* StageFive(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const Physics::Grid& g = world.grid;
    // A position off the map counts as blocked, which also keeps the tile read within the grid.
    auto blocked = [&](Vector2D p) {
        const int x = static_cast<int>(p.x.raw >> 32), y = static_cast<int>(p.y.raw >> 32);
        return !g.OnMap(x, y) || !g.GetTile(x, y).landPassable;
    };
    ECS::Entity tree = ECS::kNull;
    for (ECS::Entity e : r.View<Resource, Transform>())
        if (r.Get<Resource>(e).kind == static_cast<uint8_t>(Core::ResourceType::Wood) &&
            blocked(r.Get<Transform>(e).position)) {
            tree = e;
            break;
        }
    if (tree == ECS::kNull) return "no tree blocking its tile to fell";
    // The position is copied before the tree is exhausted, because the entity may no longer be
    // there to ask afterwards.
    const Vector2D p = r.Get<Transform>(tree).position;
    ECS::Resources::Exhaust(r, world.grid, tree);
    if (blocked(p)) return "a felled tree still blocks its tile";
    return nullptr;
}

// Checks every selectable resource against its interface card, then selects one of them to see
// that it can be inspected but not commanded.
const char* StageSix(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const Core::ArtTables& art = *world.data->art;
    bool any = false, living = false;
    ECS::Entity clicked = ECS::kNull;
    for (ECS::Entity e : r.View<Resource, Identity, Selectable>()) {
        const auto* card = art.GetUnitInterface(r.Get<Identity>(e).unit);
        if (!card || card->name.empty()) return "a map object has no name to show";
        if (r.Get<Resource>(e).amount < 1) return "a map object holds nothing";
        const bool alive = card->unit_type == 70 && card->hp > 0;
        // Hit points are checked in both directions: a living object must have them and a static
        // one must not. StageOne depends on this when it skips resources with Health.
        if (alive && !r.Has<Health>(e)) return "a living map object has no hit points";
        if (!alive && r.Has<Health>(e)) return "a static map object was given hit points";
        if (r.Get<Selectable>(e).holdsGround > 0) return "a map object would be caught by a selection box";
        if (!any) clicked = e;
        any = true;
        living = living || alive;
    }
    if (!any) return "no map object is selectable at all";
    if (!living) return "no living map object was found";
    // Exactly one entity ends up selected. Units are cleared as well, since one left selected
    // could be what the panel or the orders answer for.
    for (ECS::Entity e : r.View<Selectable>()) r.Get<Selectable>(e).selected = e == clicked ? 1 : 0;
    const char* message = nullptr;
    if (ECS::Selection::Inspected(r, 1) != clicked) message = "a clicked map object is not what the panel describes";
    else if (ECS::Selection::Commanded(r, 1) != ECS::kNull) message = "a map object can be given orders";
    // The selection is cleared whether or not a test failed, which is why the message is held back
    // instead of being returned at once.
    for (ECS::Entity e : r.View<Selectable>()) r.Get<Selectable>(e).selected = 0;
    return message;
}

// Repeats the gathering trip on a finished farm, using the villager from StageOne to choose the
// farmer.
const char* StageSeven(ECS::Simulation& world, ECS::Entity first) {
    ECS::Registry& r = world.registry;
    const int32_t farmUnit = UnitId(world, "FARM");
    const ECS::Entity farmer = FirstVillager(r, 1, first);
    int vx = 0, vy = 0;
    if (farmer != ECS::kNull) {
        vx = TileOf(r.Get<Transform>(farmer).position.x);
        vy = TileOf(r.Get<Transform>(farmer).position.y);
    }
    ECS::Entity farm = ECS::kNull;
    // Each pass tries one row, d tiles further along y, and widens it as it goes: 5 columns at
    // distance 2 and 23 at distance 11. The inner break ends only the row; the farm test in the
    // outer loop ends the search.
    for (int d = 2; d <= 11 && farm == ECS::kNull && farmUnit >= 0; ++d)
        for (int x = vx - d; x <= vx + d; ++x)
            if (ECS::Buildings::CanPlace(world.grid, farmUnit, x, vy + d)) {
                // Placed already complete, unlike the site in StageFour, so that the farmer can
                // gather at once with nothing to build.
                farm = ECS::Buildings::Place(r, world.grid, farmUnit, 1, x, vy + d, true);
                break;
            }
    if (!r.Valid(farm) || farmer == ECS::kNull) return "no villager or ground to try a farm";
    const int64_t food = StockOf(r, 1, Core::ResourceType::Food);
    const int32_t amount = r.Has<Resource>(farm) ? r.Get<Resource>(farm).amount : 0;
    Gather(world, farmer, farm);
    bool started = false;
    for (int step = 0; step < 5625; ++step) {
        world.Update(ECS::kStepMs);
        // Remembered once seen, because the farmer leaves this state to carry the food home before
        // the loop ends.
        if (r.Valid(farmer) && r.Has<Worker>(farmer) && r.Get<Worker>(farmer).state == 2) started = true;
        if (StockOf(r, 1, Core::ResourceType::Food) > food) break;
    }
    if (!started) return "a farmer never started work on a farm";
    if (!r.Valid(farm) || !r.Has<Resource>(farm) || r.Get<Resource>(farm).amount >= amount)
        return "a farmer took nothing from the farm";
    if (StockOf(r, 1, Core::ResourceType::Food) <= food) return "a farmer never brought food home";
    return nullptr;
}

// Checks that a lumberjack carries on by himself. He is put beside an almost empty tree that has
// other trees around it, and must move to one of those without a second order.
const char* StageEight(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const Physics::Grid& g = world.grid;
    ECS::Entity tree = ECS::kNull;
    int standX = 0, standY = 0;
    for (ECS::Entity e : r.View<Resource, Transform>()) {
        if (r.Get<Resource>(e).kind != static_cast<uint8_t>(Core::ResourceType::Wood)) continue;
        const int tx = TileOf(r.Get<Transform>(e).position.x), ty = TileOf(r.Get<Transform>(e).position.y);
        int trees = 0;
        bool stand = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || !g.OnMap(tx + dx, ty + dy)) continue;
                const Physics::Tile& t = g.GetTile(tx + dx, ty + dy);
                if (t.tree) ++trees;
                // The first free neighbour is kept as the standing place. These coordinates may be
                // left over from a rejected tree, but a tree is accepted only after setting them
                // itself, so they fit the chosen one.
                if (t.landPassable && !stand) {
                    stand = true;
                    standX = tx + dx;
                    standY = ty + dy;
                }
            }
        // At least two neighbouring tree tiles ensure that wood is close by when this tree falls.
        // A free tile is needed as well, or nobody could stand next to it.
        if (trees >= 2 && stand) {
            tree = e;
            break;
        }
    }
    ECS::Entity jack = ECS::kNull;
    for (ECS::Entity e : r.View<Worker, Transform, Owner>())
        if (r.Get<Owner>(e).player == 1 && r.Get<Worker>(e).state == 0) jack = e;
    if (tree == ECS::kNull || jack == ECS::kNull) return "no forest tree or idle villager to try the next tree";
    const Vector2D at = r.Get<Transform>(tree).position;
    // Only two units are left, so the tree runs out quickly and the steps are spent on what
    // happens next.
    r.Get<Resource>(tree).amount = 2;
    Transform& t = r.Get<Transform>(jack);
    // Both positions are set together so that the jump does not look like movement between two
    // steps. The old path is then dropped, or it could lead him away from the tree.
    t.position = t.previous = Centre(standX, standY);
    r.Remove<Path>(jack);
    Gather(world, jack, tree);
    ECS::Entity next = ECS::kNull;
    bool started = false, idle = false;
    for (int step = 0; step < 3750; ++step) {
        world.Update(ECS::kStepMs);
        // While the original tree still holds wood, his choice of target is of no interest. These
        // steps still count towards the limit.
        if (r.Valid(tree) && r.Has<Resource>(tree) && r.Get<Resource>(tree).amount > 0) continue;
        if (!r.Valid(jack) || !r.Has<Worker>(jack)) break;
        const Worker& w = r.Get<Worker>(jack);
        if (r.Valid(w.target) && w.target != tree) next = w.target;
        // Choosing a new target is not enough: he must also be at work on it. If the loop ends
        // before that, next is set but started is not, which gives a message of its own.
        if (w.state == 2 && next != ECS::kNull && w.target == next) {
            started = true;
            break;
        }
        if (w.state == 0) {
            idle = true;
            break;
        }
    }
    if (r.Valid(tree) && r.Has<Resource>(tree) && r.Get<Resource>(tree).amount >= 1)
        return "a lumberjack never cut down its tree";
    if (idle || next == ECS::kNull || !r.Valid(next)) return "a lumberjack stood idle when its tree fell, with the forest beside it";
    const Resource* res = r.TryGet<Resource>(next);
    if (!res || res->kind != static_cast<uint8_t>(Core::ResourceType::Wood) || !r.Has<Worker>(jack) ||
        r.Get<Worker>(jack).job != static_cast<uint8_t>(VillagerJob::Lumberjack))
        return "a lumberjack went on to something other than a tree";
    // The raw limit is 4 times 2 to the power 32, or 4 tiles. The next tree may be 3.5 tiles from
    // the old one, but not 4.25.
    if (Shore::Apart(at, r.Get<Transform>(next).position).raw > 0x400000000) return "a lumberjack went on to a tree beyond its search radius";
    if (!started) return "a lumberjack never started on the next tree";
    return nullptr;
}

// Runs in a fresh world, so farms, stock and idle villagers left by the earlier stages cannot
// affect it. It checks that villagers share out farms, then that the builders of a farm and of a
// lumber camp start working there unasked.
const char* StageNine() {
    auto owned = std::make_unique<ECS::Simulation>();
    ECS::Simulation& world = *owned;
    if (!StartGame(world, Core::DefaultSetup())) return "no villagers or ground for the farms";
    ECS::Registry& r = world.registry;
    const int32_t farm = UnitId(world, "FARM"), camp = UnitId(world, "SMIL"), mill = UnitId(world, "MILL");
    std::vector<ECS::Entity> crew;
    for (ECS::Entity e : r.View<Worker, Owner>())
        if (r.Get<Owner>(e).player == 1) crew.push_back(e);
    // Sorting by raw id fixes who is crew 0, 1, 2 and 3 whatever order the view yields, so the
    // roles below stay the same from run to run.
    std::sort(crew.begin(), crew.end(), [](ECS::Entity a, ECS::Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); });
    const int sx = world.starts.empty() ? 0 : world.starts[0].first, sy = world.starts.empty() ? 0 : world.starts[0].second;
    ECS::Entity a = ECS::kNull, b = ECS::kNull;
    int ax = 0, ay = 0;
    for (int d = 4; d <= 13 && a == ECS::kNull && farm >= 0; ++d)
        for (int x = sx - d; x <= sx + d; ++x)
            if (ECS::Buildings::CanPlace(world.grid, farm, x, sy + d) &&
                ECS::Buildings::CanPlace(world.grid, farm, x + 3, sy + d)) {
                a = ECS::Buildings::Place(r, world.grid, farm, 1, x, sy + d, true);
                b = ECS::Buildings::Place(r, world.grid, farm, 1, x + 3, sy + d, true);
                ax = x;
                ay = sy + d;
                break;
            }
    if (crew.size() < 3 || !r.Valid(a) || !r.Valid(b)) return "no villagers or ground for the farms";
    Gather(world, crew[0], a);
    // Both villagers are sent to the same farm on purpose. The second farm is never named in an
    // order, so a villager can end there only by choosing it.
    Gather(world, crew[1], a);
    // This loop has no early exit, so the targets are read once both villagers have had time to
    // settle.
    for (int step = 0; step < 3750; ++step) world.Update(ECS::kStepMs);
    auto targetOf = [&](ECS::Entity e) {
        const Worker* w = r.TryGet<Worker>(e);
        return w ? w->target : ECS::kNull;
    };
    const ECS::Entity t0 = targetOf(crew[0]), t1 = targetOf(crew[1]);
    // Either villager may be the one who moves over; what matters is that the two farms have one
    // each.
    if (!((t0 == a && t1 == b) || (t0 == b && t1 == a))) return "two villagers sent at one farm did not end on two farms";

    bool siteFound = false;
    int fx = 0, fy = 0;
    for (int i = 0; i <= 11 && !siteFound; ++i)
        for (int x = ax - 4 - i; x <= ax + 4 + i; ++x)
            if (ECS::Buildings::CanPlace(world.grid, farm, x, ay - 4 - i)) {
                siteFound = true;
                fx = x;
                fy = ay - 4 - i;
                break;
            }
    // Extra wood keeps the build orders below from failing for lack of stock.
    if (ECS::Players::Player* p = ECS::Players::Find(r, 1)) ECS::Players::AddStock(*p, Core::ResourceType::Wood, 500);
    bool milled = false;
    for (int j = 0; j <= 13 && !milled && mill >= 0; ++j)
        for (int y = sy - 6 - j; y <= sy + 6 + j; ++y)
            if (ECS::Buildings::CanPlace(world.grid, mill, sx - 6 - j, y)) {
                const ECS::Entity m = ECS::Buildings::Place(r, world.grid, mill, 1, sx - 6 - j, y, false);
                if (r.Valid(m)) ECS::Buildings::Complete(r, world.grid, m);
                milled = true;
                break;
            }
    bool farming = false;
    if (siteFound) {
        Give(world, Core::BuildCommand{ECS::RawOf(crew[2]), farm, fx, fy, 1});
        for (int step = 0; step < 7500 && !farming; ++step) {
            world.Update(ECS::kStepMs);
            const Worker* w = r.TryGet<Worker>(crew[2]);
            // No gather order was given to this villager, so being at work as a farmer on a
            // building can only follow from the build order.
            farming = w && w->state == 2 && r.Valid(w->target) && r.Has<Building>(w->target) &&
                      w->job == static_cast<uint8_t>(VillagerJob::Farmer);
        }
    }
    if (!siteFound) return "no ground for a farm to build";
    if (!farming) return "a farm's builder did not farm it";

    // Pairs sort by squared distance first and raw id second, so the nearest trees come first and
    // equal distances are always settled the same way.
    std::vector<std::pair<int64_t, uint32_t>> trees;
    for (ECS::Entity e : r.View<Resource, Transform>()) {
        if (r.Get<Resource>(e).kind != static_cast<uint8_t>(Core::ResourceType::Wood)) continue;
        const int64_t dx = TileOf(r.Get<Transform>(e).position.x) - sx, dy = TileOf(r.Get<Transform>(e).position.y) - sy;
        trees.emplace_back(dx * dx + dy * dy, ECS::RawOf(e));
    }
    std::sort(trees.begin(), trees.end());
    bool spotFound = false;
    int cx = 0, cy = 0;
    for (const auto& [d, raw] : trees) {
        // Trees closer than six tiles to the start are passed over: an offset of 5 and 3 gives 34
        // and is skipped, while 6 and 0 gives 36 and is used. A missing camp unit skips every
        // tree, so it is reported as no ground.
        if (d < 36 || spotFound || camp < 0) continue;
        const Vector2D p = r.Get<Transform>(ECS::EntityFromRaw(raw)).position;
        const int tx = TileOf(p.x), ty = TileOf(p.y);
        for (int dy = -3; dy <= 3 && !spotFound; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                // Leaves out the tree's own tile and the four that share an edge with it. A
                // diagonal neighbour has a sum of 2 and is allowed.
                if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) <= 1) continue;
                if (ECS::Buildings::CanPlace(world.grid, camp, tx + dx, ty + dy)) {
                    spotFound = true;
                    cx = tx + dx;
                    cy = ty + dy;
                    break;
                }
            }
    }
    // The fourth villager is used if there is one, otherwise the first. The third is left alone
    // because he is farming by now, and the earlier size check guarantees that the first exists.
    const ECS::Entity builder = crew.size() >= 4 ? crew[3] : crew[0];
    bool cutting = false;
    if (spotFound) {
        Give(world, Core::BuildCommand{ECS::RawOf(builder), camp, cx, cy, 1});
        for (int step = 0; step < 15000 && !cutting; ++step) {
            world.Update(ECS::kStepMs);
            const Worker* w = r.TryGet<Worker>(builder);
            // State 1 is accepted here as well as 2, so this is looser than the farm test. The job
            // and a valid target must still show that he has turned to wood.
            cutting = w && r.Valid(w->target) && w->job == static_cast<uint8_t>(VillagerJob::Lumberjack) &&
                      (w->state == 1 || w->state == 2);
        }
    }
    if (!spotFound) return "no ground beside a forest for a Lumber Camp";
    if (!cutting) return "a Lumber Camp's builder did not cut the forest beside it";
    return nullptr;
}

// Stages one to eight run in order on one shared world and inherit its changes, and the first
// failure ends the run. The returned messages are string literals, so they stay valid after the
// world is destroyed.
const char* Gathering() {
    auto owned = std::make_unique<ECS::Simulation>();
    ECS::Simulation& world = *owned;
    if (!StartGame(world, Core::DefaultSetup())) return "no villager";
    ECS::Entity villager = ECS::kNull;
    const char* message = StageOne(world, villager);
    // Comparing through a string view compares the text. Comparing the two pointers would depend
    // on whether equal literals share storage.
    if (message != std::string_view("ok")) return message;
    if (const char* m = StageTwo(world)) return m;
    if (const char* m = StageThree(world)) return m;
    if (const char* m = StageFour(world, villager)) return m;
    if (const char* m = StageFive(world)) return m;
    if (const char* m = StageSix(world)) return m;
    if (const char* m = StageSeven(world, villager)) return m;
    if (const char* m = StageEight(world)) return m;
    if (const char* m = StageNine()) return m;
    return "ok";
}

} // namespace

// Prints the result on a single line in either case, and returns true only for the exact text
// "ok".
bool CheckGathering() {
    const char* message = Gathering();
    std::printf("gathering=%s\n", message);
    return message == std::string_view("ok");
}

} // namespace Verify
