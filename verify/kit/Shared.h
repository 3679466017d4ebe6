// What the checks of the suite share: starting a world on the game's data, turning data names into
// units on the map, finding open ground, and the helpers many checks call (giving one order, finding a
// player's entity of a kind, distances, the sea layer, the nearest fish, a spot for a building, judging
// the cliffs, clear or unexplored ground). Only the suite's own files include it.
//
//   Row, RunRows      one row of the run order and the runner over any table of rows (Runner.cpp)
//   StartGame         a world started from a setup, its map scripts read from the game-data archive
//   UnitId            a data name's unit id in the world's tables, -1 when none
//   Made, SpawnNamed, PlaceNamed   a unit or building put down by data name, or the check's own message
//   OpenBlock         the first block of land-passable tiles of a size in a scan
//   RingSpot, LandBlock, OpenRing   the ring search round a tile, and open ground found by it
//   PlayTicks         the ticks a network session lets run, played as the game loop plays them
//   Shore::...        Sea, Apart, NearestOfClass, NearestSpot, RaiseNear
//   CliffsJoin        null when a started world's cliff pieces stand and join as laid
//   (file-private)    Give, Order, Handle, Find, FirstOf, FirstVillager, VillagersOf, Step, TownCenterOf, Clearing, Unseen
#pragma once

#include "core/CommandQueue.h"
#include "core/Commands.h"
#include "core/Fixed32.h"
#include "sim/ArtComponents.h"
#include "sim/Components.h"
#include "sim/Registry.h"
#include "sim/UnitComponents.h"
#include "sim/map/Grid.h"
#include "sim/match/Execute.h"
#include "sim/sight/Vision.h"
#include "sim/world/Simulation.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Net { struct Session; }

namespace Verify {

using ECS::Components::Vector2D;

// One row of the run order: its name (the selection key, the first word of its line) and its check;
// the determinism check alone takes the run's tick count (counted instead of check).
struct Row {
    const char* name;
    bool (*check)();
    bool (*counted)(int32_t ticks) = nullptr;
};

// The 131 rows in their fixed order (RunOrder.cpp).
std::span<const Row> RunOrder();

// Runs the rows that `only` selects (null: the variable is unset, every row), in table order, each once,
// never stopping early; the command queue emptied after each. 0 when every row that ran passed, else 3;
// also 3 when `only` selects nothing or names a word no row bears (each said on standard error).
int RunRows(std::span<const Row> rows, const char* only, int32_t ticks);

// A row that no issue has built yet: prints "<name>=not built" and fails.
bool NotBuilt(const char* name);

// Starts the world from the setup with its map scripts read from the game-data archive (the built-in
// map without it); false when the start failed (the start says why on standard error).
bool StartGame(ECS::Simulation& world, const Core::GameSetup& setup);
// The world's map scripts read from the game-data archive, the world not started (a saved game's target).
void UseGameData(ECS::Simulation& world);

// The unit id of a data name in the world's tables; -1 when no unit bears it.
int32_t UnitId(const ECS::Simulation& world, std::string_view name);

// A unit or building put down by a check: the entity, or the null entity and the check's own message.
struct Made {
    ECS::Entity entity = ECS::kNull;
    const char* why = nullptr;
    explicit operator bool() const { return entity != ECS::kNull; }
};
// The unit of that data name spawned for the player at the point (tiles); `none` when the name is not in
// the tables or the game makes nothing.
Made SpawnNamed(ECS::Simulation& world, std::string_view name, uint8_t player, Vector2D at, const char* none);
// The building of that data name placed for the player at the tile (finished when asked); `none` as above.
Made PlaceNamed(ECS::Simulation& world, std::string_view name, uint8_t player, int x, int y, bool complete,
                const char* none);

// The first block of `w` x `h` tiles, all on the map and land-passable, scanning its top-left tile over
// rows by = byFrom .. byTo (outer) and columns bx = bxFrom .. bxTo (inner); false when none.
bool OpenBlock(const Physics::Grid& grid, int w, int h, int byFrom, int byTo, int bxFrom, int bxTo, int& bx, int& by);

// The first tile of the square rings of radius first .. last round (x, y) where `fits` holds: each ring's
// rows top to bottom, its first and last rows whole left to right, the others at their two ends (left
// first). False, outputs untouched, when none does. Every ring search of the suite is this one.
template <class Fits>
bool RingSpot(Fits fits, int x, int y, int first, int last, int& outX, int& outY) {
    for (int r = first; r <= last; ++r)
        for (int ty = y - r; ty <= y + r; ++ty) {
            const bool whole = ty == y - r || ty == y + r;
            for (int tx = x - r; tx <= x + r; tx += whole || r == 0 ? 1 : 2 * r)
                if (fits(tx, ty)) {
                    outX = tx;
                    outY = ty;
                    return true;
                }
        }
    return false;
}

// Whether the tiles cx - halfX .. cx + halfX by cy - halfY .. cy + halfY are all on the map and
// land-passable.
bool LandBlock(const Physics::Grid& grid, int cx, int cy, int halfX, int halfY);

// The centre of the first such block on the rings first .. last round (x, y); x and y are the search's
// centre in and the block's out, untouched when none.
inline bool OpenRing(const Physics::Grid& grid, int& x, int& y, int first, int last, int halfX, int halfY) {
    return RingSpot([&](int cx, int cy) { return LandBlock(grid, cx, cy, halfX, halfY); }, x, y, first, last, x, y);
}

// The player's units and buildings (entities with Identity, Owner and Health), raw identifiers sorted;
// and whether the player holds one now that was not among `before` (a seat that trained or built).
std::vector<uint32_t> Holdings(const ECS::Registry& registry, uint8_t player);
bool MadeSince(const ECS::Registry& registry, uint8_t player, const std::vector<uint32_t>& before);

// The network checks' peers talk over this address alone.
inline constexpr const char* kLoopback = "127.0.0.1";
inline constexpr long kMs = 1000000;  // nanoseconds
// A sleep of `ns` nanoseconds taken in full, retried when a signal cuts it short (the network polls).
void Nap(long ns);

// Runs up to `limit` of the ticks the session's lock-step lets run (negative: all it lets), the turn's
// orders carried out first and the session told after each tick, as the game loop does; the number run.
int PlayTicks(Net::Session& session, ECS::Simulation& world, std::vector<Core::Command>& orders, int limit = -1);

// A tile coordinate's centre as a position.
inline Vector2D Centre(int x, int y) { return {Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y)}; }
// A position in tiles, single precision (for the checks' tolerances; never inside the simulation).
inline float Tiles(Core::Fixed32 c) { return static_cast<float>(static_cast<double>(c.raw) / 4294967296.0); }

