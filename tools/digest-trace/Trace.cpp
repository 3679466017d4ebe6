/*
 * Builds the fixed games, starts a world with stdout diverted, and hands out a script's due lines.
 * The caller owns the script cursor, so one script can drive several worlds, each with its own
 * cursor.
 */
#include "tools/digest-trace/Trace.h"

#include "sim/world/Simulation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace Trace {

Core::GameSetup Fixed(int seats) {
    Core::GameSetup setup;
    setup.seed = 42;
    setup.map_tiles = 120;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    for (int p = 1; p <= seats; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
        setup.players[p].computer = 0;
    }
    return setup;
}

Core::GameSetup Computers() {
    Core::GameSetup setup = Fixed(4);
    setup.players[3].computer = 1;
    setup.players[4].computer = 1;
    return setup;
}

bool Quietly(const std::function<bool()>& fn) {
    // Text already buffered must leave before the switch, or it would land in the sink; the second
    // flush likewise empties fn's own output there before stdout comes back.
    std::fflush(stdout);
    const int trace = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (trace < 0 || sink < 0 || dup2(sink, STDOUT_FILENO) < 0) return false;
    close(sink);
    const bool done = fn();
    std::fflush(stdout);
    const bool back = dup2(trace, STDOUT_FILENO) >= 0;
    close(trace);
    return done && back;
}

bool QuietInit(ECS::Simulation& world, const Core::GameSetup& setup) {
    return Quietly([&] { return world.Init(setup); });
}

bool GiveDue(ECS::Simulation& world, const std::vector<CommandScript::Line>& script, const std::array<bool, 9>& takes,
             size_t& next, uint64_t tick) {
    // Stops at the first line not yet due, so the script must be in tick order. Lines of seats not
    // taken are consumed unsent; a failed Give leaves the cursor on its line.
    for (; next < script.size() && script[next].tick <= tick; ++next) {
        const CommandScript::Line& line = script[next];
        if (line.player < 0 || line.player > 8 || !takes[static_cast<size_t>(line.player)]) continue;
        if (!CommandScript::Give(world, line)) return false;
    }
    return true;
}

} // namespace Trace
