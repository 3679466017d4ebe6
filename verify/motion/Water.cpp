// The water: land and sea told apart from the data down to routes and ships on Islands (the layers the
// grid caches, the islands apart in one sea, a galley round an island, no route to sea for a villager or
// inland for a ship, a ship at the shore), then on every water map the computer players fish: a Dock
// near each start with home land behind and open water before it, and its fishing ship with fish to reach.
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"

#include "ai/Doctrine.h"
#include "core/ArtTables.h"
#include "core/GameSetup.h"
#include "sim/BuildingService.h"
#include "sim/Players.h"
#include "sim/UnitService.h"
#include "sim/buildings/Placement.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Verify {

// Entities are gathered first and destroyed afterwards, since destroying them would change the
// component storage the view is walking over. Whatever has a position and Health goes, whoever
// owns it; an entity exactly at the radius stays.
void ClearAround(ECS::Simulation& world, Vector2D point, int radius) {
    namespace C = ECS::Components;
    const Core::Fixed32 reach = Core::Fixed32::FromInt(radius);
    std::vector<ECS::Entity> near;
    for (ECS::Entity e : world.registry.View<C::Transform, C::Health>())
        if (Shore::Apart(world.registry.Get<C::Transform>(e).position, point) < reach) near.push_back(e);
    for (ECS::Entity e : near) world.registry.Destroy(e);
}

// Walks from (x, y) in steps of (dx, dy), passes over land, and stops at the first three tiles in
// a row open to the layer. The point given is the third of them, so it lies a little off the
// coast: going left with sea at 40, 39 and 38, it is 38. Returns false and leaves out untouched
// when the map ends first.
bool OutToSea(const Physics::Grid& grid, uint8_t layer, int x, int y, int dx, int dy, Vector2D& out) {
    if (grid.width <= 1 || !grid.OnMap(x + dx, y + dy)) return false;
    for (int k = 1; k <= grid.width - 1; ++k) {
        const int tx = x + k * dx, ty = y + k * dy;
        if (!grid.OnMap(tx, ty)) break;
        if (grid.GetTile(tx, ty).landPassable) continue;
        if (grid.Passable(layer, tx, ty) && grid.Passable(layer, tx + dx, ty + dy) &&
            grid.Passable(layer, tx + 2 * dx, ty + 2 * dy)) {
            out = {Core::Fixed32{int64_t{tx + 2 * dx} << 32}, Core::Fixed32{int64_t{ty + 2 * dy} << 32}};
            return true;
        }
    }
    return false;
}