namespace Shore {
// The movement layer of the galley's terrain restriction on the world's grid; 0 when the data gives none.
int Sea(const ECS::Simulation& world);
// The distance from a to b: the root of the summed squares, each 128-bit product shifted down 32 bits.
Core::Fixed32 Apart(Vector2D a, Vector2D b);
// The nearest entity of the unit class to the point that the unit can reach (a tile of the 3 x 3 block
// round it in the unit's region); the first met in view order on a tie; the null entity when none.
ECS::Entity NearestOfClass(const ECS::Simulation& world, ECS::Entity unit, int32_t unitClass, Vector2D point);
// The first tile of the rings 0 .. radius round (x, y) where the unit's footprint may stand; false when
// none (outputs untouched).
bool NearestSpot(const Physics::Grid& grid, int32_t unit, int x, int y, int radius, int& outX, int& outY);
// A finished building of the unit for the player on the first such tile; the null entity when none.
ECS::Entity RaiseNear(ECS::Simulation& world, uint8_t player, int32_t unit, int x, int y, int radius);
} // namespace Shore

// Removes outright (no death, no notice), in the order met, every entity with a place and hit points
// nearer to the point than `radius` whole tiles: the water before a duel of ships (Water.cpp).
void ClearAround(ECS::Simulation& world, Vector2D point, int radius);

// From tile (x, y) along (dx, dy): the third of the first three tiles in a row that ships of the layer may
// enter, the first of them not land; false (out untouched) when the row leaves the map first.
bool OutToSea(const Physics::Grid& grid, uint8_t layer, int x, int y, int dx, int dy, Vector2D& out);

namespace Stress {
// Appends the tiles of the square ring of radius r round (x, y), rows from the top and each from the left,
// that land units may stand on (sea false) or only ships may sail (sea true); radius 0 is the tile itself.
void Ring(const ECS::Simulation& world, int x, int y, int r, bool sea, std::vector<Vector2D>& spots);
} // namespace Stress

// A group's shape across a direction of march (need not be of unit length, not both 0): width, the
// population deviation of the members' sideways offsets; stacked, the pairs closer than the body radius
// of the first listed unit. Members are the listed entities still valid and placed; fewer than two: 0, 0.
struct Shape {
    double width = 0;
    int32_t stacked = 0;
};
Shape Measure(const ECS::Registry& registry, const std::vector<ECS::Entity>& units, double dx, double dy);

// Null when the world's cliff pieces stand in the frame, on their places in their cells, one to a cell,
// and join side to side; else the first fault's message.
const char* CliffsJoin(const ECS::Simulation& world);

