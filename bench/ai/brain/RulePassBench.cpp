// One rule pass of a computer player on the project's standard script, in a world of about 2 000
// entities that has played some game minutes (four computer seats on a 120-tile sample script map).
// A program shorter than 300 rules is widened to 300 by repeating its own rules, so the pass tests real
// facts in the proportions the standard script has; the standard scripts' own 400 and more run whole. Goal: under 0.5 ms a pass in a release build.
#include "ai/Brains.h"
#include "ai/brain/Census.h"
#include "ai/plan/Planners.h"
#include "ai/script/Standard.h"
#include "bench/SampleData.h"
#include "bench/sim/EightSeats.h"
#include "sim/match/Standing.h"
#include "tools/digest-trace/CommandScript.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr size_t kLeastRules = 300;
constexpr int kWarmSteps = 4 * 60 * 1000 / 16;

// The map scripts as the game reads them, and the standard scripts from assets/ai_scripts, whose
// files are named by their text id.
std::function<bool(uint32_t, std::string&)> Texts() {
  const std::string assets = std::string(FM_SOURCE_DIR) + "/assets";
  return CommandScript::WithStandardScripts(CommandScript::MapTexts(assets + "/map_scripts"), assets + "/ai_scripts");
}

void RulePass300(benchmark::State& state) {
  if (!Bench::LoadSample()) {
    state.SkipWithError("sample tables missing");
    return;
  }
  Core::GameSetup setup;
  setup.seed = 42;
  setup.map_tiles = 120;
  for (int p = 1; p <= 4; ++p) {
    setup.players[p].present = 1;
    setup.players[p].civilisation = p;
    setup.players[p].computer = 1;
  }
  auto world = std::make_unique<ECS::Simulation>();
  world->mapTexts = Texts();
  if (!Bench::QuietInit(*world, setup)) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (int i = 0; i < kWarmSteps; ++i) world->Update(16);

  ECS::Registry& registry = world->registry;
  AI::Brains* brains = registry.Ctx().Find<AI::Brains>();
  if (!brains || brains->brains.empty() || brains->brains.front().program.rules.empty()) {
    state.SkipWithError("no computer player with a program");
    return;
  }
  AI::Brain& brain = brains->brains.front();
  const size_t own = brain.program.rules.size();
  const size_t rules = std::max(own, kLeastRules);
  for (size_t i = own; i < rules; ++i) brain.program.rules.push_back(brain.program.rules[i % own]);
  brain.mind.enabled.assign(rules, 1);
  AI::Census census = AI::Take(registry, brain.seat);
  const AI::Mind before = brain.mind;
  const Core::GameSetup* standing = ECS::Standing::SetupOf(registry);

  for (auto _ : state) {
    state.PauseTiming();
    brain.mind = before;  // disable-self and goals start each pass where the first did
    state.ResumeTiming();
    AI::Turn turn{registry, world->grid, *brains, brain, brain.program, brain.mind, brains->world, census, standing,
                  brain.seat, brains->clock, {}};
    AI::Pass(turn);
    benchmark::DoNotOptimize(brain.mind.goals);
  }
  state.counters["rules"] = static_cast<double>(rules);
  state.counters["own_rules"] = static_cast<double>(own);
  state.counters["entities"] = static_cast<double>(registry.EntityCount());
  state.counters["goal_us"] = 500;
}

BENCHMARK(RulePass300)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace
