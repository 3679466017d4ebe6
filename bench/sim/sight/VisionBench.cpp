// Sight and fog of war per step: 1 600 units of 8 players walking about a 240 x 240 map among 160
// buildings, with shared sight off (0) and on (1: everyone allied with allied sight).
#include "sim/sight/Vision.h"

#include "core/Random.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/match/Diplomacy.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/buildings/Buildings.h"
#include "sim/art/Animation.h"
#include "sim/sight/Fog.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Sight.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using Core::Fixed32;
using ECS::Entity;
namespace C = ECS::Components;

constexpr int kSide = 240;
constexpr int kUnits = 1600;
constexpr int kBuildings = 160;

struct Walker {
    Entity entity;
    Fixed32 dx, dy;  // tiles per step
};

// Holds one simulation and fills it in the constructor; the benchmarks then alternate Walk with
// the updates they time. Buildings stay out of the walkers list, so only units ever move.
struct World {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    // A reference into the simulation above, so it has to be declared after it: members are
    // initialised in the order they are declared.
    ECS::Registry& r = world->registry;
    std::vector<Walker> walkers;

    explicit World(bool sharing) {
        // No tables: the players and the stances are set by hand below.
        Core::GameSetup setup;
        setup.map_tiles = kSide;
        ECS::Start::ForTest(*world, setup, ECS::Data::Empty());
        ECS::Vision::Setup(r, kSide, kSide, Core::Reveal::Normal);
        ECS::Fog::Setup(r);
        ECS::Players::Table& table = r.Ctx().Emplace<ECS::Players::Table>();
        ECS::Diplomacy::Table& d = r.Ctx().Emplace<ECS::Diplomacy::Table>();
        for (int p = 1; p <= 8; ++p) {
            table.players[p].active = 1;
            table.players[p].player = static_cast<uint8_t>(p);
            // Sizes the list before slot 50 is written below, so kMinResourceSlots must stay above
            // 50.
            table.players[p].resources.assign(ECS::Players::kMinResourceSlots, Fixed32{});
            if (sharing) table.players[p].resources[50] = Fixed32::FromInt(1);
            // The condition groups as (sharing || p == q) ? 0 : 3. Without sharing, player 2 holds
            // 0 towards itself and 3 towards the other eight indices, 0 included.
            for (int q = 0; q < 9; ++q) d.stance[p][q] = sharing || p == q ? 0 : 3;
        }
        // The fixed seed gives the same world on every run. Both sharing settings make the same
        // draws in the same order, so they compare like with like; an extra draw would shift
        // everything after it.
        Core::Random random(7);
        // Positions fall on a grid of 1/65536 tile: a draw of 98304 shifted left by 16 is 1.5
        // tiles with 32 fraction bits. The cast comes before the shift because the result doesn't
        // fit in 32 bits.
        auto at = [&] { return Fixed32::FromRaw(static_cast<int64_t>(random.NextInt(kSide << 16)) << 16); };
        for (int i = 0; i < kBuildings; ++i) {
            const Entity b = r.Create();
            const C::Vector2D p{at(), at()};
            r.Emplace<C::Transform>(b, C::Transform{p, p});
            r.Emplace<C::Building>(b, C::Building{.complete = 1, .progress = Fixed32::FromInt(1), .footprintHeld = 1, .seen = 0});
            r.Emplace<C::Owner>(b, C::Owner{static_cast<uint8_t>(1 + i % 8)});
            r.Emplace<C::Identity>(b, C::Identity{-1});
            r.Emplace<C::Sprite>(b);
            r.Emplace<C::Sight>(b, C::Sight{.range = 6, .unfinished = 0});
        }
        for (int i = 0; i < kUnits; ++i) {
            const Entity u = r.Create();
            const C::Vector2D p{at(), at()};
            r.Emplace<C::Transform>(u, C::Transform{p, p});
            r.Emplace<C::Owner>(u, C::Owner{static_cast<uint8_t>(1 + i % 8)});
            r.Emplace<C::Sight>(u, C::Sight{.range = static_cast<int32_t>(3 + random.NextInt(6)), .unfinished = 0});
            // About a tenth of a tile per step in any direction: a unit changes tile every few steps.
            const Fixed32 dx = Fixed32::FromRaw(static_cast<int64_t>(random.NextInt(0x33333333)) - 0x1999999A);
            // Subtracting about half the span centres the draw on zero: 0 gives -0.1 tile and
            // 0x33333332 just under +0.1.
            const Fixed32 dy = Fixed32::FromRaw(static_cast<int64_t>(random.NextInt(0x33333333)) - 0x1999999A);
            walkers.push_back(Walker{u, dx, dy});
        }
    }

    // Changes position alone in the Transform. It runs inside the timed loops, so its cost is part
    // of their figures.
    void Walk() {
        const Fixed32 edge = Fixed32::FromInt(kSide - 1);
        for (Walker& w : walkers) {
            C::Vector2D& p = r.Get<C::Transform>(w.entity).position;
            p.x += w.dx;
            p.y += w.dy;
            if (p.x.raw < 0 || p.x > edge) w.dx = -w.dx;
            if (p.y.raw < 0 || p.y > edge) w.dy = -w.dy;
        }
    }
};

void VisionUpdate(benchmark::State& state) {
    World world(state.range(0) != 0);
    // The first update, over a world not yet surveyed, is kept out of the timing.
    ECS::Vision::Update(world.r);
    for (auto _ : state) {
        world.Walk();
        ECS::Vision::Update(world.r);
    }
    // Counts units only; the 160 buildings also carry Sight but are not in the rate.
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(VisionUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Runs the same walk and sight update as VisionUpdate, so the difference between the two at the
// same argument is roughly the fog's cost.
void VisionAndFogUpdate(benchmark::State& state) {
    World world(state.range(0) != 0);
    ECS::Vision::Update(world.r);
    ECS::Fog::Update(world.r);
    for (auto _ : state) {
        world.Walk();
        ECS::Vision::Update(world.r);
        ECS::Fog::Update(world.r);
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(VisionAndFogUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A step in which nothing moved: one comparison per seer.
void VisionStill(benchmark::State& state) {
    World world(state.range(0) != 0);
    // Needed before the loop: without it the first timed pass would meet every seer for the first
    // time.
    ECS::Vision::Update(world.r);
    for (auto _ : state) ECS::Vision::Update(world.r);
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(VisionStill)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
