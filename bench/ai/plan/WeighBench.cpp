// Target weighing for one attack group of 20 archers against 100, 500 and 1 500 enemies: a third of
// them archers that cover their neighbours, the rest houses (goal: n log n, under 1 ms at 1 500). Run
// from the release build.
#include "ai/Brains.h"
#include "ai/plan/Weigh.h"
#include "bench/SampleData.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Combat.h"
#include "sim/sight/Vision.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace C = ECS::Components;
using Core::Fixed32;

// Builds one synthetic world per run, with twenty archers of seat 1 in a block and a grid of
// player 2's units well away from them, then times only the weighing call. Stage owns the world
// and the brain state. Make must succeed before Unit adds entities, and Turn then bundles that
// state into the argument Weigh takes.
constexpr int32_t kArcher = 4, kHouse = 70;

C::Vector2D At(int x, int y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

struct Stage {
  std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
  AI::Brains brains;
  AI::Brain brain;
  AI::Census census;
  Core::GameSetup setup;

  bool Make(int tiles) {
    if (!Bench::LoadSample()) return false;
    setup.map_tiles = tiles;
    setup.players[0].present = 1;
    setup.players[1].present = setup.players[2].present = 1;
    setup.players[1].civilisation = setup.players[2].civilisation = 1;
    if (!ECS::Start::ForTest(*world, setup, Bench::DataNow())) return false;
    ECS::Vision::Setup(world->registry, tiles, tiles, Core::Reveal::All);
    brain.seat = census.seat = 1;
    AI::Reset(brain.mind, 0, nullptr);
    // Set after Reset so these values stand: every seat gets 2 and the brain's own seat 0, the
    // value that marks an ally, so player 2 is not one.
    brain.mind.stances.fill(2);
    brain.mind.stances[1] = 0;
    return true;
  }
  // Adds the entity to the registry only; neither the census nor the grid's walkability is
  // updated.
  ECS::Entity Unit(uint8_t owner, int x, int y, int32_t unit, bool building) {
    ECS::Registry& r = world->registry;
    const ECS::Entity e = r.Create();
    r.Emplace<C::Transform>(e, C::Transform{At(x, y), At(x, y)});
    r.Emplace<C::Identity>(e, C::Identity{unit});
    r.Emplace<C::Owner>(e, C::Owner{owner});
    r.Emplace<C::Health>(e, C::Health{100, 100, {}});
    if (building) {
      C::Building b;
      b.complete = 1;
      r.Emplace<C::Building>(e, b);
    }
    return e;
  }
  AI::Turn Turn() {
    // The trailing 1 and 0 are the seat, matching the one set in Make, and the clock.
    return AI::Turn{world->registry, world->grid, brains, brain, brain.program, brain.mind, brains.world, census, &setup, 1, 0, {}};
  }
};

void WeighEnemies(benchmark::State& state) {
  Stage s;
  if (!s.Make(240)) {
    state.SkipWithError("the world did not start");
    return;
  }
  AI::Group group;
  for (int i = 0; i < 20; ++i) group.members.push_back(s.Unit(1, 20 + i % 5, 20 + i / 5, kArcher, false));
  const int64_t n = state.range(0);
  for (int64_t i = 0; i < n; ++i) {
    // Rows of 40, four tiles apart: i = 1499 lands at x = 60 + 19 * 4 = 136, y = 60 + 37 * 4 =
    // 208, still inside the 240 tiles.
    const int x = 60 + static_cast<int>(i % 40) * 4, y = 60 + static_cast<int>(i / 40) * 4;
    // Both tests on i % 3 must agree, so that houses alone get the Building component.
    s.Unit(2, x, y, i % 3 == 0 ? kArcher : kHouse, i % 3 != 0);
  }
  const AI::Turn turn = s.Turn();
  size_t ranked = 0;
  for (auto _ : state) {
    // The result is built and freed inside the loop, so its allocation is timed too.
    const std::vector<AI::Military::Prospect> out = AI::Military::Weigh(turn, group, false, 0);
    ranked = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["prospects"] = static_cast<double>(ranked);
  // The fit is against enemies placed, not prospects returned.
  state.SetComplexityN(n);
}
BENCHMARK(WeighEnemies)->Arg(100)->Arg(500)->Arg(1500)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);

} // namespace
