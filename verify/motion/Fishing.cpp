// Fishing: a Dock on the first island's shore and nowhere else, a fishing ship launched onto the water
// at the data's price, its catch fished at the data's rate and landed, a fish trap that only ships lay
// and that holds the civilisation's food; then two identical computer games on the islands, which must
// build Docks, land catches and keep equal digests.
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"

#include "ai/brain/Census.h"
#include "core/ArtTables.h"
#include "core/GameSetup.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/buildings/Placement.h"
#include "sim/match/Execute.h"
#include "sim/world/Digest.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;
using Core::Fixed32;
using ECS::Entity;

// The class numbers are matched against a unit's unit_class and a task's ClassID, the action
// number against a task's ActionType.
constexpr int kTreeClassFishing = 15, kFishClass = 5, kGatherAction = 5;
// Two values of Worker::state. The stages below also test bare numbers: 0 must still hold after a
// refused order, and 1 or 2 passes for a ship that went back to its fish.
constexpr int kWorking = 2, kCarrying = 3;
constexpr int kFishTrapFoodSlot = 88;
// The computer games' minute: kept a little short of the game's own 3,750 steps.
constexpr int kGameMinuteTicks = 3720, kGameMinutes = 25;

// Steps the world until the unit has worked a load: the ticks it spent working, from its first tick at
// work to its first on the way to a drop site; -1 when it never worked or is gone.
int WorkUntilLoaded(ECS::Simulation& world, Entity unit, int max) {
    // -1 stands for "no working tick seen yet". A unit that is already carrying when the count
    // begins is therefore not taken for loaded: it must first be seen at work.
    int count = -1;
    for (int steps = 0; steps < max;) {
        world.Update(ECS::kStepMs);
        const ECS::Registry& r = world.registry;
        if (!r.Valid(unit) || !r.Has<Worker>(unit)) return -1;
        const Worker& w = r.Get<Worker>(unit);
        // States 1, 1, 2, 2, 2, 3 on successive ticks give 3. Ticks in other states between two
        // spells of work are passed over without resetting the count.
        if (w.state == kWorking) count = count == -1 ? 1 : count + 1;
        else if (w.state == kCarrying && count != -1) return count;
        ++steps;
    }
    // When max runs out in the middle of a load this is the count so far, not -1, so callers must
    // judge the load or the rate as well as the sign.
    return count;
}

// Every entity of the unit that has an owner, any owner, in view order.
std::vector<Entity> UnitsOf(const ECS::Registry& r, int32_t unit) {
    std::vector<Entity> out;
    for (Entity e : r.View<Identity, Owner>())
        if (r.Get<Identity>(e).unit == unit) out.push_back(e);
    return out;
}

int Round(Fixed32 c) { return TileOf(c); }
// Layer 0 is the land layer that OnLand asks about, so a sea of 0 must not reach the grid, and a
// negative one would wrap in the cast to eight bits. Both answer false.
bool OnSeaFishing(const ECS::Simulation& world, int sea, int x, int y) {
    return sea > 0 && world.grid.Passable(static_cast<uint8_t>(sea), x, y);
}
bool OnLand(const ECS::Simulation& world, int x, int y) { return world.grid.Passable(0, x, y); }
// A ship lost or out of the world counts as off the water too.
bool ShipAshore(const ECS::Simulation& world, int sea, Entity ship) {
    // Valid is asked first, so a dead handle never reaches the component lookup.
    const Transform* t = world.registry.Valid(ship) ? world.registry.TryGet<Transform>(ship) : nullptr;
    if (!t) return true;
    const Vector2D at = t->position;
    return !OnSeaFishing(world, sea, Round(at.x), Round(at.y));
}

// Reads player 1 alone, the side all of the first world's stages play; a missing player counts as
// an empty stock.
int64_t StockOfFishing(const ECS::Registry& r, Core::ResourceType kind) {
    const ECS::Players::Player* p = ECS::Players::Find(r, 1);
    return p ? ECS::Players::Stock(*p, kind) : 0;
}

