// The message lines' frame pass over a full notice log (goal: under 100 µs): 300 log ticks of notices,
// a few a tick, most of them kinds the lines pass over, read from the start each time.
#include "platform/Clock.h"
#include "sim/match/Chat.h"
#include "sim/Events.h"
#include "sim/world/Simulation.h"
#include "ui/MessageLines.h"

#include <benchmark/benchmark.h>

namespace {

using Kind = ECS::Events::Kind;

void BM_MessagesUpdateFullLog(benchmark::State& state) {
    ECS::Simulation world;
    ECS::Events::Setup(world.registry);
    ECS::Chat::Setup(world.registry);
    for (int t = 0; t < 301; ++t) {
        ECS::Events::BeginTick(world.registry);
        for (int i = 0; i < 6; ++i) ECS::Events::Emit(world.registry, {.kind = Kind::Attacked, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1});
        ECS::Events::Emit(world.registry, {.kind = Kind::TributePaid, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = 3, .position = {}, .amount = 100, .otherPlayer = 2});
    }
    HAL::Clock::Hold(1000);
    Rendering::Messages::Reset();
    for (auto _ : state) {
        Rendering::Messages::S().events_heard = 0;
        Rendering::Messages::Update(world.registry, 1);
        benchmark::DoNotOptimize(Rendering::Messages::S().lines.size());
    }
    state.counters["notices"] = static_cast<double>(ECS::Events::Read(world.registry)->events.size());
    Rendering::Messages::Reset();
    HAL::Clock::Release();
}
BENCHMARK(BM_MessagesUpdateFullLog)->Unit(benchmark::kMicrosecond);

} // namespace
