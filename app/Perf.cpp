/*
 * Adds up frame timings and turns them into text. Measure feeds two separate sums: the per-second
 * ones, which Report prints and clears, and the pacing of the whole game, which EndOfGame reads
 * once the loop is over. The launch options decide which of the two is filled, and the caller owns
 * the State that holds both.
 */
#include "app/Perf.h"

#include "core/Costs.h"
#include "render/Renderer.h"
#include "sim/world/Simulation.h"

#include <cstdarg>
#include <cstdio>
#include <sstream>

namespace App::Perf {

namespace {

void Append(std::string& out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would have had, so a longer line is cut to the
    // 511 characters that fit before the terminator.
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) out.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

// A frame of exactly 16667 whole microseconds is still on time: the clock's nanoseconds decide only
// within that microsecond.
bool Over(int64_t frame_ns) { return frame_ns > 16666999 && frame_ns / 1000 != 16667; }

} // namespace

void Measure(State& state, const Launch& launch, const Rendering::Renderer& renderer, int64_t ticks_run,
             int64_t tick_start_ns, int64_t tick_end_ns, int64_t frame_start_ns, int64_t now_ns) {
    const int64_t frame_ns = now_ns - frame_start_ns;
    if (launch.perf) {
        Second& s = state.second;
        s.frames += 1;
        s.ticks += ticks_run;
        s.layers_us[0] += renderer.terrain_us;
        s.layers_us[1] += renderer.ground_us;
        s.layers_us[2] += renderer.fog_us;
        s.layers_us[3] += renderer.standing_us;
        s.layers_us[4] += renderer.interface_us;
        s.layers_us[5] += renderer.present_us;
        // Rounded down to whole microseconds for each frame, so the sum can fall slightly short of
        // the true time.
        s.simulation_us += (tick_end_ns - tick_start_ns) / 1000;
        s.frame_us += frame_ns / 1000;
    }
    if (launch.frames_given) {
        Pacing& p = state.pacing;
        const int64_t us = frame_ns / 1000;
        // Warm-up frames keep only their worst time and return early, so slow first frames do not
        // reach the average, the worst or the late count.
        if (p.warm_frames < 60) {
            p.warm_frames += 1;
            if (us > p.warm_worst_us) p.warm_worst_us = us;
            return;
        }
        p.measured += 1;
        p.sum_us += us;
        if (us > p.worst_us) p.worst_us = us;
        if (Over(frame_ns)) p.over += 1;
    }
}

std::string Report(State& state, const Launch& launch, size_t entities) {
    Second& s = state.second;
    std::string out;
    // The frame count divides below, so a second without frames prints nothing.
    if (launch.perf && s.frames > 0) {
        const double n = static_cast<double>(s.frames);
        // Average per frame in milliseconds: 960000 us over 60 frames gives 16.0.
        const auto ms = [n](int64_t us) { return static_cast<double>(us) / n / 1000.0; };
        Append(out,
               "[Perf] %d fps, %.1f ms a frame: %.1f simulation (%.1f ticks), %.1f terrain, %.1f ground, %.1f fog, "
               "%.1f standing, %.1f interface, %.1f shown; %zu entities\n",
               static_cast<int>(s.frames), ms(s.frame_us), ms(s.simulation_us), static_cast<double>(s.ticks) / n,
               ms(s.layers_us[0]), ms(s.layers_us[1]), ms(s.layers_us[2]), ms(s.layers_us[3]), ms(s.layers_us[4]),
               ms(s.layers_us[5]), entities);
        // Empty, and the counters kept, when no tick was timed this second.
        out += Core::Costs::Report();
    }
    // The sums restart even when nothing was printed.
    s = Second{};
    return out;
}

std::string EndOfGame(const State& state, const Launch& launch, const ECS::Simulation& world) {
    const Pacing& p = state.pacing;
    // A game that ended within its 60 warm-up frames has measured 0; returning here avoids
    // dividing by it.
    if (!launch.frames_given || p.measured <= 0) return {};
    const double m = static_cast<double>(p.measured);
    std::ostringstream line;
    line << "[App] " << p.measured << " frames, average " << static_cast<double>(p.sum_us) / m / 1000.0
         << " ms, worst " << static_cast<double>(p.worst_us) / 1000.0 << " ms, " << p.over
         << " over 16.7 ms; warm-up worst " << static_cast<double>(p.warm_worst_us) / 1000.0 << " ms; "
         << static_cast<double>(world.tick) * ECS::kStepMs / 1000.0 << " game seconds; "
         << world.registry.EntityCount() << " entities\n";
    return line.str();
}

} // namespace App::Perf