// The work value of the last gathering task that matches; 1.0 when none does.
Fixed32 FishingRate(const Core::Rules::UnitRules& ship) {
    Fixed32 rate = Fixed32::FromInt(1);
    for (int i = 0; i < ship.task_count && i < static_cast<int>(ship.tasks.size()); ++i) {
        const Core::Rules::UnitTask& t = ship.tasks[static_cast<size_t>(i)];
        // A negative UnitID marks a task aimed at a class instead of one unit. The loop does not
        // stop at a match, so a later task overrides an earlier one.
        if (t.ActionType == kGatherAction && t.UnitID < 0 && t.ClassID == kFishClass) rate = t.WorkValue1;
    }
    return rate;
}
Fixed32 TrapRate(const Core::Rules::UnitRules& ship, int32_t trap, int32_t trapClass) {
    Fixed32 rate = Fixed32::FromInt(1);
    for (int i = 0; i < ship.task_count && i < static_cast<int>(ship.tasks.size()); ++i) {
        const Core::Rules::UnitTask& t = ship.tasks[static_cast<size_t>(i)];
        if (t.ActionType != kGatherAction) continue;
        // A task fits by naming the trap itself or its class. The ClassID >= 0 test matters when
        // trapClass is -1 for unknown rules: without it a task with no class would match. The last
        // fit wins, and 1.0 stands when there is none.
        if (t.UnitID == trap || (t.UnitID < 0 && t.ClassID >= 0 && t.ClassID == trapClass)) rate = t.WorkValue1;
    }
    return rate;
}

// Whether n working ticks are within a tenth of the time a load takes at the rate.
bool AtRate(const Core::Rules::UnitRules& ship, Fixed32 rate, int n) {
    // Units of load per second: the task's rate scaled by the ship's own work rate.
    const Fixed32 R = rate * ship.work_rate;
    // Guards the division below; a rate of zero or less can never fill a load, so no count of
    // ticks matches it.
    if (R.raw <= 0) return false;
    // Raw values carry 32 fraction bits. Shifting the load by 64 before dividing by a raw rate
    // leaves 32 of them in the quotient, and the shifted load needs more than 64 bits.
    const __int128 T = (static_cast<__int128>(ship.carry) << 64) / R.raw;  // seconds, raw
    // A tick lasts 16 ms. A load of 15 at 0.5 a second takes 30 seconds, which is 1875 ticks.
    const __int128 E = T * 1000 / 16;                                       // ticks, raw
    const __int128 N = static_cast<__int128>(n) << 32;
    // Multiplied out so that no fraction is lost. For 1875 expected ticks the bounds are 1687.5
    // and 2062.5, so 1688 to 2062 pass.
    return 9 * E <= 10 * N && 10 * N <= 11 * E;
}

// -1 means the data has no such unit. CheckFishing gives up without a dock, ship or trap, while a
// missing house merely skips the house stage.
struct IdsFishing {
    int32_t dock = -1, ship = -1, trap = -1, house = -1;
};

// The first tile of the rings round the start that takes a Dock whose seaward corner is on the shore.
Entity DockOnShore(ECS::Simulation& world, const IdsFishing& id, int sea, int x0, int y0) {
    // Ring 0 is the start tile itself, and the search widens to ring 40 before it gives up.
    for (int j = 0; j <= 40; ++j)
        for (int y = y0 - j; y <= y0 + j; ++y) {
            const bool whole = y == y0 - j || y == y0 + j;
            // The top and bottom rows are walked tile by tile, the rows between only at their two
            // ends. Ring 2 thus visits 5 + 5 + 3 * 2 = 16 tiles, none of them twice.
            for (int x = x0 - j; x <= x0 + j; x += whole || j == 0 ? 1 : 2 * j) {
                if (!ECS::Buildings::CanPlace(world.grid, id.dock, x, y)) continue;
                // OnMap comes first so that the two layer lookups are not made off the map. The
                // corner must be passable on land and not by ship.
                if (!world.grid.OnMap(x + 2, y + 2) || !OnLand(world, x + 2, y + 2) || OnSeaFishing(world, sea, x + 2, y + 2))
                    continue;
                // Place has the last word: if it returns null although CanPlace agreed, the search
                // goes on to the next tile.
                const Entity d = ECS::Buildings::Place(world.registry, world.grid, id.dock, 1, x, y, true);
                if (d != ECS::kNull) return d;
            }
        }
    return ECS::kNull;
}

