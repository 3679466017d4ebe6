// The game sounds' frame pass over 10 000 animated entities (goal: under 0.5 ms a frame): units spread
// over 100 x 100 tiles, a 1280 x 1024 view over part of them, every animation one frame on each pass,
// the sample media table's frame sounds, one unit in 20 changing its animation each pass, and a device open on SDL's dummy driver with the build's
// sound archive, so the voices are really looked at and started.
#include "bench/SampleData.h"

#include "core/LocalPlayer.h"
#include "core/Media.h"
#include "platform/Audio.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/art/Animation.h"
#include "sim/movement/Navigation.h"
#include "ui/GameSounds.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace C = ECS::Components;

// Graphic ids of the media table with frame sounds or a sound of their own, or graphic 0 when none has.
std::vector<int32_t> SoundingGraphics() {
    std::vector<int32_t> out;
    for (size_t g = 0; g < Core::Media::g_frame_sounds.size(); ++g)
        if (!Core::Media::g_frame_sounds[g].empty() || Core::Media::SoundOf(static_cast<int32_t>(g)) >= 0)
            out.push_back(static_cast<int32_t>(g));
    if (out.empty()) out.push_back(0);
    return out;
}

void BM_SoundUpdateAnimated(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("the sample tables do not load");
        return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const bool open = HAL::Audio::Open(std::string(FM_GAME_DIR) + "/assets/original/Data/sounds.drs");
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup;
    for (uint8_t p = 0; p <= 2; ++p) setup.players[p].present = 1;
    if (!ECS::Start::ForTest(*world, setup, Bench::DataNow())) {
        state.SkipWithError("the world does not start");
        return;
    }
    Core::g_local = 1;
    ECS::Registry& r = world->registry;
    const std::vector<int32_t> graphics = SoundingGraphics();
    std::vector<ECS::Entity> units;
    for (int32_t i = 0; i < 10000; ++i) {
        const ECS::Entity e = r.Create();
        const C::Vector2D at{Core::Fixed32::FromInt(i % 100), Core::Fixed32::FromInt(i / 100)};
        r.Emplace<C::Owner>(e, uint8_t(1 + i % 2));
        r.Emplace<C::Transform>(e, C::Transform{at, at});
        C::Animation& a = r.Emplace<C::Animation>(e);
        a.graphics[0] = graphics[static_cast<size_t>(i) % graphics.size()];
        C::Sprite& s = r.Emplace<C::Sprite>(e);
        s.frameCount = 10;
        s.frame = i % 10;
        s.facing = static_cast<uint8_t>(i * 37);
        units.push_back(e);
    }
    // The view's centre on tile (50, 50): world pixel (0, 2400).
    const Audio::Listener listener{-640, 2400 - 512, 1280, 1024};
    Audio::Restart();
    size_t pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < units.size(); ++i) {
            C::Sprite& s = r.Get<C::Sprite>(units[i]);
            s.frame = (s.frame + 1) % s.frameCount;
            if (i % 20 == pass % 20) {
                int32_t& g = r.Get<C::Animation>(units[i]).graphics[0];
                g = graphics[(static_cast<size_t>(i) + pass) % graphics.size()];
            }
        }
        ++pass;
        state.ResumeTiming();
        Audio::Update(r, listener, 1);
        benchmark::DoNotOptimize(Audio::g_started().size());
    }
    state.counters["device"] = open ? 1 : 0;
    state.counters["graphics"] = static_cast<double>(graphics.size());
    Audio::Restart();
    HAL::Audio::Close();
    unsetenv("SDL_AUDIODRIVER");
}
BENCHMARK(BM_SoundUpdateAnimated)->Unit(benchmark::kMicrosecond);

} // namespace
