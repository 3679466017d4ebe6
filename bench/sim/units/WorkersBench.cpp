// The worker stage on a 240 x 240 map of open land: villagers of one player in crews of ten round town
// centres, each crew at its own patch of forage bushes and trees, sent to gather, with the movement stage
// run untimed between passes. The second case times the search for the next resource when every worker
// looks among farms (the search sorts the other workers' targets once per call).
#include "bench/SampleData.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/buildings/Buildings.h"
#include "sim/movement/Movement.h"
#include "sim/movement/Navigation.h"
#include "sim/map/Regions.h"
#include "sim/units/Orders.h"
#include "sim/units/Resources.h"
#include "sim/units/Units.h"
#include "sim/Villagers.h"
#include "sim/units/Workers.h"
#include "sim/sight/Vision.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Core::Fixed32;
using ECS::Components::Vector2D;

constexpr int kSide = 240;
constexpr int32_t kVillager = 83, kTownCentre = 109, kBush = 830, kTree = 833, kFarm = 50;

Vector2D At(int x, int y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

struct Village {
    ECS::Simulation world;
    std::vector<ECS::Entity> villagers;

    Village() {
        Core::GameSetup setup;
        setup.map_tiles = kSide;
        for (int p = 0; p <= 1; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = p;
        }
        ECS::Start::ForTest(world, setup);
        Pathfinding::Prepare(world.grid);
    }
    ECS::Entity Object(int32_t unit, uint8_t kind, Vector2D at) {
        const ECS::Entity e = ECS::Units::Spawn(world.registry, unit, 0, at);
        world.registry.Remove<ECS::Components::Health>(e);
        world.registry.Emplace<ECS::Components::Resource>(e, ECS::Components::Resource{.kind = kind, .amount = 100000});
        return e;
    }
    // Crews of ten at patches 20 tiles apart, each beside a town centre of its own.
    void Crews(int count) {
        ECS::Registry& r = world.registry;
        for (int i = 0; i < count; ++i) {
            const int crew = i / 10, cx = 12 + (crew % 11) * 20, cy = 12 + (crew / 11) * 20;
            if (i % 10 == 0) {
                ECS::Buildings::Place(r, world.grid, kTownCentre, 1, cx, cy, true);
                for (int k = 0; k < 4; ++k) Object(k % 2 ? kTree : kBush, k % 2 ? 1 : 0, At(cx + 5 + k, cy + 4));
            }
            const ECS::Entity v = ECS::Units::Spawn(r, kVillager, 1, At(cx - 4 + i % 10, cy + 7));
            villagers.push_back(v);
        }
        std::vector<ECS::Entity> targets;
        for (ECS::Entity e : r.View<ECS::Components::Resource>()) targets.push_back(e);
        for (size_t i = 0; i < villagers.size(); ++i) {
            const Vector2D at = r.Get<ECS::Components::Transform>(villagers[i]).position;
            ECS::Entity nearest = ECS::kNull;
            int64_t best = 0;
            for (ECS::Entity t : targets) {
                const Vector2D p = r.Get<ECS::Components::Transform>(t).position;
                const int64_t dx = (p.x - at.x).Whole(), dy = (p.y - at.y).Whole(), d = dx * dx + dy * dy;
                if (nearest == ECS::kNull || d < best) nearest = t, best = d;
            }
            ECS::Orders::GatherFrom(r, villagers[i], nearest);
        }
    }
    void Untimed() {
        ECS::Navigation::Survey(world.registry, world.grid);
        ECS::Systems::MovementSystem::Update(world.registry, world.grid, ECS::kStepMs);
    }
};

void WorkerStage(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("sample tables missing");
        return;
    }
    Village village;
    village.Crews(static_cast<int>(state.range(0)));
    ECS::Registry& r = village.world.registry;
    for (int t = 0; t < 300; ++t) {
        village.Untimed();
        ECS::Systems::WorkerSystem::Update(r, village.world.grid, ECS::kStepMs);
    }
    for (auto _ : state) {
        state.PauseTiming();
        village.Untimed();
        state.ResumeTiming();
        ECS::Systems::WorkerSystem::Update(r, village.world.grid, ECS::kStepMs);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WorkerStage)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every worker lost its target beside a block of farms that others already work: each one searches every
// tick, and each search sorts all the other workers' targets once.
void NextResourceAmongFarms(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("sample tables missing");
        return;
    }
    Village village;
    ECS::Registry& r = village.world.registry;
    const int count = static_cast<int>(state.range(0));
    std::vector<ECS::Entity> farms;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) farms.push_back(ECS::Buildings::Place(r, village.world.grid, kFarm, 1, 100 + 3 * x, 100 + 3 * y, true));
    for (int i = 0; i < count; ++i) {
        const ECS::Entity v = ECS::Units::Spawn(r, kVillager, 1, At(96 + i % 20, 95 - i / 100));
        ECS::Components::Worker& w = r.Get<ECS::Components::Worker>(v);
        w.kind = 0;
        w.job = static_cast<uint8_t>(ECS::Components::VillagerJob::Farmer);  // the farmer's task names farms
        w.target_position = At(104, 104);
        village.villagers.push_back(v);
    }
    // Half of them hold the farms (as their target, far away), the other half search.
    for (int i = 0; i < count; ++i) {
        ECS::Components::Worker& w = r.Get<ECS::Components::Worker>(village.villagers[static_cast<size_t>(i)]);
        w.target = i % 2 == 0 ? farms[static_cast<size_t>(i / 2) % farms.size()] : ECS::kNull;
        w.state = i % 2 == 0 ? 0 : 1;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i < count; i += 2) {
            ECS::Components::Worker& w = r.Get<ECS::Components::Worker>(village.villagers[static_cast<size_t>(i)]);
            w.target = ECS::kNull;
            w.state = 1;
        }
        state.ResumeTiming();
        ECS::Systems::WorkerSystem::Update(r, village.world.grid, ECS::kStepMs);
    }
    state.SetItemsProcessed(state.iterations() * (count / 2));
}
BENCHMARK(NextResourceAmongFarms)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Woods of trees over the whole map (range(1) of them) and villagers that lost their tree every tick, each
// searching anew: the search reads the trees near it, so its cost stays with the woods round the worker.
void NextResourceInWoods(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("sample tables missing");
        return;
    }
    Village village;
    ECS::Registry& r = village.world.registry;
    const int count = static_cast<int>(state.range(0)), trees = static_cast<int>(state.range(1));
    uint32_t seed = 12345u;
    const auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(below));
    };
    for (int i = 0; i < trees; ++i) village.Object(kTree, 1, At(2 + next(kSide - 4), 2 + next(kSide - 4)));
    for (int i = 0; i < count; ++i) {
        const ECS::Entity v = ECS::Units::Spawn(r, kVillager, 1, At(10 + next(kSide - 20), 10 + next(kSide - 20)));
        ECS::Components::Worker& w = r.Get<ECS::Components::Worker>(v);
        w.kind = 0;
        w.job = static_cast<uint8_t>(ECS::Components::VillagerJob::Lumberjack);
        w.target_position = r.Get<ECS::Components::Transform>(v).position;
        village.villagers.push_back(v);
    }
    ECS::Vision::Setup(r, kSide, kSide, Core::Reveal::Explored);
    for (auto _ : state) {
        state.PauseTiming();
        for (ECS::Entity v : village.villagers) {
            ECS::Components::Worker& w = r.Get<ECS::Components::Worker>(v);
            w.target = ECS::kNull;
            w.state = 1;
        }
        state.ResumeTiming();
        ECS::Systems::WorkerSystem::Update(r, village.world.grid, ECS::kStepMs);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(NextResourceInWoods)->Args({200, 2000})->Args({500, 8000})->Unit(benchmark::kMicrosecond);

} // namespace
