// The grown game of bench/ai/brain: the eight-seat 240-tile benchmark world with every seat a computer
// player on the standard scripts of assets/ai_scripts, as a game would start it.
#pragma once

#include "ai/Brains.h"
#include "bench/sim/EightSeats.h"
#include "tools/digest-trace/CommandScript.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Bench {

inline constexpr int kGrownMinutes = 30;
inline constexpr int kGrownSteps = kGrownMinutes * 60 * 1000 / ECS::kStepMs;

// The map scripts as the game reads them, and the standard scripts, whose files are named by text id.
inline std::function<bool(uint32_t, std::string&)> StandardTexts() {
    const std::string assets = std::string(FM_SOURCE_DIR) + "/assets";
    return CommandScript::WithStandardScripts(CommandScript::MapTexts(assets + "/map_scripts"), assets + "/ai_scripts");
}

// The world started with a brain per seat, each on a program that compiled whole; null (and why, on
// `why`) otherwise. The start's own lines are kept off the report; a script's errors are not.
inline std::unique_ptr<ECS::Simulation> StartComputerSeats(std::string& why) {
    Core::GameSetup setup = EightSeats();
    for (int p = 1; p <= kGameSeats; ++p) setup.players[p].computer = 1;
    auto world = std::make_unique<ECS::Simulation>();
    world->mapTexts = StandardTexts();
    if (!QuietInit(*world, setup)) {
        why = "the game did not start";
        return nullptr;
    }
    const AI::Brains* brains = world->registry.Ctx().Find<AI::Brains>();
    if (!brains || brains->brains.size() != static_cast<size_t>(kGameSeats)) {
        why = "not every seat has a computer player";
        return nullptr;
    }
    for (const AI::Brain& b : brains->brains) {
        if (b.program.errors.empty() && !b.program.rules.empty()) continue;
        why = "the script of seat " + std::to_string(b.seat) + " did not compile: " +
              (b.program.errors.empty() ? std::string("no rules") : b.program.errors.front());
        return nullptr;
    }
    return world;
}

// Processor time of the whole process (the stepping thread and the pool's) in microseconds.
inline double ProcessMicros() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

} // namespace Bench