namespace {

// Orders. A player's order goes into the world's own inbox, as the game loop's do, and the next step
// carries it out: Give puts it there, Order puts it there and runs that step. Handle gives it to its
// handler at once, with no inbox and no step; only a check that judges a handler alone calls it, and
// says so where it does.
inline void Give(ECS::Simulation& world, Core::Command command) { world.inbox.PushCommand(std::move(command)); }
inline void Order(ECS::Simulation& world, Core::Command command) {
    Give(world, std::move(command));
    world.Update(ECS::kStepMs);
}
inline void Handle(ECS::Simulation& world, const Core::Command& command) {
    ECS::Orders::Execute(world.registry, world.grid, command);
}

// The first entity of the unit owned by the player, walking Identity and Owner in view order.
inline ECS::Entity FirstOf(const ECS::Registry& registry, int32_t unit, uint8_t player) {
    for (ECS::Entity e : registry.View<ECS::Components::Identity, ECS::Components::Owner>()) {
        if (registry.Get<ECS::Components::Identity>(e).unit == unit && registry.Get<ECS::Components::Owner>(e).player == player)
            return e;
    }
    return ECS::kNull;
}
// The player's first villager on the map (one inside a building has no Transform and is passed over, so
// callers may read its place), in the Worker view's order, passing over `other`; the null entity when none.
inline ECS::Entity FirstVillager(const ECS::Registry& registry, uint8_t player, ECS::Entity other = ECS::kNull) {
    for (ECS::Entity e : registry.View<ECS::Components::Worker, ECS::Components::Transform, ECS::Components::Owner>())
        if (registry.Get<ECS::Components::Owner>(e).player == player && e != other) return e;
    return ECS::kNull;
}
// The player's villagers, outside or inside a building, in the same order.
inline std::vector<ECS::Entity> VillagersOf(const ECS::Registry& registry, uint8_t player) {
    std::vector<ECS::Entity> out;
    for (ECS::Entity e : registry.View<ECS::Components::Worker, ECS::Components::Owner>())
        if (registry.Get<ECS::Components::Owner>(e).player == player) out.push_back(e);
    return out;
}
// Runs the world `ticks` steps with no orders given.
inline void Step(ECS::Simulation& world, int ticks) {
    for (int i = 0; i < ticks; ++i) world.Update(ECS::kStepMs);
}

inline ECS::Entity Find(const ECS::Registry& registry, uint8_t player, int32_t unit) {
    return FirstOf(registry, unit, player);
}
inline ECS::Entity TownCenterOf(const ECS::Simulation& world, uint8_t player) {
    return FirstOf(world.registry, UnitId(world, "RTWC"), player);
}

// The nearest tile, on the rings 0 .. 59 round (x, y), whose square of side 2 half + 1 is all on the map
// and land-passable; false (x, y untouched) when none.
inline bool Clearing(const Physics::Grid& grid, int& x, int& y, int half) { return OpenRing(grid, x, y, 0, 59, half, half); }

// A point inset 8, 10, 12 ... from the corners whose square of side 2 half + 1 is land that no player
// 1 to 8 has explored; false without a vision map or on a map 17 tiles wide or less.
inline bool Unseen(const ECS::Simulation& world, int half, int& x, int& y) {
    const Physics::Grid& grid = world.grid;
    const int W = grid.width, H = grid.height;
    if (W <= 17) return false;
    const ECS::Vision::Map* map = ECS::Vision::MapOf(world.registry);
    if (!map) return false;
    auto unexplored = [&](int tx, int ty) {
        for (int p = 1; p <= 8; ++p) {
            const uint16_t bit = static_cast<uint16_t>(1u << p);
            if ((map->exploredEverywhere | map->visibleEverywhere) & bit) return false;
            if (tx < map->width && ty < map->height &&
                (map->explored[static_cast<size_t>(tx + ty * map->width)] & bit))
                return false;
        }
        return true;
    };
    auto fits = [&](int px, int py) {
        for (int ty = py - half; ty <= py + half; ++ty)
            for (int tx = px - half; tx <= px + half; ++tx)
                if (!grid.OnMap(tx, ty) || !grid.GetTile(tx, ty).landPassable || !unexplored(tx, ty)) return false;
        return true;
    };
    for (int d = 8; d < W / 2; d += 2) {
        const int points[4][2] = {{d, d}, {W - 1 - d, d}, {d, H - 1 - d}, {W - 1 - d, H - 1 - d}};
        for (const auto& p : points)
            if (fits(p[0], p[1])) {
                x = p[0];
                y = p[1];
                return true;
            }
    }
    return false;
}

} // namespace

} // namespace Verify
