// Registry costs per entity ("per_entity" is time per entity, e.g. 2.1ns).
#include "sim/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

struct Position { int64_t x = 0, y = 0; };
struct Velocity { int64_t dx = 1, dy = 1; };
struct Health { int32_t hp = 100; };

void PerEntity(benchmark::State& state, int64_t entities) {
    state.SetItemsProcessed(state.iterations() * entities);
    state.counters["per_entity"] =
        benchmark::Counter(static_cast<double>(entities),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One create and one destroy per entity; after the first round every create reuses a freed index.
void BM_CreateDestroy(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    ECS::Registry r;
    std::vector<ECS::Entity> made(n);
    for (auto _ : state) {
        for (uint32_t i = 0; i < n; ++i) made[i] = r.Create();
        for (uint32_t i = 0; i < n; ++i) r.Destroy(made[i]);
        benchmark::ClobberMemory();
    }
    PerEntity(state, n);
}

// One add and one remove per entity, with two other storages present.
void BM_EmplaceRemove(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    ECS::Registry r;
    std::vector<ECS::Entity> made(n);
    for (uint32_t i = 0; i < n; ++i) made[i] = r.Create();
    r.Storage<Velocity>();
    r.Storage<Health>();
    for (auto _ : state) {
        for (uint32_t i = 0; i < n; ++i) r.Emplace<Position>(made[i], int64_t{i}, int64_t{0});
        for (uint32_t i = 0; i < n; ++i) r.Remove<Position>(made[i]);
        benchmark::ClobberMemory();
    }
    PerEntity(state, n);
}

// A walk over one storage, touching every value.
void BM_StorageWalk(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    ECS::Registry r;
    for (uint32_t i = 0; i < n; ++i) r.Emplace<Position>(r.Create(), int64_t{i}, int64_t{0});
    ECS::Storage<Position>& positions = r.Storage<Position>();
    for (auto _ : state) {
        positions.Each([](ECS::Entity, Position& p) { p.y += p.x; });
        benchmark::ClobberMemory();
    }
    PerEntity(state, n);
}

// A three-component view; the storages hold the entities in three different orders, so the lookups
// of the two driven storages jump about.
void BM_ThreeComponentView(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    ECS::Registry r;
    std::vector<ECS::Entity> made(n);
    for (uint32_t i = 0; i < n; ++i) made[i] = r.Create();
    for (uint32_t i = 0; i < n; ++i) r.Emplace<Position>(made[i]);
    for (uint32_t i = n; i > 0; --i) r.Emplace<Velocity>(made[i - 1]);
    for (uint32_t k = 0; k < 7; ++k)
        for (uint32_t i = k; i < n; i += 7) r.Emplace<Health>(made[i]);
    auto view = r.View<Position, const Velocity, const Health>();
    for (auto _ : state) {
        view.Each([](ECS::Entity, Position& p, const Velocity& v, const Health& h) {
            p.x += v.dx + h.hp;
            p.y += v.dy;
        });
        benchmark::ClobberMemory();
    }
    PerEntity(state, n);
}

BENCHMARK(BM_CreateDestroy)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_EmplaceRemove)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_StorageWalk)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_ThreeComponentView)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

} // namespace
