// The computer players of the eight-seat benchmark game (240 tiles, every seat a computer) over two
// game minutes: the computer-player stage of every step timed alone (through the stage probe), its
// worst step and its median. Goal: the worst single think under 2 ms in a release build, so that a
// thinking step still fits the 8.3 ms frame.
#include "ai/Brains.h"
#include "bench/SampleData.h"
#include "bench/sim/EightSeats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kSteps = 2 * 60 * 1000 / 16;

struct Timing {
  double began = 0;
  std::vector<double> stage;  // microseconds of stage 5, one per step
  std::vector<int> thinks;    // brains that thought in that step
  std::vector<int32_t> countdowns;
};

void Probe(ECS::Simulation& world, int stage, void* context) {
  Timing& t = *static_cast<Timing*>(context);
  const AI::Brains* brains = world.registry.Ctx().Find<AI::Brains>();
  if (stage == 5) {
    t.countdowns.clear();
    if (brains)
      for (const AI::Brain& b : brains->brains) t.countdowns.push_back(b.countdown);
    t.began = Bench::ThreadMicros();
  }
  if (stage == 6) {
    t.stage.push_back(Bench::ThreadMicros() - t.began);
    // A brain whose beat came had its countdown raised by the period; one that waits, lowered.
    int n = 0;
    if (brains)
      for (size_t i = 0; i < brains->brains.size() && i < t.countdowns.size(); ++i) n += brains->brains[i].countdown > t.countdowns[i];
    t.thinks.push_back(n);
  }
}

void ComputerPlayersTwoMinutes(benchmark::State& state) {
  if (!Bench::LoadSample()) {
    state.SkipWithError("sample tables missing");
    return;
  }
  Core::GameSetup setup = Bench::EightSeats();
  for (int p = 1; p <= Bench::kGameSeats; ++p) setup.players[p].computer = 1;
  Timing timing;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<ECS::Simulation>();
    if (!Bench::QuietInit(*world, setup)) {
      state.SkipWithError("the game did not start");
      return;
    }
    timing.stage.clear();
    timing.stage.reserve(kSteps);
    timing.thinks.clear();
    timing.thinks.reserve(kSteps);
    world->registry.Ctx().Emplace<ECS::StageProbe>(ECS::StageProbe{&Probe, &timing});
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) world->Update(16);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  std::vector<double> sorted = timing.stage;
  std::sort(sorted.begin(), sorted.end());
  if (!sorted.empty()) {
    state.counters["worst_ai_step_us"] = sorted.back();
    state.counters["median_ai_step_us"] = sorted[sorted.size() / 2];
    state.counters["p99_ai_step_us"] = sorted[sorted.size() * 99 / 100];
    state.counters["steps_over_2ms"] = static_cast<double>(sorted.end() - std::lower_bound(sorted.begin(), sorted.end(), 2000.0));
    // Where the worst step fell: the first thinks pay for the world view's first allocations.
    state.counters["worst_step"] = static_cast<double>(std::max_element(timing.stage.begin(), timing.stage.end()) - timing.stage.begin() + 1);
  }
  // The worst single think: a thinking step's time over its thinks (the seats' beats are staggered, so
  // a step holds at most one think of this game), and the median of the thinking steps.
  std::vector<double> perThink;
  int most = 0;
  for (size_t i = 0; i < timing.stage.size() && i < timing.thinks.size(); ++i) {
    most = std::max(most, timing.thinks[i]);
    if (timing.thinks[i] > 0) perThink.push_back(timing.stage[i] / timing.thinks[i]);
  }
  std::sort(perThink.begin(), perThink.end());
  state.counters["thinks"] = static_cast<double>(perThink.size());
  state.counters["most_thinks_in_a_step"] = most;
  if (!perThink.empty()) {
    state.counters["worst_think_us"] = perThink.back();
    state.counters["median_think_us"] = perThink[perThink.size() / 2];
  }
  state.counters["goal_worst_think_us"] = 2000;
}

BENCHMARK(ComputerPlayersTwoMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