// Null means both trial placements were refused; any other result is the verdict to report. It
// asks CanPlace only, so the world is left unchanged.
const char* OpenWaterRefuses(ECS::Simulation& world, const IdsFishing& id, int sea, int x0, int y0) {
    const Physics::Grid& g = world.grid;
    // The test for open water spans five tiles each way, so a map of four or fewer has no centre
    // to try.
    if (g.width <= 4 || g.height <= 4) return "Islands has no open water to try a dock on";
    const Core::ArtTables& art = *world.data->art;
    // Terrain numbers index the art table, so one beyond its end is treated as not water instead
    // of being read.
    auto water = [&](int tx, int ty) {
        const size_t t = static_cast<size_t>(g.GetTile(tx, ty).terrain);
        return t < art.terrain_art.size() && art.terrain_art[t].map_script_number == 1;
    };
    // All 25 tiles round the centre must be passable by ship and not on land, which keeps the
    // trial clear of any shore. At least one of the inner nine must also have water terrain.
    auto open = [&](int cx, int cy) {
        for (int ty = cy - 2; ty <= cy + 2; ++ty)
            for (int tx = cx - 2; tx <= cx + 2; ++tx)
                if (!OnSeaFishing(world, sea, tx, ty) || OnLand(world, tx, ty)) return false;
        for (int ty = cy - 1; ty <= cy + 1; ++ty)
            for (int tx = cx - 1; tx <= cx + 1; ++tx)
                if (water(tx, ty)) return true;
        return false;
    };
    // Starting at 2 and stopping at size - 3 keeps the centre's two-tile reach on the map. The
    // first open centre decides the result; later ones are not tried.
    for (int y = 2; y <= g.height - 3; ++y)
        for (int x = 2; x <= g.width - 3; ++x) {
            if (!open(x, y)) continue;
            if (ECS::Buildings::CanPlace(g, id.dock, x, y)) return "a dock may be placed out at sea";
            if (ECS::Buildings::CanPlace(g, id.dock, x0 + 4, y0 + 4)) return "a dock may be placed on dry land";
            return nullptr;
        }
    // Finding nowhere to try counts as a failure, so the stage cannot pass without having tested
    // anything.
    return "Islands has no open water to try a dock on";
}

Entity Launch(ECS::Simulation& world, const IdsFishing& id, const Core::Rules::UnitRules& rules, Entity dock) {
    // Ships that exist before the order are remembered, so that only a new one is returned as
    // launched.
    const std::vector<Entity> before = UnitsOf(world.registry, id.ship);
    Give(world, Core::TrainCommand{ECS::RawOf(dock), id.ship, 1, {}});
    if (rules.train_time <= -5) return ECS::kNull;
    // 62 ticks of 16 ms make just under a second, and five seconds are added as slack. A training
    // time of 40 gives 45 * 62 = 2790 ticks.
    const int limit = (rules.train_time + 5) * 62;
    for (int i = 0; i < limit; ++i) {
        world.Update(ECS::kStepMs);
        const ECS::Registry& r = world.registry;
        for (Entity e : r.View<Identity, Owner>()) {
            if (r.Get<Identity>(e).unit != id.ship || r.Get<Owner>(e).player != 1) continue;
            bool old = false;
            for (Entity b : before) old = old || b == e;
            if (!old) return e;
        }
    }
    return ECS::kNull;
}

int32_t Price(const Core::Rules::UnitRules& rules) {
    int32_t price = 0;
    for (int i = 0; i < rules.cost_count && i < static_cast<int>(rules.costs.size()); ++i) {
        const Core::Rules::Cost& c = rules.costs[static_cast<size_t>(i)];
        // Only costs in resource 1 that are marked as paid are summed. FirstWorld compares the
        // result with the drop in wood.
        if (c.resource == 1 && c.paid) price += c.amount;
    }
    return price;
}

