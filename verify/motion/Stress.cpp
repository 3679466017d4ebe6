/*
 * Sets up an eight-player game and fills it with units that fight from the first step, as a heavy
 * load for the simulation. Preset gives the setup, and Populate expects a world already started
 * from it. Populate first makes each seat's army, towers and galleys, then the skirmishes between
 * neighbouring pairs, and last gives the armies and fleets their orders, because those aim at the
 * next seat's town and ships. The seats' records carry the town and the units made from the first
 * pass to the last. Ring supplies the tiles on which units are put.
 */
#include "verify/motion/Unattended.h"

#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingComponents.h"
#include "sim/UnitService.h"
#include "sim/buildings/Placement.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Verify::Stress {

namespace {

using ECS::Components::Vector2D;

Vector2D WholeStress(int x, int y) { return {Core::Fixed32{int64_t{x} << 32}, Core::Fixed32{int64_t{y} << 32}}; }

// What the first pass of Populate leaves for the later ones. A null town marks a seat that was
// skipped; its army and fleet are then empty too.
struct SeatStress {
    ECS::Entity town = ECS::kNull;
    int x = 0, y = 0;
    std::vector<ECS::Entity> army, fleet;
};

void AttackStress(ECS::Simulation& world, ECS::Entity attacker, ECS::Entity target, uint8_t player) {
    Give(world, Core::AttackCommand{ECS::RawOf(attacker), ECS::RawOf(target), player});
}

// A unit missing from the data has a negative id and gives a null entity, which the callers leave
// out of their lists.
ECS::Entity SpawnStress(ECS::Simulation& world, int32_t unit, uint8_t player, Vector2D at) {
    return unit < 0 ? ECS::kNull : ECS::Units::Spawn(world.registry, unit, player, at);
}

// A finished watch tower at the first tile of the rings 0 .. 4 round c where one may stand.
void TowerStress(ECS::Simulation& world, int32_t tower, uint8_t player, Vector2D c) {
    const int cx = static_cast<int>(c.x.raw >> 32), cy = static_cast<int>(c.y.raw >> 32);
    int tx = 0, ty = 0;
    auto free = [&](int x, int y) { return ECS::Buildings::CanPlace(world.grid, tower, x, y); };
    if (RingSpot(free, cx, cy, 0, 4, tx, ty))
        ECS::ScenarioWorld::Place(world.registry, world.grid, tower, player, WholeStress(tx, ty), Core::Fixed32{}, 0);
}

} // namespace

// Adds the tiles whose larger distance along either axis is exactly r, row by row: r = 0 is the
// centre alone, r = 10 up to 80 tiles. The list is added to, not cleared, so callers can gather
// several rings and must clear it between uses. Sea spots must be closed to land units, which
// leaves out ground that both ships and land units can use.
void Ring(const ECS::Simulation& world, int x, int y, int r, bool sea, std::vector<Vector2D>& spots) {
    const Physics::Grid& grid = world.grid;
    const uint8_t ships = sea ? static_cast<uint8_t>(Shore::Sea(world)) : 0;
    for (int w = y - r; w <= y + r; ++w)
        for (int c = x - r; c <= x + r; ++c) {
            if (std::max(std::abs(c - x), std::abs(w - y)) != r || !grid.OnMap(c, w)) continue;
            const bool land = grid.GetTile(c, w).landPassable;
            if (sea ? !land && grid.Passable(ships, c, w) : land) spots.push_back(WholeStress(c, w));
        }
}

Core::GameSetup Preset() {
    Core::GameSetup s = Core::DefaultSetup();
    s.seed = 7;
    s.map_script = "Coastal";
    s.map_tiles = 240;
    s.starting_resources = 3;
    s.population_limit = 200;
    s.starting_age = 3;
    for (int p = 1; p <= 8; ++p) {
        s.players[p].present = 1;
        s.players[p].computer = 1;
        s.players[p].civilisation = p;
    }
    return s;
}

