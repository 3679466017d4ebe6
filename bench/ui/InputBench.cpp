// The input manager on a world of the sample tables, without a window: a box dragged over 1 600 own
// soldiers (press and release; goal under 1 ms), and a frame's right-click intent with 40 units selected
// among 1 600 (goal under 50 µs).
#include "bench/SampleData.h"

#include "core/CommandQueue.h"
#include "core/LocalPlayer.h"
#include "core/Profile.h"
#include "render/Renderer.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/units/Selection.h"
#include "sim/units/Units.h"
#include "ui/InputManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

namespace C = ECS::Components;
namespace IM = Core::InputManager;

struct InputWorld {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    Rendering::Renderer renderer;
    std::vector<ECS::Entity> soldiers;
    bool ready = false;

    InputWorld() {
        if (!Bench::LoadSample()) return;
        Core::GameSetup setup;
        setup.reveal = Core::Reveal::All;
        for (uint8_t p = 0; p <= 2; ++p) setup.players[p].present = 1;
        if (!ECS::Start::ForTest(*world, setup, Bench::DataNow())) return;
        Core::g_local = 1;
        // 40 x 40 soldiers a quarter tile apart around tile (30, 30), in the middle of the frame.
        for (int32_t i = 0; i < 40; ++i)
            for (int32_t j = 0; j < 40; ++j) {
                const C::Vector2D at{Core::Fixed32::FromRaw((int64_t(100 + i) << 32) / 4),
                                     Core::Fixed32::FromRaw((int64_t(100 + j) << 32) / 4)};
                const ECS::Entity e = ECS::Units::Spawn(world->registry, 74, 1, at);
                if (e != ECS::kNull) soldiers.push_back(e);
            }
        IM::Get() = IM::Record{};
        IM::Get().frame_w = 1024;
        IM::Get().frame_h = 768;
        IM::LookAt(renderer, 30, 30);
        ready = soldiers.size() == 1600;
    }
};

InputWorld& World() {
    static InputWorld w;
    return w;
}

SDL_Event Button(uint32_t type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

void BM_BoxOver1600Units(benchmark::State& state) {
    InputWorld& w = World();
    if (!w.ready) {
        state.SkipWithError("the sample world did not start");
        return;
    }
    Core::Profile::Current().no_selection_limit = 1;
    const SDL_Event press = Button(SDL_MOUSEBUTTONDOWN, 20, 60), release = Button(SDL_MOUSEBUTTONUP, 1010, 700);
    for (auto _ : state) {
        IM::ProcessEvent(press, *w.world, w.renderer);
        IM::ProcessEvent(release, *w.world, w.renderer);
    }
    int64_t selected = 0;
    for (ECS::Entity e : w.soldiers) selected += w.world->registry.Get<C::Selectable>(e).selected;
    state.counters["selected"] = double(selected);
    Core::CommandQueue::Get().PopAllCommands();
}
BENCHMARK(BM_BoxOver1600Units)->Unit(benchmark::kMicrosecond);

// The sample world with 40 soldiers selected and the pointer over the field; null when it did not start.
InputWorld* FortySelected(benchmark::State& state) {
    InputWorld& w = World();
    if (!w.ready) {
        state.SkipWithError("the sample world did not start");
        return nullptr;
    }
    for (size_t i = 0; i < w.soldiers.size(); ++i) w.world->registry.Get<C::Selectable>(w.soldiers[i]).selected = i < 40 ? 1 : 0;
    IM::Record& r = IM::Get();
    r.mouse_inside = 1;
    r.mouse_x = 500;
    r.mouse_y = 300;
    return &w;
}

void BM_IntentWith40Selected(benchmark::State& state) {
    InputWorld* found = FortySelected(state);
    if (!found) return;
    InputWorld& w = *found;
    IM::Record& r = IM::Get();
    for (auto _ : state) {
        IM::UpdateIntent(*w.world, w.renderer);
        benchmark::DoNotOptimize(r.cursor);
    }
}
BENCHMARK(BM_IntentWith40Selected)->Unit(benchmark::kMicrosecond);

// A frame's intent while neither the pointer nor the world moved: shown again, not decided.
void BM_IntentFrameUnmoved(benchmark::State& state) {
    InputWorld* found = FortySelected(state);
    if (!found) return;
    InputWorld& w = *found;
    IM::Record& r = IM::Get();
    IM::FrameIntent(*w.world, w.renderer);
    for (auto _ : state) {
        IM::FrameIntent(*w.world, w.renderer);
        benchmark::DoNotOptimize(r.cursor);
    }
}
BENCHMARK(BM_IntentFrameUnmoved)->Unit(benchmark::kMicrosecond);

} // namespace