// Nearest tree by distance, first met on a tie; null when none.
Entity NearestTree(const ECS::Simulation& world, Vector2D from) {
    const ECS::Registry& r = world.registry;
    Entity best = ECS::kNull;
    Fixed32 bestD{0};
    for (Entity e : r.View<Identity, Transform, Resource>()) {
        const Core::Rules::UnitRules* u = world.data->Unit(r.Get<Identity>(e).unit);
        if (!u || u->unit_class != kTreeClassFishing) continue;
        const Fixed32 d = Shore::Apart(r.Get<Transform>(e).position, from);
        // bestD means nothing until best is set, hence the null test before the comparison.
        if (best == ECS::kNull || d < bestD) {
            best = e;
            bestD = d;
        }
    }
    return best;
}

// Asks for the Transform without checking, so the entity must be alive and have one.
Vector2D WhereFishing(const ECS::Registry& r, Entity e) { return r.Get<Transform>(e).position; }

// The first world's stages, from the Dock to the fish trap worked; "ok" when all passed.
const char* FirstWorld(ECS::Simulation& world, const IdsFishing& id, const Core::Rules::UnitRules& rules) {
    // The stages share one world and build on each other: the dock launches the ship, the ship's
    // catch is landed at the dock, and the trap is sought near the dock and laid by the same ship.
    // The first failure ends the run, and its text is the verdict.
    ECS::Registry& r = world.registry;
    const int sea = Shore::Sea(world);
    if (world.starts.empty()) return "no shore on the first island takes a dock";
    const int x0 = world.starts[0].first, y0 = world.starts[0].second;

    const Entity dock = DockOnShore(world, id, sea, x0, y0);
    if (dock == ECS::kNull) return "no shore on the first island takes a dock";
    if (const char* why = OpenWaterRefuses(world, id, sea, x0, y0)) return why;

    // Must be read before Launch. The check after it wants an exact difference: 200 wood and a
    // price of 75 must leave 125, so any other change in wood during training would fail it too.
    const int64_t woodBefore = StockOfFishing(r, Core::ResourceType::Wood);
    const Entity ship = Launch(world, id, rules, dock);
    if (ship == ECS::kNull) return "the dock never launched its fishing ship";
    if (woodBefore - Price(rules) != StockOfFishing(r, Core::ResourceType::Wood))
        return "the fishing ship was not charged the dat's price";
    if (ShipAshore(world, sea, ship)) return "the fishing ship was launched onto the land";
    if (!r.Has<Worker>(ship)) return "a fishing ship cannot work";

    // With no tree on the map this stage is skipped, not failed.
    if (const Entity tree = NearestTree(world, WhereFishing(r, ship)); tree != ECS::kNull) {
        // Handled alone: the handler's answer to a ship sent at a tree is judged at once.
        Handle(world, Core::GatherCommand{ECS::RawOf(ship), ECS::RawOf(tree), 1});
        const Worker& w = r.Get<Worker>(ship);
        if (w.state != 0 || w.target == tree) return "a fishing ship was sent to fell a tree";
    }

    const Entity fish = Shore::NearestOfClass(world, ship, kFishClass, WhereFishing(r, ship));
    if (fish == ECS::kNull) return "no fish the fishing ship can reach";
    if (!r.Has<Resource>(fish) || r.Get<Resource>(fish).kind != static_cast<uint8_t>(Core::ResourceType::Food))
        return "the fish hold no food";

    // Both amounts are taken before the order, since the checks on the catch and on the landing
    // measure against them.
    const int32_t fishLeft = r.Get<Resource>(fish).amount;
    const int64_t foodBefore = StockOfFishing(r, Core::ResourceType::Food);
    Give(world, Core::GatherCommand{ECS::RawOf(ship), ECS::RawOf(fish), 1});
    // 7440 ticks are two of the 3720-tick minutes, covering the voyage to the fish as well as the
    // work.
    const int n = WorkUntilLoaded(world, ship, 7440);
    if (n < 0) return "the fishing ship never reached the fish";
    const size_t food = static_cast<size_t>(Core::ResourceType::Food);
    // Judged on the very tick the ship turns to carrying, while the load is still aboard.
    if (r.Get<Worker>(ship).carried[food] != rules.carry) return "the fishing ship did not carry the dat's load";
    // The fish must survive and have lost exactly one load: 200 with a load of 15 must now read
    // 185.
    if (!r.Valid(fish) || !r.Has<Resource>(fish) || r.Get<Resource>(fish).amount != fishLeft - rules.carry)
        return "the catch did not come out of the fish";
    if (!AtRate(rules, FishingRate(rules), n)) return "the fishing ship did not fish at the dat's rate";

    bool landed = false;
    // The ship's position is tested on every tick of the way home, so even a brief crossing of
    // land is caught.
    for (int i = 0; i < 7440 && !landed; ++i) {
        world.Update(ECS::kStepMs);
        if (ShipAshore(world, sea, ship)) return "the fishing ship sailed onto the land";
        // At least one load more than before, not exactly one, so other food coming in does not
        // spoil the check.
        landed = StockOfFishing(r, Core::ResourceType::Food) >= foodBefore + rules.carry;
    }
    if (!landed) return "the catch was never landed at the dock";
    // A ship without a Worker reads as state 0 and so fails here as well.
    if (const uint8_t s = r.Has<Worker>(ship) ? r.Get<Worker>(ship).state : 0; s != 1 && s != 2)
        return "the fishing ship did not go back to the fish";

    const Vector2D dockAt = WhereFishing(r, dock);
    const int dx = Round(dockAt.x), dy = Round(dockAt.y);
    int tx = 0, ty = 0;
    if (!Shore::NearestSpot(world.grid, id.trap, dx + 4, dy + 4, 12, tx, ty)) return "no water near the dock takes a fish trap";
    // The ship has to sail to this spot to build, so a place that merely accepts the trap is not
    // enough.
    if (!OnSeaFishing(world, sea, tx, ty)) return "a fish trap was placed where no ship can sail";

    {
        // Stock and trap count are noted before the order; a refusal must leave both as they were,
        // so a villager may neither lay the trap nor pay for it.
        const int64_t wood = StockOfFishing(r, Core::ResourceType::Wood);
        const size_t traps = UnitsOf(r, id.trap).size();
        Entity villager = ECS::kNull;
        // own_unit of -1 tells villagers from ships. The loop keeps the last match, and if there
        // is none the stage is skipped.
        for (Entity e : r.View<Worker, Owner, Identity>())
            if (r.Get<Owner>(e).player == 1 && r.Get<Worker>(e).own_unit == -1) villager = e;
        if (villager != ECS::kNull) {
            Give(world, Core::BuildCommand{ECS::RawOf(villager), id.trap, tx, ty, 1});
            // One step gives the order its chance to take effect before the counts are compared.
            world.Update(ECS::kStepMs);
            if (UnitsOf(r, id.trap).size() != traps || StockOfFishing(r, Core::ResourceType::Wood) != wood)
                return "a villager was let build a fish trap";
        }
    }
    // Skipped when the data has no house or no spot for one is found near the dock.
    if (int hx = 0, hy = 0; id.house >= 0 && Shore::NearestSpot(world.grid, id.house, dx, dy, 20, hx, hy)) {
        const size_t houses = UnitsOf(r, id.house).size();
        Give(world, Core::BuildCommand{ECS::RawOf(ship), id.house, hx, hy, 1});
        world.Update(ECS::kStepMs);
        if (UnitsOf(r, id.house).size() != houses) return "a fishing ship was let build a house";
    }

    Give(world, Core::BuildCommand{ECS::RawOf(ship), id.trap, tx, ty, 1});
    Entity trap = ECS::kNull;
    // 5580 ticks are one and a half of the 3720-tick minutes, for sailing there and building.
    for (int i = 0; i < 5580; ++i) {
        world.Update(ECS::kStepMs);
        const std::vector<Entity> traps = UnitsOf(r, id.trap);
        // The list is fetched anew after each step, and its last entry is taken as the trap. Null
        // after the loop means none stands, while an unfinished one gets its own message below.
        trap = traps.empty() ? ECS::kNull : traps.back();
        if (trap != ECS::kNull && r.Has<Building>(trap) && r.Get<Building>(trap).complete) break;
    }
    if (trap == ECS::kNull) return "the fishing ship never laid a fish trap";
    if (!r.Has<Building>(trap) || !r.Get<Building>(trap).complete) return "the fish trap was never finished";

    const ECS::Players::Player* p1 = ECS::Players::Find(r, 1);
    // The player's own resource slot is the measure, so civilisation bonuses held there are
    // included. A missing player gives 0, which the test for a positive amount then fails.
    const int64_t trapFood = p1 ? ECS::Players::Resource(*p1, kFishTrapFoodSlot).Whole() : 0;
    if (!r.Has<Resource>(trap) || r.Get<Resource>(trap).amount != trapFood)
        return "the fish trap does not hold the civ's fish trap food";
    if (trapFood <= 0) return "the civ has no fish trap food";
    const Vector2D trapAt = WhereFishing(r, trap);
    if (world.grid.GetTile(Round(trapAt.x), Round(trapAt.y)).terrain == Core::TerrainType::FarmBuild1)
        return "the fish trap laid farmland on the water";

    if (!r.Valid(ship) || !r.Has<Worker>(ship)) return "the fishing ship never worked its fish trap";
    Worker& hold = r.Get<Worker>(ship);
    // AtRate assumes a full load from nothing, so the hold and the part-done progress are cleared
    // first. With 5 of 15 already aboard the work would take two thirds of the time and fall
    // outside the tenth allowed.
    hold.carried[food] = 0;
    hold.gather_progress = Fixed32{0};
    Give(world, Core::GatherCommand{ECS::RawOf(ship), ECS::RawOf(trap), 1});
    // The limit is two and a half of the 3720-tick minutes. A ship that began but did not fill its
    // hold in that time goes on to the rate check with its partial count.
    const int m = WorkUntilLoaded(world, ship, 9300);
    if (m < 0) return "the fishing ship never worked its fish trap";
    const Core::Rules::UnitRules* trapRules = world.data->Unit(id.trap);
    // Without rules for the trap the class is -1, and then only a task naming the trap itself can
    // match.
    if (!AtRate(rules, TrapRate(rules, id.trap, trapRules ? trapRules->unit_class : -1), m))
        return "the fish trap was not worked at the dat's rate";
    return "ok";
}

