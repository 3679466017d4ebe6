// Generated maps, connections and forests: the worlds as their start leaves them, never stepped.
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "sim/BuildingComponents.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Verify {
namespace {

using ECS::Components::Identity;
using ECS::Components::Transform;

// A position's tile, rounded to the nearest whole.
int RoundTile(Core::Fixed32 c) { return static_cast<int>((c.raw + (int64_t{1} << 31)) >> 32); }

// Judged by the kind of terrain alone, so a tree, cliff or building on a tile does not change the
// answer. Off the map is not land, which lets callers pass neighbours of edge tiles unchecked.
bool LandByTerrain(const Physics::Grid& grid, int x, int y) {
    return grid.OnMap(x, y) && grid.LandPassable(grid.GetTile(x, y).terrain);
}

// Gives -1 for a unit without rules, which matches none of the classes asked for below.
int32_t ClassOf(const ECS::Simulation& world, int32_t unit) {
    const Core::Rules::UnitRules* rules = world.data->Unit(unit);
    return rules ? rules->unit_class : -1;
}

// Whether the second start can be reached from the first over land terrain, obstruction ignored.
bool ShareLandmass(const ECS::Simulation& world) {
    const Physics::Grid& grid = world.grid;
    // With fewer than two starts there is nobody to be cut off from, so the answer is yes.
    // AllReachable answers no in the same case.
    if (world.starts.size() < 2) return true;
    std::vector<uint8_t> seen(static_cast<size_t>(grid.width) * grid.height, 0);
    std::deque<std::pair<int, int>> open{world.starts[0]};
    if (!grid.OnMap(world.starts[0].first, world.starts[0].second)) return false;
    seen[static_cast<size_t>(world.starts[0].first + world.starts[0].second * grid.width)] = 1;
    // Steps go to the four sides only. Two pieces of land that touch at a corner do not join.
    constexpr int kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
    while (!open.empty()) {
        const auto [x, y] = open.front();
        open.pop_front();
        for (int d = 0; d < 4; ++d) {
            const int nx = x + kDx[d], ny = y + kDy[d];
            if (!LandByTerrain(grid, nx, ny)) continue;
            // Tiles are numbered x + y * width, as in the other tile maps here. LandByTerrain has
            // already refused tiles off the map, so the index stays inside.
            uint8_t& mark = seen[static_cast<size_t>(nx + ny * grid.width)];
            if (mark) continue;
            // Marked when queued, not when taken out, so no tile enters the queue twice.
            mark = 1;
            open.emplace_back(nx, ny);
        }
    }
    const auto [sx, sy] = world.starts[1];
    return grid.OnMap(sx, sy) && seen[static_cast<size_t>(sx + sy * grid.width)];
}

// Null when the water map is sound, else the first fault: no shore, a shore without beach, a fish
// out of place, or no fish at all.
const char* WaterFaults(const ECS::Simulation& world) {
    const Physics::Grid& grid = world.grid;
    if (grid.height == 0) return "a water map had no shore";
    int shores = 0, bare = 0;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            if (!LandByTerrain(grid, x, y)) continue;
            bool shore = false;
            // A land tile is shore when one of its eight neighbours is on the map and not land.
            // The map's edge by itself makes no shore.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (grid.OnMap(x + dx, y + dy) && !LandByTerrain(grid, x + dx, y + dy)) shore = true;
            if (!shore) continue;
            ++shores;
            const Physics::Tile& tile = grid.GetTile(x, y);
            // A shore tile must be Beach unless a tree stands on it.
            if (tile.terrain != Core::TerrainType::Beach && !tile.tree) ++bare;
        }
    if (shores == 0) return "a water map had no shore";
    if (bare > 0) return "a shore ran into the water without a beach";
    const Core::Rules::Tables& rules = *world.data->rules;
    int fish = 0;
    const ECS::Registry& r = world.registry;
    for (ECS::Entity e : r.View<Identity, Transform>()) {
        const Core::Rules::UnitRules* unit = world.data->Unit(r.Get<Identity>(e).unit);
        // These two classes are what counts as fish here; other units are passed over.
        if (!unit || (unit->unit_class != 5 && unit->unit_class != 33)) continue;
        const Vector2D at = r.Get<Transform>(e).position;
        // Dropping the 32 fraction bits rounds down, so 10.5 gives tile 10, where RoundTile would
        // give 11.
        const int x = static_cast<int>(at.x.raw >> 32), y = static_cast<int>(at.y.raw >> 32);
        // The unit's restriction picks the row of the table, and the ground below it picks the
        // column.
        const int32_t row = unit->terrain_restriction;
        if (row < 0 || static_cast<size_t>(row) >= rules.terrain_restrictions.size() || !grid.OnMap(x, y))
            return "a fish was placed where it cannot be";
        // The column is the terrain's map_script_number from the art table, not the terrain's own
        // enum value. Using the enum value would read another terrain's entry wherever the two
        // differ.
        const int32_t column = world.data->art->GetTerrainArt(grid.GetTile(x, y).terrain).map_script_number;
        const std::vector<int32_t>& values = rules.terrain_restrictions[static_cast<size_t>(row)];
        // A value above 0 lets the fish be there. A row or column outside the table counts as a
        // misplaced fish rather than being read.
        if (column < 0 || static_cast<size_t>(column) >= values.size() || values[static_cast<size_t>(column)] <= 0)
            return "a fish was placed where it cannot be";
        ++fish;
    }
    return fish == 0 ? "a water map had no fish" : nullptr;
}