namespace {

namespace C = ECS::Components;

int TileOfWater(Core::Fixed32 c) { return static_cast<int>((c.raw + 0x80000000LL) >> 32); }
bool ShipsMay(const Physics::Grid& grid, uint8_t G, Vector2D p) { return grid.Passable(G, TileOfWater(p.x), TileOfWater(p.y)); }
// Layer 0 is land's. The checks below read -1 as a tile in no region.
int LandRegion(const Physics::Grid& grid, int x, int y) { return Pathfinding::RegionAt(grid, x, y, 0); }
int SeaRegion(const Physics::Grid& grid, int x, int y, uint8_t G) { return Pathfinding::RegionAt(grid, x, y, G); }

// Whether the unit's terrain restriction allows the tile's terrain.
bool Allows(const ECS::Simulation& world, int32_t restriction, Core::TerrainType terrain) {
    const int t = static_cast<int>(terrain);
    // Terrain, restriction and column are all range-checked, and whatever falls outside the table
    // counts as not allowed.
    if (t < 0 || t > 22) return false;
    const std::vector<std::vector<int32_t>>& table = world.data->rules->terrain_restrictions;
    if (restriction < 0 || static_cast<size_t>(restriction) >= table.size()) return false;
    const std::vector<int32_t>& row = table[static_cast<size_t>(restriction)];
    // The table's columns go by the terrain's map script number, not by the enum's own value, so
    // the number has to be looked up first.
    const int32_t number = world.data->art->GetTerrainArt(terrain).map_script_number;
    return number >= 0 && static_cast<size_t>(number) < row.size() && row[static_cast<size_t>(number)] > 0;
}

// Compares the grid's cached layers with the data's terrain table, tile by tile, and hands the
// ships' layer back in G. The later checks on Islands depend on that G.
const char* Layers(const ECS::Simulation& world, uint8_t& G) {
    const Core::Rules::UnitRules* galley = world.data->Unit(UnitId(world, "SGALY"));
    const Core::Rules::UnitRules* fishing = world.data->Unit(UnitId(world, "FSHSP"));
    const Core::Rules::UnitRules* transport = world.data->Unit(UnitId(world, "XPORT"));
    const int32_t villagerId = UnitId(world, "VMBAS");
    const Core::Rules::UnitRules* villager = world.data->Unit(villagerId);
    if (!galley || !fishing || !transport) return "the dat has no ships";
    const Physics::Grid& grid = world.grid;
    G = static_cast<uint8_t>(grid.LayerOf(galley->terrain_restriction));
    if (G == 0) return "ships move on land's layer";
    if (grid.LayerOf(fishing->terrain_restriction) != G || grid.LayerOf(transport->terrain_restriction) != G)
        return "ships with the same grounds were given different layers";
    if (ECS::Navigation::LayerOfUnit(world.registry, grid, 1, villagerId) != 0) return "a villager does not move on land";
    const int32_t land = villager ? villager->terrain_restriction : 7;
    int seaOnly = 0, landOnly = 0, both = 0;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            const Physics::Tile& t = grid.GetTile(x, y);
            // Where something stands the terrain does not decide, so such a tile only has to be
            // closed to ships and is left out of the comparison and the counts.
            if (t.obstructed) {
                if (grid.Passable(G, x, y)) return "a ship may sail through something standing";
                continue;
            }
            const bool L = Allows(world, land, t.terrain), S = Allows(world, galley->terrain_restriction, t.terrain);
            // layers holds one bit per layer, and bit G says whether the ships' layer may use the
            // tile.
            const bool seaBit = (t.layers >> G) & 1;
            if (seaBit != S) return "the sea's layer disagrees with the dat";
            if ((t.landPassable != 0) != L) return "land's layer disagrees with the dat";
            // The three counts show that the map put each case to the test: ground for land units
            // only, for ships only, and for both. Without them a map of one kind of terrain would
            // pass.
            both += L && S;
            landOnly += L && !S;
            seaOnly += !L && S;
        }
    if (!seaOnly || !landOnly) return "Islands has no sea or no land";
    if (!both) return "no ground is both land's and the sea's";
    if (world.starts.size() < 2) return "Islands placed fewer than two players";
    return nullptr;
}

// Sea points round the islands: west and east lie on either side of the first start, second lies
// to the right of the second start. Geometry fills them, and they are to be used only when it
// returned null.
struct SeaWater {
    Vector2D west{}, east{}, second{};
};

// Chooses the points for the voyage and shows that they make a real test: land between them, yet
// one sea joining them.
const char* Geometry(const ECS::Simulation& world, uint8_t G, SeaWater& sea) {
    const Physics::Grid& grid = world.grid;
    const auto [x0, y0] = world.starts[0];
    const auto [x1, y1] = world.starts[1];
    if (!OutToSea(grid, G, x0, y0, -1, 0, sea.west) || !OutToSea(grid, G, x0, y0, 1, 0, sea.east))
        return "no sea either side of the first island";
    if (!OutToSea(grid, G, x1, y1, 1, 0, sea.second)) return "no sea beside the second island";
    bool open = true;
    // Samples 201 points on the straight line from west to east; k = 50 gives t = 0.25. At least
    // one has to be closed to ships, or the galley could sail straight and going round would prove
    // nothing.
    for (int k = 0; k <= 200 && open; ++k) {
        const Core::Fixed32 t{(int64_t{k} << 32) / 200};
        const Vector2D p{sea.west.x + (sea.east.x - sea.west.x) * t, sea.west.y + (sea.east.y - sea.west.y) * t};
        open = ShipsMay(grid, G, p);
    }
    if (open) return "the way across the island is open water";
    auto tile = [](Vector2D p) { return std::pair<int, int>{TileOfWater(p.x), TileOfWater(p.y)}; };
    const auto [wx, wy] = tile(sea.west);
    const auto [ex, ey] = tile(sea.east);
    const auto [sx, sy] = tile(sea.second);
    const int R1 = LandRegion(grid, x0 + 3, y0 + 3), R2 = LandRegion(grid, x1 + 3, y1 + 3);
    const int W = SeaRegion(grid, wx, wy, G);
    // The test for -1 comes first, because points that all lie in no region would otherwise
    // compare as equal.
    if (W == -1 || W != SeaRegion(grid, ex, ey, G) || W != SeaRegion(grid, sx, sy, G))
        return "the sea round the islands is not one region";
    if (R1 == -1 || R2 == -1 || R1 == R2) return "the islands are one region on land";
    if (LandRegion(grid, wx, wy) != -1) return "open sea has a land region";
    return nullptr;
}