// What the two computer games saw of each computer player's fishing.
struct Fleet {
    // Indexed by player number, so entry 0 stays unused. The flags are never cleared once set.
    std::array<bool, 3> dock{}, fished{};
    std::array<int, 3> landed{};
    // Food aboard at the previous tick, by ship slot, for WatchFishing to see a hold go empty.
    std::array<std::array<int32_t, 64>, 3> carried{};
};

// Has to run after every step of the watched game: a landing shows only as the difference between
// two successive ticks.
void WatchFishing(const ECS::Registry& r, Fleet& fleet) {
    std::array<int, 3> k{};
    const size_t food = static_cast<size_t>(Core::ResourceType::Food);
    for (Entity e : r.View<Worker, Owner, Identity>()) {
        const uint8_t p = r.Get<Owner>(e).player;
        const Worker& w = r.Get<Worker>(e);
        // The player is checked before it indexes the three-entry arrays, and villagers are passed
        // over by their own_unit of -1.
        if ((p != 1 && p != 2) || w.own_unit == -1) continue;
        // A ship's slot is its place among the player's ships in this tick's view, wrapped at 64.
        const size_t slot = static_cast<size_t>(k[p]++ % 64);
        if (w.state == kWorking) fleet.fished[p] = true;
        int32_t& remembered = fleet.carried[p][slot];
        // Food last tick and none now means a landing, unless the ship is in state 0. A hold going
        // from 15 to 0 in state 1 adds one.
        if (remembered > 0 && w.carried[food] == 0 && w.state != 0) ++fleet.landed[p];
        remembered = w.carried[food];
    }
}

