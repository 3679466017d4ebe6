// digest-trace DATA_DIR SCRIPT [LAST_TICK]
//
// Starts the fixed game (seed 42, 120 tiles, four players of civilisation 1, the tables of DATA_DIR),
// applies the command script and prints "tick digest" (decimal tick, 16 hex digits) after every 256th
// step up to LAST_TICK (4096). Every build of the program must print the same bytes.
//
// The world is started as a game is (`ECS::Simulation::Init`): its map made from the setup's map script,
// read from DATA_DIR/../map_scripts, by the script generator.
//
// The script's lines are those of tools/digest-trace/CommandScript.h.
#include "sim/Digest.h"
#include "sim/Simulation.h"
#include "tools/digest-trace/CommandScript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kEvery = 256;

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: digest-trace DATA_DIR SCRIPT [LAST_TICK]\n");
        return 2;
    }
    const uint64_t last = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 4096;
    // The loaders' success lines go to stdout: keep the trace alone there.
    std::fflush(stdout);
    const int trace = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (trace < 0 || sink < 0 || dup2(sink, STDOUT_FILENO) < 0) return 1;
    close(sink);
    const bool loaded = CommandScript::LoadTables(argv[1]);
    std::vector<CommandScript::Line> script;
    const bool read = CommandScript::Read(argv[2], script);

    Core::GameSetup setup;
    setup.seed = 42;
    setup.map_tiles = 120;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    for (int p = 1; p <= 4; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    static ECS::Simulation world;  // large: off the stack
    world.mapTexts = CommandScript::MapTexts(argv[1] + std::string("/../map_scripts"));
    const bool started = loaded && read && world.Init(setup);
    std::fflush(stdout);
    if (dup2(trace, STDOUT_FILENO) < 0) return 1;
    close(trace);
    if (!started) {
        std::fprintf(stderr, "[DigestTrace] The game did not start\n");
        return 1;
    }

    size_t next = 0;
    for (uint64_t tick = 1; tick <= last; ++tick) {
        // A command of tick t is pushed before step t, whose orders stage takes it.
        for (; next < script.size() && script[next].tick <= tick; ++next)
            if (!CommandScript::Give(world, script[next])) return 1;
        world.Update(ECS::kStepMs);
        if (tick % kEvery == 0) std::printf("%" PRIu64 " %016" PRIx64 "\n", tick, ECS::Digest::Of(world.registry));
    }
    return 0;
}