// Sails a galley from west to east and watches it after every step. On success the ship is left
// near the eastern point, and the two checks that follow use it from there.
const char* Voyage(ECS::Simulation& world, uint8_t G, const SeaWater& sea, ECS::Entity& galley) {
    ECS::Registry& r = world.registry;
    const int32_t id = UnitId(world, "SGALY");
    galley = id < 0 ? ECS::kNull : ECS::Units::Spawn(r, id, 1, sea.west);
    if (!r.Valid(galley)) return "a galley could not be made";
    Give(world, Core::MoveCommand{ECS::RawOf(galley), sea.east.x, sea.east.y, 1});
    const Core::Fixed32 straight = Shore::Apart(sea.west, sea.east);
    Core::Fixed32 travelled{};
    Vector2D previous = sea.west;
    bool routed = false;
    for (int t = 0; t < 9000; ++t) {
        world.Update(ECS::kStepMs);
        if (!r.Valid(galley) || !r.Has<C::Transform>(galley)) return "the galley was lost on the way";
        const Vector2D p = r.Get<C::Transform>(galley).position;
        // Tested after every step, so a short cut over a corner of land is caught even when the
        // ship ends in the right place.
        if (!ShipsMay(world.grid, G, p)) return "the galley sailed onto ground a ship cannot cross";
        travelled = travelled + Shore::Apart(previous, p);
        previous = p;
        const C::Path* path = r.TryGet<C::Path>(galley);
        // Remembered over the whole voyage, since the Path may be gone or empty by the time the
        // galley arrives.
        routed = routed || (path && !path->waypoints.empty());
        // Arrived means within half a tile of the goal with no waypoint left to walk.
        if (Shore::Apart(p, sea.east).raw < 0x80000000LL && (!path || path->next >= path->waypoints.size())) {
            if (!routed) return "the galley was given no route";
            // The distance sailed, summed step by step, must be more than two tiles longer than
            // the straight line; a shorter voyage cannot have gone round the island.
            if (travelled.raw <= straight.raw + 0x200000000LL) return "the galley went straight across";
            return nullptr;
        }
    }
    return routed ? "the galley never reached the far side of the island" : "the galley was given no route";
}

// Only asks for routes and moves nothing. An empty route is the right answer both ways, out to sea
// for the villager and inland for the ship.
const char* NoStrayRoutes(const ECS::Simulation& world, uint8_t G, const SeaWater& sea, ECS::Entity galley) {
    const ECS::Registry& r = world.registry;
    ECS::Entity villager = ECS::kNull;
    for (ECS::Entity e : r.View<C::Worker, C::Owner, C::Transform>())
        if (r.Get<C::Owner>(e).player == 1) villager = e;
    if (villager == ECS::kNull) return "no villager";
    const Vector2D home = r.Get<C::Transform>(villager).position;
    if (!ECS::Navigation::Route(r, world.grid, villager, home, sea.east, ECS::kNull, Core::Fixed32{}).waypoints.empty())
        return "a villager was given a route out to sea";
    if (!ECS::Navigation::Route(r, world.grid, galley, sea.east, home, ECS::kNull, Core::Fixed32{}).waypoints.empty() &&
        !ShipsMay(world.grid, G, home))
        return "a ship was given a route inland";
    return nullptr;
}

