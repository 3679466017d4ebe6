// The production stage with 100 busy queues: a started 240 x 240 game of eight seats, each seat with
// twelve or thirteen finished barracks training spearmen without end (rich players, room for all). A
// step's time is the stage's walk over every queue plus the units that emerge in it; the units made
// are taken off the map now and then, outside the timing, so the world does not grow.
#include "bench/SampleData.h"
#include "core/GameSetup.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Production.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace C = ECS::Components;
using Core::Fixed32;

constexpr int32_t kBarracks = 12, kSpearman = 74;
constexpr int kQueues = 100, kSide = 240, kRefillEvery = 256;

struct Barracks {
    ECS::Simulation world;
    std::vector<ECS::Entity> queues;

    bool Start() {
        Core::GameSetup setup;
        setup.map_tiles = kSide;
        for (int p = 1; p <= 8; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = 1;
        }
        if (!world.Init(setup)) return false;
        // Lattice points from the map's middle outwards until every seat has its share.
        for (int y = 20; y < kSide - 20 && static_cast<int>(queues.size()) < kQueues; y += 8)
            for (int x = 20; x < kSide - 20 && static_cast<int>(queues.size()) < kQueues; x += 8) {
                const auto owner = static_cast<uint8_t>(1 + queues.size() % 8);
                const ECS::Entity b = ECS::Buildings::Place(world.registry, world.grid, kBarracks, owner, x, y, true);
                if (b != ECS::kNull) queues.push_back(b);
            }
        Refill();
        return static_cast<int>(queues.size()) == kQueues;
    }

    void Refill() {
        ECS::Registry& r = world.registry;
        std::vector<ECS::Entity> made;
        for (ECS::Entity e : r.View<C::Identity>())
            if (r.Get<C::Identity>(e).unit == kSpearman) made.push_back(e);
        for (ECS::Entity e : made) r.Destroy(e);
        for (uint8_t p = 1; p <= 8; ++p)
            if (ECS::Players::Player* player = ECS::Players::Find(r, p)) {
                for (size_t i = 0; i < 4; ++i) player->resources[i] = Fixed32::FromInt(1000000);
                player->resources[ECS::Players::Slots::kHousing] = Fixed32::FromInt(10000);
            }
        for (ECS::Entity b : queues)
            while (ECS::Production::Enqueue(r, b, kSpearman, r.Get<C::Owner>(b).player) == 0) {}
    }
};

void BM_ProductionStage(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("the sample data did not load");
        return;
    }
    static Barracks* barracks = nullptr;  // large; built once for every run of the benchmark
    if (!barracks) {
        barracks = new Barracks;
        if (!barracks->Start()) {
            state.SkipWithError("the barracks could not be placed");
            return;
        }
    }
    int64_t steps = 0;
    for (auto _ : state) {
        ECS::Production::Update(barracks->world.registry, barracks->world.grid, ECS::kStepMs);
        if (++steps % kRefillEvery == 0) {
            state.PauseTiming();
            barracks->Refill();
            state.ResumeTiming();
        }
    }
    state.counters["queues"] = static_cast<double>(barracks->queues.size());
    state.counters["per_queue"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQueues,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProductionStage)->Unit(benchmark::kMicrosecond);

} // namespace
