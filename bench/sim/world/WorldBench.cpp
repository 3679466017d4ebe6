// One step of a world without match-wide objects, and the world digest, by the number of entities.
#include "sim/Components.h"
#include "sim/world/Digest.h"
#include "sim/world/Simulation.h"
#include "sim/movement/Navigation.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ECS;

// Units spread over the map, each with an identity, owner, hit points and a place.
void Fill(Registry& r, int count) {
    for (int i = 0; i < count; ++i) {
        const Entity e = r.Create();
        r.Emplace<Components::Identity>(e, 4 + i % 50);
        r.Emplace<Components::Owner>(e, static_cast<uint8_t>(i % 9));
        r.Emplace<Components::Health>(e, 25 + i % 40, 65, Core::Fixed32{});
        const Components::Vector2D at{Core::Fixed32::FromRaw((int64_t{i % 120} << 32) + i),
                                      Core::Fixed32::FromInt(i / 120 % 120)};
        r.Emplace<Components::Transform>(e, at, at);
    }
}

void BM_Update(benchmark::State& state) {
    Simulation world;
    Fill(world.registry, static_cast<int>(state.range(0)));
    world.Update(kStepMs);  // the first step builds the route-search tables of the grid
    for (auto _ : state) world.Update(kStepMs);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Update)->Arg(1000)->Arg(5000)->Arg(20000);

void BM_Digest(benchmark::State& state) {
    Registry r;
    Fill(r, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Digest::Of(r));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Digest)->Arg(20000);

} // namespace
