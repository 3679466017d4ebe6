// The combat and projectile stages per step: a battle of two armies (200 spearmen and 100 archers a
// side) from first contact on; 1 000 idle fighters that all search in the same step; 500 arrows in
// flight.
#include "bench/SampleData.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/world/Step.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Missiles.h"
#include "sim/combat/Reach.h"
#include "sim/movement/Movement.h"
#include "sim/movement/Navigation.h"
#include "sim/map/Regions.h"
#include "sim/units/Units.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Core::Fixed32;
using ECS::Components::Vector2D;

constexpr int kSide = 240;
constexpr int32_t kSpearman = 74, kArcher = 4, kArrow = 850;

Vector2D At(int x, int y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

// The world lives on the heap and r refers into it. Members are initialised in the order declared,
// so world must stay above r, or r would be bound through a pointer not yet set.
struct Field {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    ECS::Registry& r = world->registry;

    Field() {
        Core::GameSetup setup;
        setup.map_tiles = kSide;
        for (int p = 0; p <= 2; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = p == 0 ? 0 : 1;
        }
        ECS::Start::ForTest(*world, setup);
        Pathfinding::Prepare(world->grid);
    }
    ECS::Entity Spawn(int32_t unit, uint8_t player, int x, int y) { return ECS::Units::Spawn(r, unit, player, At(x, y)); }
    // Asks Combat::Alive of every entity that has a Combat component, since the component alone
    // does not tell the living from the fallen.
    int Alive() const {
        int n = 0;
        r.View<const ECS::Components::Combat>().Each([&](ECS::Entity e) { n += ECS::Combat::Alive(r, e) ? 1 : 0; });
        return n;
    }
};

// Each pass of the loop is one game step of a running battle. Only the combat and missile stages
// are timed; building the field, moving the chasers, counting and Mortality all happen while the
// clock is paused.
void BM_Battle(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("sample tables missing");
        return;
    }
    std::unique_ptr<Field> field;
    int step = 0;
    int64_t fighters = 0, missiles = 0;
    for (auto _ : state) {
        if (!field || step == 1500) {
            state.PauseTiming();
            field = std::make_unique<Field>();
            // Two blocks of 20 x 10 spearmen three tiles apart, each with a block of 10 x 10 archers beside.
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 20; ++x) {
                    // Player 1's ranks run from y = 100 back to 91 and player 2's from 103 on to
                    // 112, so only the front ranks start three tiles apart.
                    field->Spawn(kSpearman, 1, 100 + x, 100 - y);
                    field->Spawn(kSpearman, 2, 100 + x, 103 + y);
                    if (x < 10) {
                        // The x < 10 test halves the row, giving 10 x 10 = 100 archers a side in
                        // columns 121 to 130, just past the spearmen's last column, 119.
                        field->Spawn(kArcher, 1, 121 + x, 100 - y);
                        field->Spawn(kArcher, 2, 121 + x, 104 + y);
                    }
                }
            step = 0;
            state.ResumeTiming();
        }
        state.PauseTiming();
        ECS::Events::BeginTick(field->r, static_cast<uint64_t>(step) + 1);
        // Survey comes after the last step's Mortality and before the movement that follows, so it
        // sees the units as this step finds them.
        ECS::Navigation::Survey(field->r, field->world->grid);
        ECS::Systems::MovementSystem::Update(field->r, field->world->grid, 16);  // the chasers close in
        state.ResumeTiming();
        ECS::Combat::Update(field->r, field->world->grid, 16);
        ECS::Missiles::Update(field->r, field->world->grid, 16);
        ++step;
        state.PauseTiming();
        // Both counts are taken before Mortality runs, so they show what the two timed stages left
        // behind.
        fighters += field->Alive();
        missiles += field->r.View<const ECS::Components::Projectile>().SizeHint();
        ECS::Step::Mortality(field->r, 16);
        state.ResumeTiming();
    }
    // An average of how many are in the air at once, not of shots: an arrow that flies for 30
    // steps is counted 30 times.
    state.counters["missiles/step"] = static_cast<double>(missiles) / static_cast<double>(state.iterations());
    state.counters["fighters/step"] = static_cast<double>(fighters) / static_cast<double>(state.iterations());
}
// The count is fixed because a battle's cost changes as fighters fall; a count picked by the
// library would average over another stretch of it. At 1500 passes step ends at 1499 when last
// tested, so one field serves the whole run.
BENCHMARK(BM_Battle)->Unit(benchmark::kMicrosecond)->Iterations(1500);

void BM_IdleSearch(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("sample tables missing");
        return;
    }
    Field field;
    std::vector<ECS::Entity> idle;
    // 500 fighters a side, in two camps far out of each other's search.
    for (int k = 0; k < 500; ++k) {
        // Each camp is 25 columns by 20 rows: x 20 to 44 and y 20 to 39 for player 1, and 160
        // tiles further along both axes for player 2.
        idle.push_back(field.Spawn(kSpearman, 1, 20 + k % 25, 20 + k / 25));
        idle.push_back(field.Spawn(kArcher, 2, 180 + k % 25, 180 + k / 25));
    }
    ECS::Navigation::Survey(field.r, field.world->grid);
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing every search timer before each pass makes all 1 000 searches fall due in the
        // same step; left alone, the timers would carry over from the pass before.
        for (ECS::Entity e : idle) field.r.Get<ECS::Components::Combat>(e).searchMs = 0;
        state.ResumeTiming();
        ECS::Combat::Update(field.r, field.world->grid, 16);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(idle.size()));
}
BENCHMARK(BM_IdleSearch)->Unit(benchmark::kMicrosecond);

void BM_MissilesInFlight(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("sample tables missing");
        return;
    }
    Field field;
    std::vector<std::pair<ECS::Entity, ECS::Entity>> pairs;
    for (int k = 0; k < 50; ++k)
        pairs.emplace_back(field.Spawn(kArcher, 1, 20 + 3 * k, 40), field.Spawn(kSpearman, 2, 20 + 3 * k, 80));
    // A copy, so the accuracy set below holds for these shots and leaves the player's own rules as
    // they were.
    Core::Rules::UnitRules archer = *ECS::Players::UnitOf(field.r, 1, kArcher);
    archer.accuracy = 50;
    const Core::Rules::UnitRules arrow = *ECS::Players::UnitOf(field.r, 1, kArrow);
    auto flying = [&] { return static_cast<int>(field.r.View<const ECS::Components::Projectile>().SizeHint()); };
    int64_t inFlight = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Tops the air up to 500 before each timed step. With 480 flying, k runs from 480 to 499
        // and pairs 30 to 49 loose one more each; the first pass starts from none, so every pair
        // looses ten.
        for (int k = flying(); k < 500; ++k) {
            const auto& [from, at] = pairs[static_cast<size_t>(k) % pairs.size()];
            ECS::Missiles::LooseOne(field.r, from, at, archer, kArrow, arrow);
        }
        inFlight += flying();
        // Hit points are put back before every step, so damage cannot add up over the passes and
        // wear the targets down.
        for (const auto& pair : pairs) field.r.Get<ECS::Components::Health>(pair.second).hitPoints = 1000;
        state.ResumeTiming();
        ECS::Missiles::Update(field.r, field.world->grid, 16);
    }
    state.counters["flying/step"] = static_cast<double>(inFlight) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MissilesInFlight)->Unit(benchmark::kMicrosecond);

} // namespace
