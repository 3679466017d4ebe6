// The movement stage's share of a step: the traffic survey and the movement system with 200, 1 000 and
// 2 000 walking units on a 240 x 240 map (eight players' full population), in microseconds per step.
// The step budget is 16 ms at normal speed and 8 ms at double speed.
#include "core/Random.h"
#include "core/GameSetup.h"
#include "core/RuleTables.h"
#include "core/Tables.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/Registry.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/art/Animation.h"
#include "sim/map/Grid.h"
#include "sim/movement/Movement.h"
#include "sim/movement/Navigation.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Core::Fixed32;
using ECS::Components::Vector2D;

struct Crowd {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    ECS::Registry& registry = world->registry;
    Physics::Grid& grid = world->grid;
    std::vector<ECS::Entity> units;

    Crowd(int count, bool walls) {
        auto rules = std::make_shared<Core::Rules::Tables>();
        rules->units.resize(2);
        Core::Rules::UnitRules& r = rules->units[1];
        r.present = 1;
        r.speed = Core::FromDecimal(1.2);
        r.size_x = r.size_y = Core::FromDecimal(0.2);
        rules->civs.resize(1);  // civilisation 0, which every player plays
        Core::Tables::Set set;
        set.rules = rules;
        Core::GameSetup setup;
        setup.map_tiles = 240;
        for (int p = 1; p <= 8; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = 0;
        }
        ECS::Start::ForTest(*world, setup, ECS::Data::Make(std::move(set)));
        // Walls with gaps: walkers blocked by them re-route (and, after four times, give up).
        for (int x = 30; x < 210 && walls; x += 30)
            for (int y = 20; y < 220; ++y)
                if (y % 40 != 0) grid.SetWalkable(x, y, false);
        Core::Random random(12345);
        for (int i = 0; i < count; ++i) {
            const ECS::Entity e = registry.Create();
            const Vector2D at{Fixed32::FromInt(5 + random.NextInt(230)), Fixed32::FromInt(5 + random.NextInt(230))};
            registry.Emplace<ECS::Components::Transform>(e, ECS::Components::Transform{at, at});
            registry.Emplace<ECS::Components::Identity>(e, ECS::Components::Identity{1});
            registry.Emplace<ECS::Components::Owner>(e, ECS::Components::Owner{static_cast<uint8_t>(1 + i % 8)});
            registry.Emplace<ECS::Components::Sprite>(e);
            registry.Emplace<ECS::Components::Animation>(e);
            ECS::Components::Path& path = registry.Emplace<ECS::Components::Path>(e);
            // Walk to the mirrored point and back: long straight legs, crossing walls and one another.
            const Vector2D there{Fixed32::FromInt(240) - at.x, Fixed32::FromInt(240) - at.y};
            for (int leg = 0; leg < 40; ++leg) path.waypoints.push_back(leg % 2 ? at : there);
            units.push_back(e);
        }
    }
};

void TrafficAndMovement(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        ECS::Navigation::Survey(crowd.registry, crowd.grid);
        ECS::Systems::MovementSystem::Update(crowd.registry, crowd.grid, 16);
    }
    int walking = 0;
    for (ECS::Entity e : crowd.units) {
        const ECS::Components::Path& p = crowd.registry.Get<ECS::Components::Path>(e);
        walking += p.next < p.waypoints.size() ? 1 : 0;
    }
    state.counters["walking_at_end"] = walking;
}

void SurveyOnly(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)), false);
    for (auto _ : state) ECS::Navigation::Survey(crowd.registry, crowd.grid);
}

} // namespace

// Second argument: 0 an open map (everyone keeps walking), 1 walls with gaps.
BENCHMARK(TrafficAndMovement)->ArgsProduct({{200, 1000, 2000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(SurveyOnly)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
