// The command panel built for a world on the sample tables, without drawing: a villager, a town
// centre and a mixed selection of 40 units (goals: under 20 µs for the first two, under 100 µs for the
// selection; the panel is built twice a frame or more), and one hotkey match (goal under 100 ns).
#include "bench/SampleData.h"

#include "core/LocalPlayer.h"
#include "core/Strings.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Combat.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Selection.h"
#include "sim/units/Workers.h"
#include "ui/CommandPanel.h"
#include "ui/Hotkeys.h"
#include "ui/InterfaceLayout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

namespace C = ECS::Components;

struct PanelWorld {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    std::vector<ECS::Entity> selection;  // made by a benchmark, gone before the next
    bool ready = false;

    PanelWorld() {
        if (!Bench::LoadSample()) return;
        Core::Hotkeys::Load(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/hotkeys.json");
        Core::Strings::Load(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/strings.json");
        Core::GameSetup setup;
        for (uint8_t p = 0; p <= 2; ++p) setup.players[p].present = 1;
        if (!ECS::Start::ForTest(*world, setup, Bench::DataNow())) return;
        Core::g_local = 1;
        ECS::Players::Player* me = ECS::Players::Find(world->registry, 1);
        if (!me) return;
        for (const auto t : {Core::ResourceType::Food, Core::ResourceType::Wood, Core::ResourceType::Gold,
                             Core::ResourceType::Stone})
            ECS::Players::AddStock(*me, t, 1000);
        // A town the selection does not include: a few hundred entities the panel walks past.
        for (int32_t i = 0; i < 200; ++i) Make(i % 3 == 0 ? 74 : 83, false, i % 3 != 0);
        selection.clear();
        ready = true;
    }

    ECS::Entity Make(int32_t unit, bool selected, bool worker, bool building = false) {
        ECS::Registry& r = world->registry;
        const ECS::Entity e = r.Create();
        r.Emplace<C::Identity>(e, unit);
        r.Emplace<C::Owner>(e, uint8_t(1));
        r.Emplace<C::Selectable>(e, C::Selectable{.selected = uint8_t(selected ? 1 : 0), .priority = 1, .holdsGround = 0, .group = 0});
        r.Emplace<C::Transform>(e);
        if (worker) r.Emplace<C::Worker>(e);
        else if (!building) r.Emplace<C::Combat>(e);
        if (building) r.Emplace<C::Building>(e).complete = 1;
        selection.push_back(e);
        return e;
    }
    void Deselect() {
        for (const ECS::Entity e : selection) world->registry.Destroy(e);
        selection.clear();
    }
};

PanelWorld& World() {
    static PanelWorld w;
    return w;
}

void Run(benchmark::State& state, PanelWorld& w) {
    Rendering::UIRenderer::Commands out;
    int32_t n = 0;
    for (auto _ : state) {
        n = Rendering::UIRenderer::BuildCommands(*w.world, 1024, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["buttons"] = n;
}

void BuildCommandsVillager(benchmark::State& state) {
    PanelWorld& w = World();
    if (!w.ready) return state.SkipWithError("no sample world");
    w.Deselect();
    w.Make(83, true, true);
    state.counters["goal_us"] = 20;
    Run(state, w);
}
BENCHMARK(BuildCommandsVillager)->Unit(benchmark::kMicrosecond);

void BuildCommandsTownCenter(benchmark::State& state) {
    PanelWorld& w = World();
    if (!w.ready) return state.SkipWithError("no sample world");
    w.Deselect();
    w.Make(109, true, false, true);
    state.counters["goal_us"] = 20;
    Run(state, w);
}
BENCHMARK(BuildCommandsTownCenter)->Unit(benchmark::kMicrosecond);

void BuildCommandsMixedSelection(benchmark::State& state) {
    PanelWorld& w = World();
    if (!w.ready) return state.SkipWithError("no sample world");
    w.Deselect();
    // Villagers, archers and a monk, the commanded soldier last: stances and formations over 40.
    for (int32_t i = 0; i < 39; ++i) w.Make(i % 3 == 0 ? 83 : i % 3 == 1 ? 4 : 125, true, i % 3 == 0);
    w.Make(74, true, false);
    state.counters["goal_us"] = 100;
    Run(state, w);
}
BENCHMARK(BuildCommandsMixedSelection)->Unit(benchmark::kMicrosecond);

void HotkeyIs(benchmark::State& state) {
    if (!World().ready) return state.SkipWithError("no sample world");
    SDL_KeyboardEvent key{};
    key.keysym.sym = SDLK_z;
    bool fired = false;
    for (auto _ : state) {
        // Patrol, near the end of the table.
        fired = Core::Hotkeys::Is(key, 12, 5);
        benchmark::DoNotOptimize(fired);
    }
    state.counters["fired"] = fired;
    state.counters["goal_ns"] = 100;
}
BENCHMARK(HotkeyIs)->Unit(benchmark::kNanosecond);

} // namespace
