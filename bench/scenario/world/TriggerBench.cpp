// The trigger stage of a scenario game: 1 000 triggers of counting conditions (own objects, own fewer
// objects, objects in an area, each with a unit or class filter or none) that never all hold, so every
// pass tests every one, on a 128-tile world of 2 000 placed objects (eight seats of 200, 400 trees).
// Each iteration is one pass (the stage's countdown set to run it). Goal: a pass under 1 ms.
#include "bench/SampleData.h"
#include "scenario/world/Triggers.h"
#include "sim/world/Simulation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kSide = 128, kTriggers = 1000, kSeatObjects = 200, kTrees = 400;
constexpr int32_t kArcher = 4, kVillager = 83, kSpearman = 74, kTree = 833;

Scenario::Unit Object(int32_t id, int32_t type, int x, int y) {
    Scenario::Unit u;
    u.id = id;
    u.type = type;
    u.x = Core::Fixed32::FromInt(x) + Core::Fixed32::FromRaw(int64_t{1} << 31);
    u.y = Core::Fixed32::FromInt(y) + Core::Fixed32::FromRaw(int64_t{1} << 31);
    return u;
}

Scenario::File Counting() {
    Scenario::File f;
    f.version = "1.18";
    f.width = f.height = kSide;
    f.terrain.assign(kSide * kSide, 0);
    f.elevation.assign(kSide * kSide, 0);
    int32_t id = 1;
    const int32_t kinds[] = {kArcher, kVillager, kSpearman};
    for (int p = 1; p <= 8; ++p) {
        Scenario::Player& pl = f.players[static_cast<size_t>(p)];
        pl.active = 1;
        pl.human = p == 1;
        pl.civ = 1;
        pl.stances.fill(3);
        // Each seat's objects in its own 16-tile column band.
        for (int i = 0; i < kSeatObjects; ++i)
            pl.units.push_back(Object(id++, kinds[i % 3], (p - 1) * 16 + i % 16, 8 + (i / 16) * 4));
    }
    for (int i = 0; i < kTrees; ++i) f.players[0].units.push_back(Object(id++, kTree, (i * 37) % kSide, 100 + (i * 11) % 28));
    for (int t = 0; t < kTriggers; ++t) {
        Scenario::Condition c;
        c.kind = 3 + t % 3;  // own, own fewer, in area
        c.player = 1 + t % 8;
        c.amount = c.kind == 4 ? 10 : 10000;  // never holds: 200 of each seat
        if (t % 4 == 1) c.unit_id = kinds[t % 3];
        if (t % 4 == 2) c.unit_class = 6;
        if (c.kind == 5) c.area = {0, 0, kSide - 1, kSide / 2};
        Scenario::Effect e;
        e.kind = 20;
        e.text = "never";
        Scenario::Trigger trigger;
        trigger.conditions.push_back(c);
        trigger.effects.push_back(e);
        f.triggers.push_back(trigger);
    }
    return f;
}

void TriggerPass(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("sample tables missing");
        return;
    }
    static const Scenario::File file = Counting();
    Core::GameSetup setup = Core::DefaultSetup();
    for (int p = 1; p <= 8; ++p) {
        setup.players[static_cast<size_t>(p)].present = 1;
        setup.players[static_cast<size_t>(p)].civilisation = 1;
    }
    setup.map_tiles = kSide;
    auto world = std::make_unique<ECS::Simulation>();
    world->scenario = &file;
    std::fflush(stdout);
    if (!world->Init(setup)) {
        state.SkipWithError("the scenario game did not start");
        return;
    }
    ECS::Triggers::State& triggers = *ECS::Triggers::Read(world->registry);
    for (auto _ : state) {
        triggers.countdown_ms = 0;
        ECS::Triggers::Update(world->registry, world->grid, 16);
    }
    size_t fired = 0;
    for (const ECS::Triggers::Status& s : triggers.status) fired += s.fired;
    state.counters["entities"] = world->registry.EntityCount();
    state.counters["triggers"] = static_cast<double>(triggers.status.size());
    state.counters["fired"] = static_cast<double>(fired);  // must be 0: every pass tested them all
    state.counters["goal_ms"] = 1.0;
}

BENCHMARK(TriggerPass)->Unit(benchmark::kMillisecond);

} // namespace
