// The benchmark game of bench/sim: eight seats on a 240-tile sample script map, started through Init with
// its start lines kept off the benchmark's report.
#pragma once

#include "core/GameSetup.h"
#include "sim/world/Simulation.h"
#include "tools/digest-trace/CommandScript.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace Bench {

inline constexpr int kGameSide = 240, kGameSeats = 8;

inline Core::GameSetup EightSeats() {
    Core::GameSetup setup;
    setup.seed = 42;
    setup.map_tiles = kGameSide;
    for (int p = 1; p <= kGameSeats; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1 + (p - 1) % 2;
    }
    return setup;
}

inline bool QuietInit(ECS::Simulation& world, const Core::GameSetup& setup) {
    // A world handed its own texts (the computer players' scripts, say) keeps them.
    if (!world.mapTexts) world.mapTexts = CommandScript::MapTexts(std::string(FM_SOURCE_DIR) + "/assets/map_scripts");
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = dup(STDOUT_FILENO), err = dup(STDERR_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (sink >= 0) {
        dup2(sink, STDOUT_FILENO);
        dup2(sink, STDERR_FILENO);
        close(sink);
    }
    const bool ok = world.Init(setup);
    std::fflush(stdout);
    std::fflush(stderr);
    if (out >= 0) dup2(out, STDOUT_FILENO), close(out);
    if (err >= 0) dup2(err, STDERR_FILENO), close(err);
    return ok;
}

// Processor time of the calling thread in microseconds: what one step costs, whatever else the machine runs.
inline double ThreadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

} // namespace Bench