// Only prints. Ships are counted afresh from the registry, while the dock, fished and landed
// figures are those gathered so far.
void TraceFishing(const ECS::Registry& r, const Fleet& fleet, int minute, uint8_t p, const IdsFishing& id) {
    int ships = 0;
    for (Entity e : r.View<Identity, Owner>())
        if (r.Get<Owner>(e).player == p && r.Get<Identity>(e).unit == id.ship) ++ships;
    const AI::Census c = AI::Take(r, p);
    std::printf("AI water min %2d p%d dock %d ships %d fished %d landed %d vil %zu (f%d w%d g%d s%d b%d) stock f%d w%d bld %zu\n",
                minute, p, fleet.dock[p] ? 1 : 0, ships, fleet.fished[p] ? 1 : 0, fleet.landed[p], c.villagers.size(),
                c.gatherers[0], c.gatherers[1], c.gatherers[2], c.gatherers[3], c.builders, c.stock[0], c.stock[1],
                c.sites.size());
}

bool FinishedDock(const ECS::Registry& r, int32_t dock, uint8_t p) {
    // Foundations do not count: the dock must be complete and belong to the player asked about.
    for (Entity e : r.View<Identity, Owner, Building>())
        if (r.Get<Identity>(e).unit == dock && r.Get<Owner>(e).player == p && r.Get<Building>(e).complete) return true;
    return false;
}