// Sends the galley to a point on land. It has to come as near as water allows and stop there,
// neither refusing to move nor going ashore.
const char* AtTheShore(ECS::Simulation& world, uint8_t G, ECS::Entity galley) {
    const Physics::Grid& grid = world.grid;
    auto [x, y0] = world.starts[0];
    while (x > 0 && grid.LandPassable(grid.GetTile(x - 1, y0).terrain)) --x;
    // x is now the last land column to the left of the start in this row, judged by terrain alone
    // so that a building or tree does not end the walk. The goal lies three tiles inland: a coast
    // at x = 20 gives 23.
    const Vector2D T{Core::Fixed32{int64_t{x + 3} << 32}, Core::Fixed32{int64_t{y0} << 32}};
    ECS::Registry& r = world.registry;
    const Vector2D start = r.Get<C::Transform>(galley).position;
    Give(world, Core::MoveCommand{ECS::RawOf(galley), T.x, T.y, 1});
    Step(world, 5625);
    if (!r.Valid(galley) || !r.Has<C::Transform>(galley)) return "the galley was lost on the way";
    const Vector2D p = r.Get<C::Transform>(galley).position;
    if (!ShipsMay(grid, G, p)) return "a ship sent at the land went onto it";
    bool shore = false;
    // Looks for land among the nine tiles round the ship.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int tx = TileOfWater(p.x) + dx, ty = TileOfWater(p.y) + dy;
            shore = shore || (grid.OnMap(tx, ty) && grid.GetTile(tx, ty).landPassable);
        }
    // Two conditions together: the ship must be at least five tiles nearer to the goal than it
    // was, and land must touch its tile. Land alone would also hold for a ship that had merely
    // drifted to the coast where it began.
    if ((Shore::Apart(p, T) + Core::Fixed32{0x500000000LL}).raw > Shore::Apart(start, T).raw || !shore)
        return "a ship sent at the land did not come in to the shore";
    return nullptr;
}

// Reduces a map name to capital letters, the form in which the list of fishing maps is searched:
// CraterLake becomes CRATERLAKE. The casts matter because the character functions are undefined
// for negative char values.
std::string KeyOf(const char* name) {
    std::string key;
    for (const char* c = name; *c; ++c)
        if (std::isalpha(static_cast<unsigned char>(*c))) key += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return key;
}

// One player of a water map: a Dock near its start, its fishing ship launched onto water with fish to reach.
const char* Fishes(ECS::Simulation& world, size_t seat) {
    ECS::Registry& r = world.registry;
    const Physics::Grid& grid = world.grid;
    const uint8_t player = static_cast<uint8_t>(seat + 1);
    const auto [sx, sy] = world.starts[seat];
    // The island the player lives on, which a dock must touch. Land belonging to another island
    // does not count.
    const int home = LandRegion(grid, sx + 3, sy + 3);
    const uint8_t G = static_cast<uint8_t>(Shore::Sea(world));
    const int32_t dockId = UnitId(world, "DOCK"), shipId = UnitId(world, "FSHSP");
    const Pathfinding::Labelling& seas = Pathfinding::Labelled(grid, G);
    // Looks at the 5 x 5 tiles round the spot. One must belong to the home region and one to a sea
    // of at least g_dock_water tiles, so a dock on a pond or on a foreign shore is turned down.
    auto fits = [&](int x, int y) {
        bool land = false, water = false;
        for (int ty = y - 2; ty <= y + 2; ++ty)
            for (int tx = x - 2; tx <= x + 2; ++tx) {
                land = land || LandRegion(grid, tx, ty) == home;
                if (!grid.OnMap(tx, ty)) continue;
                const int region = SeaRegion(grid, tx, ty, G);
                water = water || (region >= 0 && static_cast<size_t>(region) < seas.sizes.size() &&
                                  seas.sizes[static_cast<size_t>(region)] >= AI::Doctrine::g_dock_water);
            }
        return land && water;
    };
    ECS::Entity dock = ECS::kNull;
    // Does the building as well as the testing: RingSpot tries spots outward until this returns
    // true, and by then the dock stands. If placing fails, dock goes back to null and the search
    // moves on.
    auto raised = [&](int x, int y) {
        if (dockId < 0 || !ECS::Buildings::CanPlace(grid, dockId, x, y) || !fits(x, y)) return false;
        dock = ECS::Buildings::Place(r, world.grid, dockId, player, x, y, true);
        if (!r.Valid(dock)) dock = ECS::kNull;
        return dock != ECS::kNull;
    };
    int dx = 0, dy = 0;
    // The entity in dock is the result; the coordinates are not used afterwards.
    RingSpot(raised, sx, sy, 0, 50, dx, dy);
    if (dock == ECS::kNull) return "a player on a water map has no shore for a dock";
    // Ships already afloat are noted before the order, so the new one can be told from them by not
    // being in this list.
    std::vector<ECS::Entity> before;
    for (ECS::Entity e : r.View<C::Identity, C::Owner>())
        if (r.Get<C::Identity>(e).unit == shipId) before.push_back(e);
    // Extra wood is added before the order so that a low stock does not keep the ship from being
    // trained.
    if (ECS::Players::Player* p = ECS::Players::Find(r, player)) ECS::Players::AddStock(*p, Core::ResourceType::Wood, 100);
    Give(world, Core::TrainCommand{ECS::RawOf(dock), shipId, player, {}});
    ECS::Entity ship = ECS::kNull;
    // Waits up to 3750 steps, about a minute, and stops at the step in which the ship appears.
    for (int t = 0; t < 3750 && ship == ECS::kNull; ++t) {
        world.Update(ECS::kStepMs);
        for (ECS::Entity e : r.View<C::Identity, C::Owner>())
            if (r.Get<C::Identity>(e).unit == shipId && std::find(before.begin(), before.end(), e) == before.end()) ship = e;
    }
    if (ship == ECS::kNull || !r.Has<C::Transform>(ship)) return "a dock on a water map never launched its fishing ship";
    const Vector2D at = r.Get<C::Transform>(ship).position;
    if (!ShipsMay(grid, G, at)) return "a fishing ship on a water map was launched onto the land";
    if (Shore::NearestOfClass(world, ship, 5, at) == ECS::kNull) return "a fishing ship on a water map has no fish it can reach";
    return nullptr;
}

