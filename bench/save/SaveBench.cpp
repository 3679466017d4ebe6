// A saved game written and read back at 1 000 and 10 000 entities: the trace's start (seed 42, 120
// tiles, four seats, two of them computer players) with units added beside the starting towns, each
// with the components a soldier carries. The read includes the fresh start it restores into, so the
// start alone is measured beside it. Goal: Write under 20 ms and Read under the start plus 20 ms at
// 10 000 entities; the "bytes" counter is the file's size.
#include "bench/SampleData.h"
#include "save/Images.h"
#include "save/Save.h"
#include "sim/world/Simulation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

namespace C = ECS::Components;

Core::GameSetup Setup() {
    Core::GameSetup setup;
    setup.seed = 42;
    setup.map_tiles = 120;
    setup.players[0].present = 1;
    for (size_t p = 1; p <= 4; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    setup.players[3].computer = 1;
    setup.players[4].computer = 1;
    return setup;
}

std::unique_ptr<ECS::Simulation> World(uint32_t entities) {
    auto world = std::make_unique<ECS::Simulation>();
    if (!Bench::LoadSample() || !world->Init(Setup())) return nullptr;
    ECS::Registry& r = world->registry;
    for (uint32_t i = 0; r.EntityCount() < entities; ++i) {
        const ECS::Entity e = r.Create();
        r.Emplace<C::Identity>(e).unit = 4;
        r.Emplace<C::Owner>(e).player = static_cast<uint8_t>(1 + i % 4);
        r.Emplace<C::Health>(e, C::Health{40, 45, {}});
        C::Transform& t = r.Emplace<C::Transform>(e);
        t.position = {Core::Fixed32::FromInt(static_cast<int>(10 + i % 100)), Core::Fixed32::FromInt(static_cast<int>(10 + i / 100 % 100))};
        t.previous = t.position;
        r.Emplace<C::Sprite>(e);
        r.Emplace<C::Animation>(e);
        r.Emplace<C::Selectable>(e);
        r.Emplace<C::Sight>(e).range = 4;
        r.Emplace<C::Combat>(e);
    }
    return world;
}

void BM_SaveWrite(benchmark::State& state) {
    const auto world = World(static_cast<uint32_t>(state.range(0)));
    if (!world) return state.SkipWithError("the world did not start");
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        Save::Write(*world, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_SaveRead(benchmark::State& state) {
    const auto world = World(static_cast<uint32_t>(state.range(0)));
    if (!world) return state.SkipWithError("the world did not start");
    std::vector<uint8_t> bytes;
    Save::Write(*world, bytes);
    for (auto _ : state) {
        auto restored = std::make_unique<ECS::Simulation>();
        if (!Save::Read(*restored, bytes)) return state.SkipWithError("the save was refused");
        benchmark::DoNotOptimize(restored.get());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The fresh start every read begins with.
void BM_StartAlone(benchmark::State& state) {
    if (!Bench::LoadSample()) return state.SkipWithError("no sample tables");
    for (auto _ : state) {
        auto world = std::make_unique<ECS::Simulation>();
        benchmark::DoNotOptimize(world->Init(Setup()));
    }
}

BENCHMARK(BM_SaveWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartAlone)->Unit(benchmark::kMillisecond);

} // namespace
