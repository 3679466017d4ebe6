// digest-trace DATA_DIR SCRIPT [LAST_TICK]
//
// Starts the fixed game (seed 42, 120 tiles, four players of civilisation 1, the tables of DATA_DIR),
// applies the command script and prints "tick digest" (decimal tick, 16 hex digits) after every 256th
// step up to LAST_TICK (4096). Every build of the program must print the same bytes.
//
// Until a map generator is linked, the world stands on a flat grass map with a gold mine, a stone mine
// and a clump of trees beside each start, at the four quarter points of the map.
//
// The script's lines are those of tools/digest-trace/CommandScript.h.
#include "core/ConfigManager.h"
#include "sim/Components.h"
#include "sim/Digest.h"
#include "sim/Simulation.h"
#include "sim/units/Resources.h"
#include "sim/units/Units.h"
#include "tools/digest-trace/CommandScript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace C = ECS::Components;
using Core::Fixed32;

constexpr uint64_t kEvery = 256;

void Nature(ECS::Registry& r, const char* name, Core::ResourceType kind, int amount, int x, int y) {
    const ECS::Entity e = ECS::Units::Spawn(r, Core::ConfigManager::Get().GetUnitIdByName(name), 0, {Fixed32::FromInt(x), Fixed32::FromInt(y)});
    if (e != ECS::kNull) r.Emplace<C::Resource>(e, C::Resource{static_cast<uint8_t>(kind), amount});
}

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
    const std::vector<std::pair<int, int>> starts = {{30, 30}, {90, 90}, {30, 90}, {90, 30}};
    bool started = loaded && read && world.BeginStart(setup);
    if (started) {
        for (const auto& [x, y] : starts) {
            Nature(world.registry, "GOLDM", Core::ResourceType::Gold, 800, x + 7, y);
            Nature(world.registry, "STONM", Core::ResourceType::Stone, 350, x, y + 7);
            for (int t = 0; t < 6; ++t)
                Nature(world.registry, "TREES", Core::ResourceType::Wood, 100, x - 8 - t % 2, y - 3 + t);
        }
        started = world.FinishStart(starts);
    }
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