// What a map must prove. shareLand is held both ways: 1 demands that the first two starts join by
// land, 0 that they do not. water adds the checks of WaterFaults, and a map may have both, as
// Baltic does.
struct MapCase {
    const char* script;
    uint8_t shareLand;
    uint8_t water;
};
constexpr std::array<MapCase, 5> kCases = {{
    {"Arabia", 1, 0}, {"Islands", 0, 1}, {"TeamIslands", 0, 1}, {"Baltic", 1, 1}, {"Coastal", 1, 1},
}};

// Returns the first fault, or null. The checks that hold for all the cases come first, and those
// for water maps last.
const char* JudgeMap(const ECS::Simulation& world, const MapCase& c) {
    const Physics::Grid& grid = world.grid;
    for (const auto& [sx, sy] : world.starts)
        if (!LandByTerrain(grid, sx, sy)) return "a player started off land";
    if (const char* why = CliffsJoin(world)) return why;
    const ECS::Registry& r = world.registry;
    int cliffs = 0;
    for (ECS::Entity e : r.View<Identity, Transform>()) {
        // Class 34 marks the cliff pieces.
        if (ClassOf(world, r.Get<Identity>(e).unit) != 34) continue;
        const Vector2D at = r.Get<Transform>(e).position;
        const int x = RoundTile(at.x), y = RoundTile(at.y);
        // The piece's tile comes from rounding to the nearest whole, and that tile must be blocked
        // in the grid.
        if (!grid.IsBlocked(x, y)) return "a cliff piece did not block its ground";
        // Distances are compared squared: 7 across and 3 down is 58 and too near, while 8 straight
        // across is 64 and allowed.
        for (const auto& [sx, sy] : world.starts)
            if ((x - sx) * (x - sx) + (y - sy) * (y - sy) <= 63) return "a cliff stood in a player's start";
        // The piece's own tile and its eight neighbours must all be land, so a cliff at the very
        // edge of the water fails as well.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (grid.OnMap(x + dx, y + dy) && !LandByTerrain(grid, x + dx, y + dy)) return "a cliff stood in the water";
        ++cliffs;
    }
    // Only Arabia has to have cliffs. The other maps may have none, but those they have are judged
    // above all the same.
    const bool arabia = std::string(c.script) == "Arabia";
    if (arabia && cliffs == 0) return "a map that asks for cliffs had none";
    // One comparison catches both faults; the case's flag then picks which message fits.
    if (ShareLandmass(world) != (c.shareLand != 0))
        return c.shareLand ? "players meant to share a landmass were cut off"
                           : "players meant to be on islands could walk to each other";
    const int32_t sheepUnit = Core::ConfigManager::Get().GetUnitIdByName("SHEEPG");
    std::vector<int64_t> tiles;
    int sheep = 0;
    for (ECS::Entity e : r.View<Identity, Transform>()) {
        if (r.Has<ECS::Components::Building>(e)) continue;
        const auto* owner = r.TryGet<ECS::Components::Owner>(e);
        const bool isSheep = r.Get<Identity>(e).unit == sheepUnit;
        // Leaves out what players 1 and up own, apart from sheep, so that the map's own objects
        // are compared and not the players' starting units. Things without an owner or with player
        // 0 stay in.
        if (owner && owner->player != 0 && !isSheep) continue;
        const Vector2D at = r.Get<Transform>(e).position;
        // One number for each tile: on a map 120 wide, (5, 2) becomes 5 + 2 * 120 = 245. Objects
        // on one tile get equal numbers.
        tiles.push_back((at.x.raw >> 32) + (at.y.raw >> 32) * int64_t{grid.width});
        sheep += isSheep ? 1 : 0;
    }
    // Sorting brings equal numbers side by side, which is the only place adjacent_find looks.
    std::sort(tiles.begin(), tiles.end());
    if (std::adjacent_find(tiles.begin(), tiles.end()) != tiles.end()) return "two of the map's objects were placed on one tile";
    // The total must match exactly: two starts need 16 sheep, and one too many fails like one too
    // few.
    if (arabia && static_cast<size_t>(sheep) != 8 * world.starts.size()) {
        std::printf("maps: %d sheep for %zu players\n", sheep, world.starts.size());
        return "Arabia's players were not each given their eight sheep";
    }
    return c.water ? WaterFaults(world) : nullptr;
}

