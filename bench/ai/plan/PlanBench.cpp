// The economy planner's survey over 1 000, 10 000 and 30 000 explored trees (goal: linear, under 1 ms
// at 10 000), and the placement's worst cases (goal: under 1 ms each): a house on a map crowded with
// buildings, and a dock on a map without water, whose 41 rings all fail. Run from the release build.
#include "ai/Brains.h"
#include "ai/plan/Economy.h"
#include "ai/plan/Placement.h"
#include "bench/SampleData.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Combat.h"
#include "sim/map/Grid.h"
#include "sim/units/Resources.h"
#include "sim/units/Workers.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace C = ECS::Components;
using Core::Fixed32;

constexpr int32_t kTownCentre = 109, kHouse = 70, kDock = 45, kTree = 348, kVillager = 83;

C::Vector2D At(int x, int y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

// A started world of `tiles` on the sample tables with the seat's town centre in the middle and one
// idle villager; the brain state a think would hold.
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
    brain.seat = census.seat = 1;
    AI::Reset(brain.mind, 0, nullptr);
    AI::Take(world->registry, 1, nullptr, nullptr, brains.world);
    for (int p = 0; p <= 2; ++p) brains.world.players[static_cast<size_t>(p)].present = 1;
    const int c = tiles / 2;
    census.townCentre = Building(kTownCentre, c, c, 1);
    census.home = At(c, c);
    census.sites.push_back({census.townCentre, kTownCentre, 1, 1});
    const ECS::Entity v = Body(1, c - 3, c + 3, kVillager);
    world->registry.Emplace<C::Health>(v, C::Health{25, 25, {}});
    world->registry.Emplace<C::Worker>(v, C::Worker{});
    census.villagers.push_back(v);
    census.idle.push_back(v);
    return true;
  }
  ECS::Entity Body(uint8_t owner, int x, int y, int32_t unit) {
    ECS::Registry& r = world->registry;
    const ECS::Entity e = r.Create();
    r.Emplace<C::Transform>(e, C::Transform{At(x, y), At(x, y)});
    r.Emplace<C::Identity>(e, C::Identity{unit});
    r.Emplace<C::Owner>(e, C::Owner{owner});
    return e;
  }
  ECS::Entity Building(int32_t unit, int x, int y, uint8_t owner) {
    const ECS::Entity e = Body(owner, x, y, unit);
    C::Building b;
    b.complete = 1;
    b.footprintHeld = 1;
    world->registry.Emplace<C::Building>(e, b);
    world->registry.Emplace<C::Health>(e, C::Health{100, 100, {}});
    return e;
  }
  AI::Turn Turn() {
    return AI::Turn{world->registry, world->grid, brains, brain, brain.program, brain.mind, brains.world, census, &setup, 1, 0, {}};
  }
};

void SurveyTrees(benchmark::State& state) {
  Stage s;
  if (!s.Make(240)) {
    state.SkipWithError("the world did not start");
    return;
  }
  // Trees on every tile but the town's square, row by row, until there are enough.
  const int64_t want = state.range(0);
  int64_t made = 0;
  for (int y = 0; y < 240 && made < want; ++y)
    for (int x = 0; x < 240 && made < want; ++x) {
      if (x >= 100 && x < 140 && y >= 100 && y < 140) continue;
      const ECS::Entity t = s.Body(0, x, y, kTree);
      s.world->registry.Emplace<C::Resource>(t, C::Resource{.kind = 1, .amount = 100});
      ++made;
    }
  AI::Turn turn = s.Turn();
  size_t found = 0;
  AI::Economy::Sources sources;
  for (auto _ : state) {
    AI::Economy::Survey(turn, sources);
    found = sources[1].size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["wood_sources"] = static_cast<double>(found);
  state.SetComplexityN(want);
}
BENCHMARK(SurveyTrees)->Arg(1000)->Arg(10000)->Arg(20000)->Arg(30000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

void SiteHouseOnACrowdedMap(benchmark::State& state) {
  Stage s;
  if (!s.Make(120)) {
    state.SkipWithError("the world did not start");
    return;
  }
  // Houses of the other player on every third tile both ways: few tiles are left, none near home.
  for (int y = 1; y < 120; y += 3)
    for (int x = 1; x < 120; x += 3) {
      if (std::abs(x - 60) < 3 && std::abs(y - 60) < 3) continue;
      s.Building(kHouse, x, y, 2);
      s.world->grid.SetWalkable(x, y, false);
    }
  s.world->grid.WalkabilityChanged();
  AI::Turn turn = s.Turn();
  bool found = false;
  for (auto _ : state) {
    int32_t x = 0, y = 0;
    found = AI::Placement::Site(turn, kHouse, false, x, y);
    benchmark::DoNotOptimize(x);
  }
  state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(SiteHouseOnACrowdedMap)->Unit(benchmark::kMicrosecond);

void SiteDockWithoutWater(benchmark::State& state) {
  Stage s;
  if (!s.Make(120)) {
    state.SkipWithError("the world did not start");
    return;
  }
  AI::Turn turn = s.Turn();
  bool found = true;
  for (auto _ : state) {
    int32_t x = 0, y = 0;
    found = AI::Placement::Site(turn, kDock, false, x, y);
    benchmark::DoNotOptimize(x);
  }
  state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(SiteDockWithoutWater)->Unit(benchmark::kMicrosecond);

} // namespace
