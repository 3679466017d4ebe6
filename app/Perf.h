// The game loop's measuring aids: with --perf, once a second, where a frame's and a tick's time went;
// with --frames, at the end of a game, how evenly the frames were paced. Times are steady-clock
// nanoseconds read by the loop.
#pragma once

#include "app/Launch.h"

#include <cstdint>
#include <string>

namespace ECS { struct Simulation; }
namespace Rendering { struct Renderer; }

namespace App::Perf {

// The per-second sums, reset after each report.
struct Second {
    int64_t frames = 0;
    int64_t ticks = 0;
    int64_t frame_us = 0;
    int64_t simulation_us = 0;
    int64_t layers_us[6] = {}; // terrain, ground, fog, standing, interface, shown
};

// Frame pacing over the whole game: the first 60 frames warm up, the rest are measured.
struct Pacing {
    int64_t warm_frames = 0;
    int64_t warm_worst_us = 0;
    int64_t measured = 0;
    int64_t sum_us = 0;
    int64_t worst_us = 0;
    int64_t over = 0; // measured frames over 16.7 ms
};

struct State {
    Second second;
    Pacing pacing;
};

// Once a frame after it was presented: ticks run in the frame, the tick phase's start and end, the
// frame's start and now. HoldFrame's wait is not part of it.
void Measure(State& state, const Launch& launch, const Rendering::Renderer& renderer, int64_t ticks_run,
             int64_t tick_start_ns, int64_t tick_end_ns, int64_t frame_start_ns, int64_t now_ns);

// Once a second: the "[Perf]" lines when --perf is on and a frame was measured; the sums restart.
std::string Report(State& state, const Launch& launch, size_t entities);

// After the loop: the "[App] ... frames" line when --frames is on and a frame was measured; empty otherwise.
std::string EndOfGame(const State& state, const Launch& launch, const ECS::Simulation& world);

} // namespace App::Perf