Counts Populate(ECS::Simulation& world) {
    namespace C = ECS::Components;
    const int32_t knight = UnitId(world, "KNGHT"), archer = UnitId(world, "ARCHR"), pikeman = UnitId(world, "PKEMN"),
                  galley = UnitId(world, "GALLY"), tower = UnitId(world, "WCTW"), spearman = UnitId(world, "SPRMN"),
                  town = UnitId(world, "RTWC");
    Counts counts;
    // Nine entries, so that players 1 to 8 index it directly; entry 0 is unused.
    std::array<SeatStress, 9> seats;
    std::vector<Vector2D> spots;
    for (uint8_t p = 1; p <= 8; ++p) {
        SeatStress& seat = seats[p];
        for (ECS::Entity e : world.registry.View<C::Identity, C::Owner, C::Building>())
            if (world.registry.Get<C::Identity>(e).unit == town && world.registry.Get<C::Owner>(e).player == p) {
                seat.town = e;
                break;
            }
        if (seat.town == ECS::kNull) continue;
        const Vector2D at = world.registry.Get<C::Transform>(seat.town).position;
        seat.x = static_cast<int>(at.x.raw >> 32);
        seat.y = static_cast<int>(at.y.raw >> 32);

        spots.clear();
        // The size is tested between rings, so a ring is taken whole. On open land ring 10 alone
        // gives 80 spots and the search stops there.
        for (int r = 10; r <= 17 && spots.size() < 70; ++r) Ring(world, seat.x, seat.y, r, false, spots);
        // Shared by the three kinds, so that no two units get the same spot: knights take 0 to 24,
        // archers 25 to 49, pikemen 50 to 69. When spots run short the last kinds lose out.
        size_t next = 0;
        const std::pair<int32_t, int> kinds[3] = {{knight, 25}, {archer, 25}, {pikeman, 20}};
        for (const auto& [unit, n] : kinds)
            for (int k = 0; k < n && next < spots.size(); ++k)
                if (const ECS::Entity e = SpawnStress(world, unit, p, spots[next++]); e != ECS::kNull) seat.army.push_back(e);

        spots.clear();
        Ring(world, seat.x, seat.y, 7, false, spots);
        if (!spots.empty() && tower >= 0)
            for (size_t q = 0; q < 4; ++q) TowerStress(world, tower, p, spots[spots.size() * q / 4]);

        spots.clear();
        for (int l = 1; l <= 40 && spots.size() < 24; ++l) Ring(world, seat.x, seat.y, l, true, spots);
        // Every third spot, so the galleys do not start side by side along a row: 24 spots give
        // eight ships, 10 spots give four.
        for (size_t k = 0; k <= 21 && k < spots.size(); k += 3)
            if (const ECS::Entity e = SpawnStress(world, galley, p, spots[k]); e != ECS::kNull) seat.fleet.push_back(e);
    }

    for (uint8_t a = 1; a <= 7; a += 2) {
        const uint8_t b = static_cast<uint8_t>(a + 1);
        if (seats[a].town == ECS::kNull || seats[b].town == ECS::kNull) continue;
        const int mx = (seats[a].x + seats[b].x) / 2, my = (seats[a].y + seats[b].y) / 2;
        std::vector<ECS::Entity> sides[2];
        const uint8_t players[2] = {a, b};
        for (int s = 0; s < 2; ++s) {
            spots.clear();
            // The sides gather five columns left and right of the midpoint. On open land rings 0
            // to 3 hold 49 tiles, enough for 40 units, and reach three columns out, so the two
            // blocks do not overlap.
            for (int r = 0; r <= 7 && spots.size() < 40; ++r) Ring(world, mx + (s ? 5 : -5), my, r, false, spots);
            for (size_t u = 0; u < spots.size() && u < 40; ++u)
                if (const ECS::Entity e = SpawnStress(world, u % 2 ? spearman : archer, players[s], spots[u]); e != ECS::kNull)
                    sides[s].push_back(e);
        }
        // Orders wait until both sides exist. Targets are dealt out in turn: against 30 enemies,
        // attacker 34 takes number 4. The test for an empty side also keeps the remainder from
        // dividing by zero.
        for (int s = 0; s < 2; ++s) {
            const std::vector<ECS::Entity>& other = sides[1 - s];
            if (!other.empty())
                for (size_t i = 0; i < sides[s].size(); ++i) AttackStress(world, sides[s][i], other[i % other.size()], players[s]);
            counts.skirmish += static_cast<int32_t>(sides[s].size());
        }
    }

    for (uint8_t p = 1; p <= 8; ++p) {
        const SeatStress& seat = seats[p];
        // Player 8's next is player 1, which closes the circle.
        const SeatStress& next = seats[p % 8 + 1];
        if (next.town != ECS::kNull)
            for (ECS::Entity e : seat.army) AttackStress(world, e, next.town, p);
        if (!next.fleet.empty())
            for (size_t i = 0; i < seat.fleet.size(); ++i) AttackStress(world, seat.fleet[i], next.fleet[i % next.fleet.size()], p);
        counts.fleet += static_cast<int32_t>(seat.fleet.size());
        counts.army += static_cast<int32_t>(seat.army.size());
    }
    return counts;
}

} // namespace Verify::Stress
