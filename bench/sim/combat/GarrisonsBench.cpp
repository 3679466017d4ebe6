// The garrison stage with 50 transports moored along a shore: five spearmen each walk aboard from the
// beach, then every transport is ordered to unload where it lies and the stage puts the parties ashore.
#include "bench/SampleData.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/combat/Garrisons.h"
#include "sim/movement/Navigation.h"
#include "sim/map/Regions.h"
#include "sim/units/Units.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Core::Fixed32;
using ECS::Components::Vector2D;

constexpr int kSide = 220;
constexpr int kTransports = 50;
constexpr int kParty = 5;
constexpr int kShore = 24;  // the first land column
constexpr int32_t kSpearman = 74, kTransport = 545;

// The ships are spawned once and serve every pass, while Board replaces the troops each time.
struct Harbour {
    ECS::Simulation world;
    std::vector<ECS::Entity> ships, troops;

    Harbour() {
        Core::GameSetup setup;
        setup.map_tiles = kSide;
        for (int p = 0; p <= 1; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = p;
        }
        ECS::Start::ForTest(world, setup);
        // The water covers columns 0 to 23 and has to be laid before the ships are spawned on it
        // and before Prepare works on the grid.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kShore; ++x) world.grid.SetTerrain(x, y, Core::TerrainType::DeepWater);
        for (int i = 0; i < kTransports; ++i)
            ships.push_back(ECS::Units::Spawn(world.registry, kTransport, 1, {Fixed32::FromInt(kShore - 1), Fixed32::FromInt(4 + 4 * i)}));
        Pathfinding::Prepare(world.grid);
    }

    // The party lines the beach beside its ship, within a step of the hull, and is ordered aboard.
    void Board() {
        ECS::Registry& r = world.registry;
        // Last pass's troops go first, so no more than 250 exist however many passes run. The
        // Valid test skips handles whose entity is already gone.
        for (ECS::Entity e : troops)
            if (r.Valid(e)) r.Destroy(e);
        troops.clear();
        for (int i = 0; i < kTransports; ++i)
            for (int k = 0; k < kParty; ++k) {
                // Raw values carry 32 fraction bits, so x is 23.8, just short of the first land
                // column, and k << 30 is k quarters of a tile. The ship at y = 4 has its five at y
                // = 3, 3.25, 3.5, 3.75 and 4.
                const Vector2D at{Fixed32::FromInt(kShore - 1) + Fixed32::FromRaw((int64_t{4} << 32) / 5),
                                  Fixed32::FromInt(3 + 4 * i) + Fixed32::FromRaw(int64_t{k} << 30)};
                const ECS::Entity u = ECS::Units::Spawn(r, kSpearman, 1, at);
                r.EmplaceOrReplace<ECS::Components::Boarding>(u, ECS::Components::Boarding{.holder = ships[static_cast<size_t>(i)]});
                troops.push_back(u);
            }
    }

    int Inside() const {
        int n = 0;
        for (ECS::Entity s : ships) n += ECS::Garrisons::Count(world.registry, s);
        return n;
    }
};

// One pass is a full round trip: the first Update takes the parties aboard, Unload gives each ship
// its order, and the second Update carries the orders out.
void BM_BoardAndUnload(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("sample tables missing");
        return;
    }
    Harbour harbour;
    int boarded = 0, landed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        harbour.Board();
        // Board has just replaced the troops, so the survey is made anew before the stage runs,
        // outside the timing.
        ECS::Navigation::Survey(harbour.world.registry, harbour.world.grid);
        state.ResumeTiming();
        ECS::Garrisons::Update(harbour.world.registry, harbour.world.grid, 16);
        boarded += harbour.Inside();
        for (ECS::Entity s : harbour.ships) {
            const Vector2D at = harbour.world.registry.Get<ECS::Components::Transform>(s).position;
            ECS::Garrisons::Unload(harbour.world.registry, harbour.world.grid, s, at);
        }
        ECS::Garrisons::Update(harbour.world.registry, harbour.world.grid, 16);
        // This counts everyone not inside, including a soldier who never got aboard, so read it
        // beside boarded/pass: 250 in both means that every party went in and came out.
        landed += kTransports * kParty - harbour.Inside();
    }
    // An item is one transport's round trip, not one soldier.
    state.SetItemsProcessed(state.iterations() * kTransports);
    state.counters["boarded/pass"] = static_cast<double>(boarded) / static_cast<double>(state.iterations());
    state.counters["landed/pass"] = static_cast<double>(landed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BoardAndUnload)->Unit(benchmark::kMillisecond);

} // namespace