// Every start reached from the first over tiles passable on land, the ground round each start let in.
bool AllReachable(const ECS::Simulation& world) {
    const Physics::Grid& grid = world.grid;
    const auto& starts = world.starts;
    if (starts.size() < 2 || !grid.OnMap(starts[0].first, starts[0].second)) return false;
    std::vector<uint8_t> seen(static_cast<size_t>(grid.width) * grid.height, 0);
    std::deque<std::pair<int, int>> open{starts[0]};
    seen[static_cast<size_t>(starts[0].first + starts[0].second * grid.width)] = 1;
    constexpr int kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
    // The five by five tiles round a start are let in even when not passable, since what stands on
    // the start would otherwise shut the search in or out.
    auto nearStart = [&](int x, int y) {
        for (const auto& [sx, sy] : starts)
            if (std::abs(x - sx) <= 2 && std::abs(y - sy) <= 2) return true;
        return false;
    };
    while (!open.empty()) {
        const auto [x, y] = open.front();
        open.pop_front();
        for (int d = 0; d < 4; ++d) {
            const int nx = x + kDx[d], ny = y + kDy[d];
            if (!grid.OnMap(nx, ny)) continue;
            uint8_t& mark = seen[static_cast<size_t>(nx + ny * grid.width)];
            // Asks the tile's landPassable flag, not its terrain kind as ShareLandmass does,
            // because the question is whether a unit could walk there now.
            if (mark || (!grid.GetTile(nx, ny).landPassable && !nearStart(nx, ny))) continue;
            mark = 1;
            open.emplace_back(nx, ny);
        }
    }
    // All starts must be reached, where ShareLandmass looks at the second alone.
    for (const auto& [sx, sy] : starts)
        if (!grid.OnMap(sx, sy) || !seen[static_cast<size_t>(sx + sy * grid.width)]) return false;
    return true;
}

} // namespace

// Stops at the first map with a fault, so the printed line names one fault. Each world is dropped
// before the next map is made.
bool CheckMaps() {
    const char* why = nullptr;
    for (const MapCase& c : kCases) {
        Core::GameSetup setup = Core::DefaultSetup();
        setup.map_script = c.script;
        auto world = std::make_unique<ECS::Simulation>();
        why = StartGame(*world, setup) ? JudgeMap(*world, c) : "a map did not start";
        if (why) break;
    }
    std::printf("maps=%s\n", why ? why : "ok");
    return !why;
}