const char* ComputerGames(const IdsFishing& id) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_script = "Islands";
    setup.players[1].computer = 1;
    setup.players[2].computer = 1;
    auto A = std::make_unique<ECS::Simulation>();
    auto B = std::make_unique<ECS::Simulation>();
    // Both games start from the same setup and are given the same number of steps, so any
    // difference between them comes from the simulation itself.
    if (!StartGame(*A, setup) || !StartGame(*B, setup)) return "the computer built no dock on Islands";
    // Being set is enough; the variable's value is not looked at.
    const bool trace = std::getenv("RSG_AI_TRACE") != nullptr;
    Fleet fleet;
    bool differs = false;
    for (int m = 1; m <= kGameMinutes; ++m) {
        for (int t = 0; t < kGameMinuteTicks; ++t) {
            A->Update(ECS::kStepMs);
            // Only the first game is watched. The second is there for its digest.
            WatchFishing(A->registry, fleet);
            B->Update(ECS::kStepMs);
        }
        // Compared once a minute. A difference is remembered without stopping the run, and it is
        // reported only if the fishing itself passed.
        if (ECS::Digest::Of(A->registry) != ECS::Digest::Of(B->registry)) differs = true;
        for (uint8_t p = 1; p <= 2; ++p) {
            // Asked at the end of each minute and kept from then on, so a dock lost later still
            // counts as built.
            if (FinishedDock(A->registry, id.dock, p)) fleet.dock[p] = true;
            if (trace) TraceFishing(A->registry, fleet, m, p, id);
        }
        // Ends the run at the first minute by which both players have a dock and a landed catch;
        // the digests are then compared over those minutes alone.
        if (fleet.dock[1] && fleet.dock[2] && fleet.landed[1] > 0 && fleet.landed[2] > 0) break;
    }
    // Checked in the order the steps depend on each other, so the verdict names the earliest one
    // that failed.
    for (size_t p = 1; p <= 2; ++p) {
        if (!fleet.dock[p]) return "the computer built no dock on Islands";
        if (!fleet.fished[p]) return "the computer's fishing ships never fished";
        if (fleet.landed[p] == 0) return "the computer's fishing ships landed no catch";
    }
    if (differs) return "two identical games on Islands came out differently";
    return "ok";
}

} // namespace

bool CheckFishing() {
    IdsFishing id;
    const char* verdict = "ok";
    {
        // The block ends this world's life before the two computer games are created.
        ECS::Simulation world;
        Core::GameSetup setup = Core::DefaultSetup();
        setup.map_script = "Islands";
        setup.starting_age = 1;
        const bool started = StartGame(world, setup);
        // Looked up before the result of the start is considered, so data lacking a unit is
        // reported as that and not as a missing shore.
        id = {UnitId(world, "DOCK"), UnitId(world, "FSHSP"), UnitId(world, "FTRAP"), UnitId(world, "HOUS")};
        const Core::Rules::UnitRules* rules = id.ship >= 0 ? world.data->Unit(id.ship) : nullptr;
        if (id.dock < 0 || id.ship < 0 || id.trap < 0 || !rules) {
            std::printf("fishing=the dat has no dock, fishing ship or fish trap\n");
            return false;
        }
        verdict = started ? FirstWorld(world, id, *rules) : "no shore on the first island takes a dock";
    }
    // The computer games run only when the first world passed. The verdict always points at a
    // string literal, so it stays valid after the world is gone.
    if (std::strcmp(verdict, "ok") == 0) verdict = ComputerGames(id);
    std::printf("fishing=%s\n", verdict);
    return std::strcmp(verdict, "ok") == 0;
}

} // namespace Verify