const char* WaterMaps() {
    static const char* const kMaps[] = {"Archipelago", "Baltic",   "Coastal",    "Continental", "CraterLake",
                                        "Islands",     "Mediterranean", "Migration", "Rivers",      "TeamIslands"};
    int tried = 0;
    for (const char* map : kMaps) {
        const std::string key = KeyOf(map);
        // Only maps on the computer players' own list of fishing maps are played. The ones passed
        // over are not counted in tried, so a list that matches fewer than five of these ten fails
        // at the end.
        if (std::find(AI::Doctrine::g_fishing_maps.begin(), AI::Doctrine::g_fishing_maps.end(), key) ==
            AI::Doctrine::g_fishing_maps.end())
            continue;
        ++tried;
        Core::GameSetup setup = Core::DefaultSetup();
        setup.map_script = map;
        auto world = std::make_unique<ECS::Simulation>();
        if (!StartGame(*world, setup)) return "a water map did not start";
        if (world->starts.size() < 2) return "a water map placed fewer than two players";
        // All players of a map are tested in turn in one world, so the later ones find the game
        // already run on and the earlier docks standing.
        for (size_t seat = 0; seat < world->starts.size(); ++seat)
            if (const char* why = Fishes(*world, seat)) {
                // The reason returned does not say where it happened, so the map and the player go
                // to the error stream.
                std::fprintf(stderr, "[Verify] water: %s, player %zu\n", map, seat + 1);
                return why;
            }
    }
    return tried < 5 ? "fewer water maps than the original's AI names" : nullptr;
}

// The order is fixed: Layers finds G, Geometry fills sea using G, Voyage makes the galley, and the
// last two need that galley alive. The first failure ends the check, since the later stages rest
// on the earlier ones.
const char* Water() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_script = "Islands";
    auto world = std::make_unique<ECS::Simulation>();
    if (!StartGame(*world, setup)) return "Islands did not start";
    uint8_t G = 0;
    SeaWater sea;
    ECS::Entity galley = ECS::kNull;
    if (const char* why = Layers(*world, G)) return why;
    if (const char* why = Geometry(*world, G, sea)) return why;
    if (const char* why = Voyage(*world, G, sea, galley)) return why;
    if (const char* why = NoStrayRoutes(*world, G, sea, galley)) return why;
    if (const char* why = AtTheShore(*world, G, galley)) return why;
    // Frees the Islands game before the other maps are started, so that two worlds are not held at
    // once.
    world.reset();
    return WaterMaps();
}

} // namespace

bool CheckWater() {
    const char* why = Water();
    std::printf("water=%s\n", why ? why : "ok");
    return !why;
}

} // namespace Verify
