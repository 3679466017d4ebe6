// The animals and monks stages of one step on a 160 x 160 map: 100 wild deer grazing round their homes,
// 100 sheep among the villagers of two players (herding looks at an eighth of them each step), and 50
// monks, half of them healing wounded soldiers, half looking for the wounded once a second.
#include "bench/SampleData.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Random.h"
#include "core/Rules.h"
#include "sim/Components.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/combat/Animals.h"
#include "sim/combat/Monks.h"
#include "sim/movement/Navigation.h"
#include "sim/map/Regions.h"
#include "sim/units/Units.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Core::Fixed32;
using ECS::Components::Vector2D;

constexpr int kSide = 160;
constexpr int32_t kDeer = 827, kSheep = 826, kVillager = 83, kMonk = 125, kSpearman = 74;

Vector2D At(int x, int y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

struct Pasture {
    ECS::Simulation world;
    std::vector<ECS::Entity> wounded;

    Pasture() {
        Core::GameSetup setup;
        setup.map_tiles = kSide;
        for (int p = 0; p <= 2; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = p == 0 ? 0 : 1;
        }
        ECS::Start::ForTest(world, setup);
        ECS::Registry& r = world.registry;
        r.Ctx().Emplace<Core::Random>(12345);
        for (int i = 0; i < 100; ++i) ECS::Units::Spawn(r, kDeer, 0, At(8 + (i % 10) * 7, 8 + (i / 10) * 7));
        for (int i = 0; i < 100; ++i) {
            const int x = 88 + (i % 10) * 7, y = 8 + (i / 10) * 7;
            ECS::Units::Spawn(r, kSheep, 0, At(x, y));
            ECS::Units::Spawn(r, kVillager, static_cast<uint8_t>(1 + i % 2), At(x + 2, y));
        }
        for (int i = 0; i < 50; ++i) {
            const int x = 8 + (i % 10) * 15, y = 90 + (i / 10) * 14;
            ECS::Units::Spawn(r, kMonk, 1, At(x, y));
            wounded.push_back(ECS::Units::Spawn(r, kSpearman, 1, At(x + (i % 2 ? 3 : 20), y)));
        }
        Pathfinding::Prepare(world.grid);
        ECS::Navigation::Survey(r, world.grid);  // nothing moves here, so the traffic index stays true
    }

    void Wound() {
        for (ECS::Entity e : wounded) world.registry.Get<ECS::Components::Health>(e).hitPoints = 5;
    }
};

void BM_AnimalsAndMonksStep(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("sample tables missing");
        return;
    }
    Pasture pasture;
    ECS::Registry& r = pasture.world.registry;
    Physics::Grid& grid = pasture.world.grid;
    int steps = 0;
    for (auto _ : state) {
        if (steps++ % 600 == 0) {
            state.PauseTiming();
            pasture.Wound();
            state.ResumeTiming();
        }
        ECS::Events::BeginTick(r);
        ECS::Monks::Update(r, grid, 16);
        ECS::Animals::Update(r, grid, 16);
    }
    state.SetItemsProcessed(state.iterations() * 250);
    // What the last step left, to show the stages did their work.
    int grazers = 0, herded = 0, walking = 0;
    for (ECS::Entity e : r.View<ECS::Components::Grazer, ECS::Components::Owner>()) {
        ++grazers;
        herded += r.Get<ECS::Components::Owner>(e).player != 0;
        walking += r.Has<ECS::Components::Path>(e);
    }
    state.counters["grazers"] = grazers;
    state.counters["herded"] = herded;
    state.counters["walking"] = walking;
}
BENCHMARK(BM_AnimalsAndMonksStep)->Unit(benchmark::kMicrosecond);

} // namespace