// Two maps with two seeds make four worlds, so a clean run prints joined=4. It goes on after a
// failure to complete that count, but keeps the first failure's message.
bool CheckConnections() {
    static constexpr std::array<const char*, 2> kMaps = {"BlackForest", "Rivers"};
    static constexpr std::array<uint32_t, 2> kSeeds = {7, 1234};
    const char* why = nullptr;
    int joined = 0;
    for (const char* map : kMaps)
        for (uint32_t seed : kSeeds) {
            Core::GameSetup setup = Core::DefaultSetup();
            setup.map_script = map;
            setup.seed = seed;
            // Seats 3 and 4 are added to the default setup, so that more starts than the usual
            // ones have to be joined.
            setup.players[3].present = 1;
            setup.players[4].present = 1;
            for (int p = 2; p <= 4; ++p) setup.players[static_cast<size_t>(p)].computer = 1;
            auto world = std::make_unique<ECS::Simulation>();
            // A game that does not start counts as one that is not joined and gets the same
            // message.
            if (StartGame(*world, setup) && AllReachable(*world)) ++joined;
            else if (!why)
                why = std::string(map) == "Rivers" ? "a start on Rivers cannot be walked to from another"
                                                   : "a start on Black Forest cannot be walked to from another";
        }
    std::printf("connections=%s joined=%d\n", why ? why : "ok", joined);
    return !why;
}

// Judges every script in kMapScripts and stops at the first that fails. The message is a string,
// not a pointer to fixed text, because it is built with the map's name.
bool CheckForests() {
    std::string why;
    int maps = 0, bare = 0, drowned = 0;
    for (const char* name : Core::kMapScripts) {
        Core::GameSetup setup = Core::DefaultSetup();
        setup.map_script = name;
        auto world = std::make_unique<ECS::Simulation>();
        if (!StartGame(*world, setup)) {
            why = std::string(name) + " did not start";
            break;
        }
        ++maps;
        const Physics::Grid& grid = world->grid;
        const ECS::Registry& r = world->registry;
        std::vector<uint8_t> wooded(static_cast<size_t>(grid.width) * grid.height, 0);
        // Set back for each map, so the counts printed are those of the last map judged, not a
        // sum.
        bare = drowned = 0;
        for (ECS::Entity e : r.View<Identity, ECS::Components::Resource, Transform>()) {
            if (ClassOf(*world, r.Get<Identity>(e).unit) != 15) continue;
            const Vector2D at = r.Get<Transform>(e).position;
            const int x = RoundTile(at.x), y = RoundTile(at.y);
            if (grid.OnMap(x, y)) wooded[static_cast<size_t>(x + y * grid.width)] = 1;
            // A tree off the map counts here too, since LandByTerrain says no to it, though it
            // marks no tile as wooded.
            if (!LandByTerrain(grid, x, y)) ++drowned;
        }
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x) {
                const Core::TerrainType t = grid.GetTile(x, y).terrain;
                // Forest ground is a terrain whose art names a tree. Terrains numbered above 22
                // are passed over before the art is asked for.
                if (static_cast<int>(t) > 22 || world->data->art->GetTerrainArt(t).tree < 0) continue;
                if (!wooded[static_cast<size_t>(x + y * grid.width)]) ++bare;
            }
        // Bare ground is named before a misplaced tree when a map has both; the printed counts
        // show the two.
        if (bare > 0) why = std::string(name) + " has forest ground with no tree";
        else if (drowned > 0) why = std::string(name) + " has a tree standing where nobody can walk";
        if (!why.empty()) break;
    }
    std::printf("forests=%s maps=%d bare=%d drowned=%d\n", why.empty() ? "ok" : why.c_str(), maps, bare, drowned);
    return why.empty();
}

} // namespace Verify
