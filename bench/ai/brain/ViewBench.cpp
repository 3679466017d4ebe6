// The parts of a think that every think pays, timed alone on the grown game (eight computer seats on the
// standard scripts, 240 tiles) played for 20 game minutes, about 9 000 entities; the world is grown once
// and shared by the benchmarks below, which change nothing in it but the brains' minds.
//   GrownCensus      each seat's census of its own entities, the eight in turn
//   GrownWorldView   each seat's view of every player (the tallies the facts read), the eight in turn
//   GrownRulePass    each seat's rule pass on its census and view, its mind put back after each pass
//                    (actions that order or place still act on the world, as in RulePass300)
#include "ai/Brains.h"
#include "ai/brain/Census.h"
#include "ai/plan/Planners.h"
#include "bench/SampleData.h"
#include "bench/ai/brain/ComputerSeats.h"
#include "sim/match/Standing.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

namespace {

constexpr int kGrowSteps = 20 * 60 * 1000 / ECS::kStepMs;

ECS::Simulation* Grown(std::string& why) {
  static std::unique_ptr<ECS::Simulation> world;
  static std::string failed;
  if (!world && failed.empty()) {
    if (!Bench::LoadSample()) {
      failed = "sample tables missing";
    } else if ((world = Bench::StartComputerSeats(failed))) {
      for (int i = 0; i < kGrowSteps; ++i) world->Update(ECS::kStepMs);
    }
  }
  why = failed;
  return world.get();
}

AI::Brains* BrainsOf(benchmark::State& state) {
  std::string why;
  ECS::Simulation* world = Grown(why);
  AI::Brains* brains = world ? world->registry.Ctx().Find<AI::Brains>() : nullptr;
  if (!brains) state.SkipWithError(why.empty() ? "no computer players" : why.c_str());
  return brains;
}

std::array<bool, 9> AlliesOf(const AI::Brain& b) {
  std::array<bool, 9> allies{};
  for (size_t j = 0; j < 9; ++j) allies[j] = b.mind.stances[j] == 0;
  return allies;
}

void GrownCensus(benchmark::State& state) {
  AI::Brains* brains = BrainsOf(state);
  if (!brains) return;
  std::string why;
  const ECS::Registry& registry = Grown(why)->registry;
  size_t counted = 0;
  for (auto _ : state)
    for (const AI::Brain& b : brains->brains) counted += AI::Take(registry, b.seat).villagers.size();
  benchmark::DoNotOptimize(counted);
  state.counters["entities"] = static_cast<double>(registry.EntityCount());
}
BENCHMARK(GrownCensus)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void GrownWorldView(benchmark::State& state) {
  AI::Brains* brains = BrainsOf(state);
  if (!brains) return;
  std::string why;
  const ECS::Registry& registry = Grown(why)->registry;
  for (auto _ : state)
    for (const AI::Brain& b : brains->brains) {
      const std::array<bool, 9> allies = AlliesOf(b);
      AI::Take(registry, b.seat, allies.data(), brains->ageTimes.data(), brains->world);
      benchmark::DoNotOptimize(brains->world.known);
    }
  state.counters["entities"] = static_cast<double>(registry.EntityCount());
}
BENCHMARK(GrownWorldView)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void GrownRulePass(benchmark::State& state) {
  AI::Brains* brains = BrainsOf(state);
  if (!brains) return;
  std::string why;
  ECS::Simulation& world = *Grown(why);
  ECS::Registry& registry = world.registry;
  const Core::GameSetup* standing = ECS::Standing::SetupOf(registry);
  for (auto _ : state)
    for (AI::Brain& b : brains->brains) {
      state.PauseTiming();
      const AI::Mind before = b.mind;
      AI::Census census = AI::Take(registry, b.seat);
      const std::array<bool, 9> allies = AlliesOf(b);
      AI::Take(registry, b.seat, allies.data(), brains->ageTimes.data(), brains->world);
      state.ResumeTiming();
      AI::Turn turn{registry, world.grid, *brains, b, b.program, b.mind, brains->world, census, standing, b.seat,
                    brains->clock, {}};
      AI::Pass(turn);
      state.PauseTiming();
      b.mind = before;
      state.ResumeTiming();
    }
  state.counters["entities"] = static_cast<double>(registry.EntityCount());
}
BENCHMARK(GrownRulePass)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace
